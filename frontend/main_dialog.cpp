// The main dialog: font choice, the name field, both export commands and the progress bar.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include "code_selection.h"
#include "dialogs.h"
#include "export_run.h"
#include "frontend_state.h"
#include "gbk_text.h"
#include "resource_ids.h"

namespace gw::win {
namespace {

constexpr const char* kNameFieldHint = "选择字体后输入字体名!";

INT_PTR OnInitDialog(HWND window) {
  AttachSurface(window);
  SetUtf8Text(window, IDC_FONT_NAME, kNameFieldHint);
  return TRUE;
}

INT_PTR OnChooseFont() {
  // The dialog works on a copy: some font dialogs write every previewed font into the record,
  // and a cancelled choice must leave it as it was. The steps below run in both cases.
  LOGFONTW choice = g_fontRecord;
  CHOOSEFONTW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = g_mainWindow;
  request.lpLogFont = &choice;
  request.iPointSize = 10;
  request.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT;
  if (ChooseFontW(&request)) g_fontRecord = choice;
  ReplaceFontObject();
  SetDlgItemTextW(g_mainWindow, IDC_FONT_NAME, g_fontRecord.lfFaceName);
  PrepareNames();
  return FALSE;
}

INT_PTR OnExportAll() {
  SelectFontObject();
  if (!PrepareNames()) return FALSE;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  SelectAll();
  InvalidateRect(g_mainWindow, nullptr, FALSE);
  const bool exported = GenAllFontHZ();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  if (exported) ShowExported();
  return FALSE;
}

INT_PTR OnExportCustom(HWND window) {
  if (!PrepareNames()) return FALSE;
  // Modal to the main dialog: its export draws on the main dialog's surface, so the main dialog
  // is disabled and cannot end while the custom dialog is open.
  DialogBoxParamW(g_moduleInstance, MAKEINTRESOURCEW(IDD_CUSTOM), window, CustomDlgProc, 0);
  return FALSE;
}

INT_PTR OnCancel(HWND window) {
  // A disabled main dialog has a modal window open over it (the custom dialog, the font dialog
  // or a message box) that may still use the surface; a close request that reaches it anyway,
  // such as a posted WM_CLOSE, is ignored.
  if (!IsWindowEnabled(window)) return TRUE;
  EndDialog(window, IDCANCEL);
  DetachSurface();
  return TRUE;
}

}  // namespace
}  // namespace gw::win

extern "C" INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  using namespace gw::win;
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(window);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          return OnExportAll();
        case IDCANCEL:
          return OnCancel(window);
        case IDC_CHOOSE_FONT:
          return OnChooseFont();
        case IDC_EXPORT_CUSTOM:
          return OnExportCustom(window);
      }
      return FALSE;
    case WM_DESTROY:
      // However the dialog ends, the engine must not keep drawing on its surface.
      if (window == g_mainWindow) DetachSurface();
      return FALSE;
  }
  return FALSE;
}

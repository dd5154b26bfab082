// The custom dialog: exports only the typed characters, optionally with all printable ASCII.
#include "code_selection.h"
#include "dialogs.h"
#include "export_run.h"
#include "frontend_state.h"
#include "gbk_text.h"
#include "resource_ids.h"

namespace gw::win {
namespace {

constexpr const char* kCustomTextHint = "请输入自定义的字符!";
// The typed text is taken up to 8999 bytes of GBK, as its 9000-byte buffer holds.
constexpr std::size_t kCustomTextBytes = 8999;
// The dialog opens this many pixels below the main dialog's top edge.
constexpr int kCustomDialogDrop = 100;

INT_PTR OnInitDialog(HWND window) {
  RECT main{};
  RECT own{};
  if (g_mainWindow && GetWindowRect(g_mainWindow, &main) && GetWindowRect(window, &own)) {
    MoveWindow(window, main.left, main.top + kCustomDialogDrop, own.right - own.left,
               own.bottom - own.top, TRUE);
  }
  SetUtf8Text(window, IDC_CUSTOM_TEXT, kCustomTextHint);
  return TRUE;
}

INT_PTR OnExport(HWND window) {
  SelectFontObject();
  const std::string text = ReadGbkText(window, IDC_CUSTOM_TEXT, kCustomTextBytes);
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  ClearAll();
  SetCharsFromText(text);
  // The checked bit counts whatever else the state holds, such as the focus of an Enter press.
  const LRESULT state = SendDlgItemMessageW(window, IDC_ADD_ASCII, BM_GETSTATE, 0, 0);
  if (state & BST_CHECKED) SetAscRange(kFirstAscii, kLastAscii);
  if (g_mainWindow) InvalidateRect(g_mainWindow, nullptr, FALSE);
  EndDialog(window, IDOK);
  const bool exported = GenAllFontHZ();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  if (exported) ShowExported();
  return FALSE;
}

}  // namespace
}  // namespace gw::win

extern "C" INT_PTR CALLBACK CustomDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  using namespace gw::win;
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(window);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          return OnExport(window);
        case IDCANCEL:
          EndDialog(window, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The custom dialog: exports only the typed characters, optionally with all printable ASCII.
#include <algorithm>
#include <cstdint>
#include <string>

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
// After an export that left typed characters out, a second box names them.
constexpr const wchar_t* kLeftOutCaption = L"部分字符未导出";
constexpr const wchar_t* kLeftOutText = L"以下字符不在GB2312字符集中, 未导出: ";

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

// A two-byte code of the rows the export draws.
bool IsExportedGridCode(std::uint8_t lead, std::uint8_t trail) {
  const bool skippedRow = lead >= kFirstSkippedRow && lead <= kLastSkippedRow;
  return lead >= kFirstLead && lead <= kLastLead && !skippedRow && trail >= kFirstTrail &&
         trail <= kLastTrail;
}

// The typed characters the GB2312 font cannot hold: neither printable ASCII nor a code of the
// GB2312 grid in code page 936 (line breaks and other controls are no characters to export).
std::wstring LeftOutCharacters(HWND window) {
  const HWND control = GetDlgItem(window, IDC_CUSTOM_TEXT);
  const int length = control ? GetWindowTextLengthW(control) : 0;
  if (length <= 0) return {};
  std::wstring typed(static_cast<std::size_t>(length) + 1, L'\0');
  typed.resize(
      static_cast<std::size_t>(std::max(GetWindowTextW(control, typed.data(), length + 1), 0)));
  std::wstring leftOut;
  for (std::size_t at = 0; at < typed.size();) {
    const bool pair = typed[at] >= 0xD800 && typed[at] <= 0xDBFF && at + 1 < typed.size();
    const std::wstring character = typed.substr(at, pair ? 2 : 1);
    at += character.size();
    if (character[0] < 0x20) continue;
    char gbk[4] = {};
    BOOL defaulted = FALSE;
    const int bytes = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, character.data(),
                                          static_cast<int>(character.size()), gbk, sizeof gbk,
                                          nullptr, &defaulted);
    const auto lead = static_cast<std::uint8_t>(gbk[0]);
    const auto trail = static_cast<std::uint8_t>(gbk[1]);
    const bool held = !defaulted && ((bytes == 1 && lead >= kFirstAscii && lead <= kLastAscii) ||
                                     (bytes == 2 && IsExportedGridCode(lead, trail)));
    if (!held && leftOut.find(character) == std::wstring::npos) leftOut += character;
  }
  return leftOut;
}

void ShowLeftOut(const std::wstring& leftOut) {
  if (leftOut.empty()) return;
  const std::wstring text = kLeftOutText + leftOut;
  MessageBoxW(g_mainWindow, text.c_str(), kLeftOutCaption, MB_OK);
}

INT_PTR OnExport(HWND window) {
  SelectFontObject();
  const std::string text = ReadGbkText(window, IDC_CUSTOM_TEXT, kCustomTextBytes);
  const std::wstring leftOut = LeftOutCharacters(window);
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
  if (exported) {
    ShowExported();
    ShowLeftOut(leftOut);
  }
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

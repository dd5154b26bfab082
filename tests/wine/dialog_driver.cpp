// Drives Glyphwright.dll's real dialogs from a second thread and checks what they show and write.
// Usage: dialog_driver <scenario> <screenshot folder>; runs in the folder the exports write to.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win_automation.h"

namespace gw::wine {
namespace {

using ShowFunction = bool (*)();
using GenAllFunction = bool (*)();
using GenOneFunction = bool (*)(int, int);

// Expected texts, as the user reads them.
const wchar_t* const kNameHint = L"选择字体后输入字体名!";
const wchar_t* const kCustomHint = L"请输入自定义的字符!";
const wchar_t* const kWarningCaption = L"警告";
const wchar_t* const kEmptyNameWarning = L"请选择字体, 字体名不能为空!";
const wchar_t* const kChineseNameWarning = L"字体文件名不能包含中文!";
const wchar_t* const kExportedText = L"导出GBK码.C文件成功!";
const wchar_t* const kExportedCaption = L"成功导出!";
const wchar_t* const kOpenFailedText = L"找开文件失败";
const wchar_t* const kFailedCaption = L"failed";
const wchar_t* const kNothingSelectedText = L"没有可导出的字符!";
const wchar_t* const kLeftOutCaption = L"部分字符未导出";
const wchar_t* const kLeftOutText = L"以下字符不在GB2312字符集中, 未导出: 镕";
const wchar_t* const kGlyphTooWideText = L"字符宽度超过255像素, 无法导出!";

// The face the tests choose (Wine maps it to WenQuanYi Zen Hei) and the size giving 16 px.
const wchar_t* const kTestFace = L"宋体";
const wchar_t* const kTestPointSize = L"12";

constexpr DWORD kDialogTimeoutMs = 20000;
constexpr DWORD kExportTimeoutMs = 300000;
// How long a message that must not appear is waited for.
constexpr DWORD kAbsentMs = 700;
constexpr int kFontFaceList = 0x470;
constexpr int kFontSizeList = 0x472;

struct Driver {
  HMODULE library = nullptr;
  ShowFunction show = nullptr;
  GenAllFunction genAll = nullptr;
  GenOneFunction genOne = nullptr;
  std::wstring shots;
  int failures = 0;
};

Driver g_driver;

template <typename Function>
Function Lookup(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void Check(bool condition, const std::string& what) {
  if (condition) return;
  ++g_driver.failures;
  std::printf("  FAIL: %s\n", what.c_str());
  std::fflush(stdout);
}

std::string Quote(const std::wstring& text) {
  std::string quoted = Utf8FromWide(text);
  quoted.insert(quoted.begin(), '"');
  quoted.push_back('"');
  return quoted;
}

void CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  Check(actual == expected, what + ": " + Quote(actual) + ", expected " + Quote(expected));
}

std::wstring Shot(const wchar_t* name) { return g_driver.shots + L"\\" + name + L".bmp"; }

void ExpectMessage(const std::wstring& caption, const std::wstring& text, const std::string& what,
                   const wchar_t* shot = nullptr, DWORD timeoutMs = kDialogTimeoutMs) {
  const MessageBoxContent box = AnswerMessageBox(timeoutMs, 0, shot ? Shot(shot) : L"");
  Check(box.window != nullptr, what + ": no message box showed");
  if (!box.window) return;
  CheckText(box.caption, caption, what + ": caption");
  CheckText(box.text, text, what + ": text");
}

void ExpectNoMessage(const std::string& what) {
  const HWND box = WaitForDialog(IsMessageBox, kAbsentMs);
  Check(box == nullptr, what + ": an unexpected message box showed: " +
                            (box ? Quote(ControlText(box, 0xFFFF)) : std::string()));
  if (box) AnswerMessageBox(1000);
}

std::vector<std::string> GeneratedFiles() {
  std::vector<std::string> files;
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA("*.c", &entry);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return files;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The codes of the glyph records in file order: 0x00XX for a single byte, 0xLLTT otherwise.
std::vector<unsigned> RecordCodes(const std::string& content, const std::string& fontName) {
  const std::string marker = "GUI_FLASH  const unsigned char acFontHZ" + fontName + "_";
  std::vector<unsigned> codes;
  for (std::size_t at = content.find(marker); at != std::string::npos;
       at = content.find(marker, at + 1)) {
    codes.push_back(std::stoul(content.substr(at + marker.size(), 4), nullptr, 16));
  }
  return codes;
}

std::string CodeList(const std::vector<unsigned>& codes) {
  std::ostringstream text;
  for (unsigned code : codes) text << std::hex << code << ' ';
  return text.str();
}

// Keeps a copy of the file in kept/ under a step's prefix, for the checks that compile it.
void Keep(const std::string& path, const std::string& step) {
  CreateDirectoryA("kept", nullptr);
  CopyFileA(path.c_str(), ("kept\\" + step + "_" + path).c_str(), FALSE);
}

void CheckRecords(const std::string& path, const std::string& fontName,
                  const std::vector<unsigned>& expected) {
  const std::string content = ReadFile(path);
  Check(!content.empty(), path + " was not written");
  const std::vector<unsigned> codes = RecordCodes(content, fontName);
  Check(codes == expected,
        path + " holds the records " + CodeList(codes) + "expected " + CodeList(expected));
  Check(content.find('\r') == std::string::npos, path + " holds a CR byte");
}

std::vector<unsigned> AsciiCodes() {
  std::vector<unsigned> codes;
  for (unsigned code = 0x20; code <= 0x7F; ++code) codes.push_back(code);
  return codes;
}

HWND WaitMain() {
  const HWND main = WaitForDialog(IsMainDialog, kDialogTimeoutMs);
  Check(main != nullptr, "the main dialog showed");
  return main;
}

void SetName(HWND main, const wchar_t* name) {
  SendMessageW(GetDlgItem(main, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
}

bool SelectInList(HWND dialog, int listId, const wchar_t* entry) {
  const HWND list = GetDlgItem(dialog, listId);
  const LRESULT index = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(entry));
  if (index == CB_ERR) return false;
  SendMessageW(list, CB_SETCURSEL, index, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(listId, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
  return true;
}

std::string ListedFaces(HWND dialog) {
  const HWND list = GetDlgItem(dialog, kFontFaceList);
  std::string faces;
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count && i < 40; ++i) {
    wchar_t face[LF_FACESIZE + 1] = {};
    SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(face));
    faces += Utf8FromWide(face) + "; ";
  }
  return faces;
}

// Opens the font dialog from the main dialog; confirms the face and size, or cancels when face
// is null.
void ChooseFont(HWND main, const wchar_t* face, const wchar_t* size,
                const wchar_t* shot = nullptr) {
  Click(main, 1000);
  const HWND dialog = WaitForDialog(IsFontDialog, kDialogTimeoutMs);
  Check(dialog != nullptr, "the font dialog showed");
  if (!dialog) return;
  if (shot) SaveScreenshot(dialog, Shot(shot));
  if (!face) {
    Click(dialog, IDCANCEL);
  } else {
    const bool faceListed = SelectInList(dialog, kFontFaceList, face);
    Check(faceListed, "the font dialog lists " + Quote(face) + "; it lists " + ListedFaces(dialog));
    // A size the list lacks is typed into its field, as a user would.
    if (!SelectInList(dialog, kFontSizeList, size)) {
      const HWND sizes = GetDlgItem(dialog, kFontSizeList);
      SendMessageW(sizes, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SendMessageW(sizes, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(size));
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFontSizeList, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(sizes));
    }
    Click(dialog, IDOK);
  }
  Check(WaitUntilGone(dialog, kDialogTimeoutMs), "the font dialog closed");
}

HWND OpenCustom(HWND main, const wchar_t* shot = nullptr) {
  Click(main, 1004);
  const HWND custom = WaitForDialog(IsCustomDialog, kDialogTimeoutMs);
  Check(custom != nullptr, "the custom dialog showed");
  if (custom && shot) SaveScreenshot(custom, Shot(shot));
  return custom;
}

LRESULT CheckBoxState(HWND custom) { return SendDlgItemMessageW(custom, 1005, BM_GETSTATE, 0, 0); }

void CloseMainWithEscape(HWND main) {
  // The focus may have stayed with a closed window; put it into the name field first.
  const HWND field = GetDlgItem(main, 1002);
  SendMessageW(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
  const HWND focus = FocusOf(main);
  Check(focus == field, "the name field took the focus");
  PressKey(focus ? focus : main, VK_ESCAPE);
  Check(WaitUntilGone(main, kDialogTimeoutMs), "Esc closed the main dialog");
}

// ---- Scenarios -------------------------------------------------------------------------------

// Exports refuse before any dialog exists and after it has closed; a second opening starts afresh.
void FirstUse() {
  HWND main = WaitMain();
  if (!main) return;
  SaveScreenshot(main, Shot(L"main_dialog"));
  CheckText(ControlText(main, 1002), kNameHint, "the name field at start");

  Click(main, IDOK);
  ExpectMessage(kWarningCaption, kChineseNameWarning, "export with the hint as name",
                L"warning_chinese_name");
  Click(main, 1004);
  ExpectMessage(kWarningCaption, kChineseNameWarning, "custom export with the hint as name");
  Check(WaitForDialog(IsCustomDialog, kAbsentMs) == nullptr, "the custom dialog stays closed");

  ChooseFont(main, nullptr, nullptr, L"font_dialog");
  ExpectMessage(kWarningCaption, kEmptyNameWarning, "font dialog cancelled before any choice",
                L"warning_empty_name");
  CheckText(ControlText(main, 1002), L"", "the name field after the cancelled first choice");

  // A Latin name with no font chosen: the height part is 0; the custom dialog opens.
  SetName(main, L"Plain Name");
  HWND custom = OpenCustom(main);
  CheckText(ControlText(main, 1002), L"Plain_Name", "the name field after the name check");
  if (custom) {
    Click(custom, IDCANCEL);
    Check(WaitUntilGone(custom, kDialogTimeoutMs), "the cancel button closed the custom dialog");
  }
  ExpectNoMessage("cancelled custom dialog");
  Check(GeneratedFiles().empty(), "no file is written before an export");
  CloseMainWithEscape(main);

  // The second opening in the same process starts with the hint again.
  main = WaitMain();
  if (!main) return;
  CheckText(ControlText(main, 1002), kNameHint, "the name field when the dialog opens again");
  CloseBox(main);
  Check(WaitUntilGone(main, kDialogTimeoutMs), "the close box closed the main dialog");
}

void ExportAll() {
  const HWND main = WaitMain();
  if (!main) return;
  ChooseFont(main, kTestFace, kTestPointSize);
  ExpectNoMessage("a table face chosen");
  CheckText(ControlText(main, 1002), L"SimSun", "the name field after choosing 宋体");
  // Cancelling later keeps the chosen font and shows its name again.
  SetName(main, L"Something Else");
  ChooseFont(main, nullptr, nullptr);
  ExpectNoMessage("font dialog cancelled after a choice");
  CheckText(ControlText(main, 1002), L"SimSun", "the name field after a cancelled second choice");

  const ULONGLONG start = GetTickCount64();
  Click(main, IDOK);
  const MessageBoxContent box = AnswerMessageBox(kExportTimeoutMs, 0, Shot(L"exported_message"));
  const double seconds = (GetTickCount64() - start) / 1000.0;
  Check(box.window != nullptr, "the full export reported its end");
  CheckText(box.caption, kExportedCaption, "full export: caption");
  CheckText(box.text, kExportedText, "full export: text");
  std::printf("  figure: full 16 px export through the dialog took %.2f s\n", seconds);

  Check(!g_driver.genOne(0xB0, 0xA1), "GenOneFontHZ refuses outside an export run");
  const HWND bar = GetDlgItem(main, 1001);
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  Check(range.iLow == 0 && range.iHigh == 7710,
        "the progress range is 0.." + std::to_string(range.iHigh) + " from " +
            std::to_string(range.iLow) + ", expected 0..7710");
  const LRESULT position = SendMessageW(bar, PBM_GETPOS, 0, 0);
  Check(position == 7710, "the progress bar ends at " + std::to_string(position));
  SaveScreenshot(main, Shot(L"main_dialog_after_export"));

  const std::string content = ReadFile("SimSun_16.c");
  const std::vector<unsigned> codes = RecordCodes(content, "SimSun_16");
  Check(codes.size() == 7710, "SimSun_16.c holds " + std::to_string(codes.size()) + " records");
  Check(!codes.empty() && codes.front() == 0x20 && codes.back() == 0xF7FE,
        "the records run from 0x20 to 0xF7FE");
  const std::string firstLine = "/* SimSun_16.c - SimSun_16 font for TORVA font driver */ \n";
  Check(content.compare(0, firstLine.size(), firstLine) == 0, "the banner's first line");
  CloseBox(main);
  Check(WaitUntilGone(main, kDialogTimeoutMs), "the close box closed the main dialog");
}

void CustomExports() {
  const HWND main = WaitMain();
  if (!main) return;
  ChooseFont(main, kTestFace, kTestPointSize);
  ExpectNoMessage("a table face chosen");
  SetName(main, L"Demo Font");
  const std::string file = "Demo_Font_16.c";
  const std::string fontName = "Demo_Font_16";

  // 1: the hint text, box unchecked, OK pressed.
  HWND custom = OpenCustom(main, L"custom_dialog");
  if (!custom) return;
  RECT mainRect{};
  RECT customRect{};
  GetWindowRect(main, &mainRect);
  GetWindowRect(custom, &customRect);
  Check(customRect.left == mainRect.left, "the custom dialog's left edge is the main dialog's");
  Check(customRect.top == mainRect.top + 100, "the custom dialog's top is " +
                                                  std::to_string(customRect.top - mainRect.top) +
                                                  " px below the main dialog's, expected 100");
  CheckText(ControlText(custom, 1003), kCustomHint, "the custom text at start");
  Check(CheckBoxState(custom) == BST_UNCHECKED, "the check box starts unchecked");
  Click(custom, IDOK);
  // The dialog has ended before the run, so it is gone when the success message shows.
  WaitForDialog(IsMessageBox, kExportTimeoutMs);
  Check(!IsWindow(custom) || !IsWindowVisible(custom), "OK ended the custom dialog before the run");
  ExpectMessage(kExportedCaption, kExportedText, "custom export of the hint");
  Check(WaitUntilGone(custom, kDialogTimeoutMs), "the custom dialog is destroyed");
  CheckRecords(file, fontName,
               {0x21, 0xB5C4, 0xB6A8, 0xB7FB, 0xC7EB, 0xC8EB, 0xCAE4, 0xD2E5, 0xD7D4, 0xD7D6});
  Keep(file, "hint");

  // 2: several lines, the box checked by a click that leaves the focus on it, Enter pressed.
  custom = OpenCustom(main);
  if (!custom) return;
  CheckText(ControlText(custom, 1003), kCustomHint, "the custom text when opened again");
  Check(CheckBoxState(custom) == BST_UNCHECKED, "the check box is unchecked when opened again");
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"中文\r\nAB\r\n字"));
  Click(custom, 1005);
  const HWND box = GetDlgItem(custom, 1005);
  Check(WaitFor([&] { return CheckBoxState(custom) == (BST_CHECKED | BST_FOCUS); }, 5000),
        "the clicked box reports checked with the focus, state " +
            std::to_string(CheckBoxState(custom)));
  Check(FocusOf(custom) == box, "the check box holds the focus");
  SaveScreenshot(custom, Shot(L"custom_dialog_checked"));
  PressKey(box, VK_RETURN);
  ExpectMessage(kExportedCaption, kExportedText, "custom export by Enter on the checked box");
  std::vector<unsigned> expected = AsciiCodes();
  expected.insert(expected.end(), {0xCEC4, 0xD6D0, 0xD7D6});
  CheckRecords(file, fontName, expected);
  Keep(file, "lines");

  // 3: checked without the focus, a text whose ASCII is in the range anyway, OK clicked.
  custom = OpenCustom(main);
  if (!custom) return;
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"AB"));
  SendDlgItemMessageW(custom, 1005, BM_SETCHECK, BST_CHECKED, 0);
  Check(CheckBoxState(custom) == BST_CHECKED, "the box is checked without the focus");
  Click(custom, IDOK);
  ExpectMessage(kExportedCaption, kExportedText, "custom export with the box checked");
  CheckRecords(file, fontName, AsciiCodes());
  Keep(file, "ascii");
  const std::string before = ReadFile(file);

  // 4: nothing to export: the run refuses and the last file stays as it was.
  custom = OpenCustom(main);
  if (!custom) return;
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  Click(custom, IDOK);
  ExpectMessage(kFailedCaption, kNothingSelectedText, "custom export of nothing");
  ExpectNoMessage("custom export of nothing");
  Check(ReadFile(file) == before, "a refused export leaves the last file as it was");

  // 5: Esc, the cancel button and the close box end the dialog without an export.
  custom = OpenCustom(main);
  if (!custom) return;
  const HWND focus = FocusOf(custom);
  PressKey(focus ? focus : custom, VK_ESCAPE);
  Check(WaitUntilGone(custom, kDialogTimeoutMs), "Esc closed the custom dialog");
  custom = OpenCustom(main);
  if (!custom) return;
  Click(custom, IDCANCEL);
  Check(WaitUntilGone(custom, kDialogTimeoutMs), "取肖 closed the custom dialog");
  CheckText(WindowText(GetDlgItem(main, 1002)), L"Demo_Font", "the main dialog still answers");
  custom = OpenCustom(main);
  if (!custom) return;
  CloseBox(custom);
  Check(WaitUntilGone(custom, kDialogTimeoutMs), "the close box closed the custom dialog");
  ExpectNoMessage("cancelled custom dialogs");
  Check(ReadFile(file) == before, "cancelled dialogs write nothing");
  Check(GeneratedFiles().size() == 1, "only the custom exports' file is there");

  // 6: a character GB2312 lacks: the rest is exported, the success box shows as always, then a
  // second box names what was left out; alone, it leaves nothing to export and no second box.
  custom = OpenCustom(main);
  if (!custom) return;
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"镕温\r\n镕"));
  Click(custom, IDOK);
  ExpectMessage(kExportedCaption, kExportedText, "custom export of 镕温");
  ExpectMessage(kLeftOutCaption, kLeftOutText, "the characters 镕温 left out",
                L"custom_left_out_message");
  ExpectNoMessage("custom export of 镕温");
  CheckRecords(file, fontName, {0xCEC2});
  custom = OpenCustom(main);
  if (!custom) return;
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"镕"));
  Click(custom, IDOK);
  ExpectMessage(kFailedCaption, kNothingSelectedText, "custom export of 镕 alone");
  ExpectNoMessage("custom export of 镕 alone");
  CloseMainWithEscape(main);
}

// A point on the main dialog's font button that the custom dialog, which opens lower down,
// leaves uncovered: the button's upper part.
POINT FontButtonPoint(HWND main) {
  RECT button{};
  GetWindowRect(GetDlgItem(main, 1000), &button);
  return {(button.left + button.right) / 2, button.top + (button.bottom - button.top) / 4};
}

// While the custom dialog is open over the main dialog, nothing a user does to the main dialog
// reaches it: no close request ends it and a click on its font button opens nothing.
void CheckMainHeld(HWND main, HWND custom, const std::string& when) {
  Check(GetWindow(custom, GW_OWNER) == main,
        "the custom dialog's owner is the main dialog " + when);
  Check(!IsWindowEnabled(main), "the main dialog is disabled " + when);
  const POINT point = FontButtonPoint(main);
  RECT customRect{};
  GetWindowRect(custom, &customRect);
  Check(!PtInRect(&customRect, point), "the custom dialog leaves the font button's top uncovered");
  MouseClick(point);
  if (const HWND fontDialog = WaitForDialog(IsFontDialog, kAbsentMs)) {
    Check(false, "a click on the main dialog's font button opened the font dialog " + when);
    Click(fontDialog, IDCANCEL);
    WaitUntilGone(fontDialog, kDialogTimeoutMs);
  }
  CloseBox(main);
  PostMessageW(main, WM_CLOSE, 0, 0);
  PressKey(GetDlgItem(main, 1002), VK_ESCAPE);
  PostMessageW(main, WM_COMMAND, IDCANCEL, 0);
  Check(!WaitUntilGone(main, kAbsentMs),
        "the close box, WM_CLOSE, Esc and IDCANCEL leave the main dialog open " + when);
  Check(IsWindowVisible(custom), "the custom dialog stays open " + when);
}

// Once the custom dialog has ended, the main dialog is enabled and answers a click.
void CheckMainAnswers(HWND main, const std::string& when) {
  Check(WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, kDialogTimeoutMs),
        "the main dialog is enabled " + when);
  MouseClick(FontButtonPoint(main));
  const HWND fontDialog = WaitForDialog(IsFontDialog, kDialogTimeoutMs);
  Check(fontDialog != nullptr, "a click on the font button opens the font dialog " + when);
  if (!fontDialog) return;
  Click(fontDialog, IDCANCEL);
  Check(WaitUntilGone(fontDialog, kDialogTimeoutMs), "the font dialog closed " + when);
  ExpectNoMessage("font dialog cancelled " + when);
}

// The custom dialog is modal to the main dialog, so that the main dialog, whose surface the
// custom export draws on, cannot end first.
void CustomModal() {
  const HWND main = WaitMain();
  if (!main) return;
  ChooseFont(main, kTestFace, kTestPointSize);
  ExpectNoMessage("a table face chosen");
  SetName(main, L"Modal");

  HWND custom = OpenCustom(main);
  if (!custom) return;
  SaveScreenshot(main, Shot(L"custom_dialog_over_main"));
  CheckMainHeld(main, custom, "while the custom dialog is open");
  Click(custom, IDCANCEL);
  Check(WaitUntilGone(custom, kDialogTimeoutMs), "the cancel button closed the custom dialog");
  CheckMainAnswers(main, "after the custom dialog was cancelled");

  // The cancelled font dialog has put the face's name back into the name field.
  SetName(main, L"Modal");
  custom = OpenCustom(main);
  if (!custom) return;
  CheckMainHeld(main, custom, "while the custom dialog is open again");
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"啊"));
  Click(custom, IDOK);
  ExpectMessage(kExportedCaption, kExportedText, "custom export after the refused close requests");
  CheckRecords("Modal_16.c", "Modal_16", {0xB0A1});
  CheckMainAnswers(main, "after the custom export");
  Check(GeneratedFiles().size() == 1, "only the custom export's file is there");
  CloseMainWithEscape(main);
}

// The typed text counts up to 8999 GBK bytes: a character that would pass that is left out.
void LongText() {
  const HWND main = WaitMain();
  if (!main) return;
  ChooseFont(main, kTestFace, kTestPointSize);
  ExpectNoMessage("a table face chosen");
  SetName(main, L"Long");
  const std::wstring fill(4499, L'啊');  // 8998 bytes
  const struct {
    std::wstring text;
    std::vector<unsigned> codes;
  } cases[] = {
      {fill + L"A", {0x41, 0xB0A1}},  // 8999 bytes: all of it
      {fill + L"吖", {0xB0A1}},       // 9000 bytes: the last character does not fit
      {fill + L"AB", {0x41, 0xB0A1}},
  };
  for (const auto& entry : cases) {
    const HWND custom = OpenCustom(main);
    if (!custom) return;
    // The field holds 30000 characters by default, far more than is taken from it.
    SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(entry.text.c_str()));
    Click(custom, IDOK);
    ExpectMessage(kExportedCaption, kExportedText, "custom export of a long text");
    CheckRecords("Long_16.c", "Long_16", entry.codes);
  }
  CloseMainWithEscape(main);
}

// A Chinese face that the name table does not know is refused at once and at each export, until
// a Latin name is typed.
void ChineseFace() {
  const HWND main = WaitMain();
  if (!main) return;
  ChooseFont(main, L"微软雅黑", kTestPointSize);
  ExpectMessage(kWarningCaption, kChineseNameWarning, "a Chinese face outside the name table");
  CheckText(ControlText(main, 1002), L"微软雅黑", "the name field keeps the refused face");
  Click(main, IDOK);
  ExpectMessage(kWarningCaption, kChineseNameWarning, "export under the refused face");
  Click(main, 1004);
  ExpectMessage(kWarningCaption, kChineseNameWarning, "custom export under the refused face");
  Check(WaitForDialog(IsCustomDialog, kAbsentMs) == nullptr, "the custom dialog stays closed");
  Check(GeneratedFiles().empty(), "nothing is exported under the refused face");
  SetName(main, L"YaHei");
  const HWND custom = OpenCustom(main);
  if (!custom) return;
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"啊"));
  Click(custom, IDOK);
  ExpectMessage(kExportedCaption, kExportedText, "custom export under the typed name");
  CheckRecords("YaHei_16.c", "YaHei_16", {0xB0A1});
  CloseMainWithEscape(main);
}

// A cell far larger than the surface starts with: the surface grows and clips nothing.
void LargeFont() {
  const HWND main = WaitMain();
  if (!main) return;
  ChooseFont(main, kTestFace, L"72");
  ExpectNoMessage("a table face chosen at 72 points");
  SetName(main, L"Big");
  const HWND custom = OpenCustom(main);
  if (!custom) return;
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"啊W"));
  Click(custom, IDOK);
  ExpectMessage(kExportedCaption, kExportedText, "custom export at 96 pixels");
  CheckRecords("Big_96.c", "Big_96", {0x57, 0xB0A1});
  CloseMainWithEscape(main);
}

// A cell wider than the target can hold is refused; the surface does not grow beyond what the
// engine reads, and nothing is written.
void TooLarge() {
  const HWND main = WaitMain();
  if (!main) return;
  ChooseFont(main, kTestFace, L"200");
  ExpectNoMessage("a table face chosen at 200 points");
  SetName(main, L"Huge");
  const HWND custom = OpenCustom(main);
  if (!custom) return;
  SendDlgItemMessageW(custom, 1003, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"啊"));
  Click(custom, IDOK);
  ExpectMessage(kFailedCaption, kGlyphTooWideText, "custom export of a 267 px wide glyph");
  ExpectNoMessage("custom export of a 267 px wide glyph");
  Check(GeneratedFiles().empty(), "nothing is written for a cell the target can't hold");
  CloseMainWithEscape(main);
}

void OpenFailure() {
  CreateDirectoryA("Blocked_16.c", nullptr);
  const HWND main = WaitMain();
  if (!main) return;
  ChooseFont(main, kTestFace, kTestPointSize);
  ExpectNoMessage("a table face chosen");
  SetName(main, L"Blocked");
  Click(main, IDOK);
  ExpectMessage(kFailedCaption, kOpenFailedText, "export onto a directory", L"open_failed_message");
  ExpectNoMessage("export onto a directory");
  Check(GeneratedFiles().empty(), "nothing is written when the file cannot be opened");
  CloseBox(main);
  Check(WaitUntilGone(main, kDialogTimeoutMs), "the close box closed the main dialog");
}

// ---- Harness ---------------------------------------------------------------------------------

void CheckExportsRefuse(const std::string& when) {
  const std::vector<std::string> before = GeneratedFiles();
  Check(!g_driver.genAll(), "GenAllFontHZ refuses " + when);
  Check(!g_driver.genOne(0xB0, 0xA1), "GenOneFontHZ(0xB0, 0xA1) refuses " + when);
  Check(!g_driver.genOne(0x41, 0), "GenOneFontHZ(0x41, 0) refuses " + when);
  Check(GeneratedFiles() == before, "the exports write nothing " + when);
}

struct Scenario {
  const char* name;
  void (*script)();
  int dialogOpenings;
};

const Scenario kScenarios[] = {
    {"first_use", FirstUse, 2},           {"export_all", ExportAll, 1},
    {"custom_exports", CustomExports, 1}, {"open_failure", OpenFailure, 1},
    {"large_font", LargeFont, 1},         {"chinese_face", ChineseFace, 1},
    {"too_large", TooLarge, 1},           {"long_text", LongText, 1},
    {"custom_modal", CustomModal, 1},
};

DWORD WINAPI Watchdog(LPVOID) {
  Sleep(540000);
  std::printf("  FAIL: the scenario did not end within 9 minutes\n");
  std::fflush(stdout);
  ExitProcess(3);
}

int Run(const std::string& name) {
  const Scenario* scenario = nullptr;
  for (const Scenario& candidate : kScenarios)
    if (name == candidate.name) scenario = &candidate;
  if (!scenario) {
    std::printf("unknown scenario %s\n", name.c_str());
    return 2;
  }
  // The locale must have given the code page the run is meant for, or it proves nothing.
  if (const char* codePage = std::getenv("GW_EXPECTED_ACP"))
    Check(GetACP() == std::strtoul(codePage, nullptr, 10),
          "the system code page is " + std::to_string(GetACP()) + ", expected " + codePage);
  CheckExportsRefuse("before the dialog opened");
  std::thread script([scenario] {
    scenario->script();
    // After a failed step, close whatever is still open so that the process ends.
    while (const HWND main = WaitForDialog(IsMainDialog, 3000)) {
      while (WaitForDialog(IsMessageBox, 200)) AnswerMessageBox(200);
      if (const HWND custom = WaitForDialog(IsCustomDialog, 200))
        PostMessageW(custom, WM_COMMAND, IDCANCEL, 0);
      PostMessageW(main, WM_COMMAND, IDCANCEL, 0);
      WaitUntilGone(main, kDialogTimeoutMs);
    }
  });
  for (int opening = 0; opening < scenario->dialogOpenings; ++opening)
    Check(g_driver.show(), "ShowGenFontHZDlg returns true");
  script.join();
  CheckExportsRefuse("after the dialog closed");
  return g_driver.failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace gw::wine

int main(int argc, char** argv) {
  using namespace gw::wine;
  if (argc != 3) {
    std::printf("usage: dialog_driver <scenario> <screenshot folder>\n");
    return 2;
  }
  // Unbuffered, so that what a scenario printed survives a crash of the process.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
  g_driver.shots = WideFromUtf8(argv[2]);
  g_driver.library = LoadLibraryW(L"Glyphwright.dll");
  if (!g_driver.library) {
    std::printf("  FAIL: Glyphwright.dll does not load\n");
    return 1;
  }
  g_driver.show = Lookup<ShowFunction>(g_driver.library, "ShowGenFontHZDlg");
  g_driver.genAll = Lookup<GenAllFunction>(g_driver.library, "GenAllFontHZ");
  g_driver.genOne = Lookup<GenOneFunction>(g_driver.library, "GenOneFontHZ");
  if (!g_driver.show || !g_driver.genAll || !g_driver.genOne) {
    std::printf("  FAIL: an export is missing\n");
    return 1;
  }
  return Run(argv[1]);
}

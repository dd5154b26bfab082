// Watches another process's windows for the launcher tests: closes the main dialog, or reads and
// answers a message box. Usage:
//   launcher_probe dialog <screenshot.bmp>
//   launcher_probe message <caption> <text> <screenshot.bmp>
// Exits 0 when the window showed as expected, 1 otherwise.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "win_automation.h"

namespace {

constexpr DWORD kTimeoutMs = 30000;
constexpr DWORD kAnyProcess = static_cast<DWORD>(-1);

int CloseMainDialog(const std::wstring& shot) {
  using namespace gw::wine;
  const HWND main = WaitForDialog(IsMainDialog, kTimeoutMs, kAnyProcess);
  if (!main) {
    std::printf("  FAIL: the main dialog did not show\n");
    return 1;
  }
  SaveScreenshot(main, shot);
  CloseBox(main);
  if (!WaitUntilGone(main, kTimeoutMs)) {
    std::printf("  FAIL: the main dialog did not close\n");
    return 1;
  }
  return 0;
}

int AnswerMessage(const std::string& caption, const std::string& text, const std::wstring& shot) {
  using namespace gw::wine;
  const MessageBoxContent box = AnswerMessageBox(kTimeoutMs, kAnyProcess, shot);
  if (!box.window) {
    std::printf("  FAIL: no message box showed\n");
    return 1;
  }
  const std::string shownCaption = Utf8FromWide(box.caption);
  const std::string shownText = Utf8FromWide(box.text);
  if (shownCaption != caption || shownText != text) {
    std::printf(
        "  FAIL: the message box shows \"%s\" captioned \"%s\", expected \"%s\" captioned \"%s\"\n",
        shownText.c_str(), shownCaption.c_str(), text.c_str(), caption.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main() {
  // The arguments arrive in UTF-16, so the expected Chinese texts survive any code page.
  int argc = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(gw::wine::Utf8FromWide(wide[i]));
  LocalFree(wide);
  const std::string command = argc > 1 ? args[1] : "";
  if (command == "dialog" && argc == 3) return CloseMainDialog(gw::wine::WideFromUtf8(args[2]));
  if (command == "message" && argc == 5)
    return AnswerMessage(args[2], args[3], gw::wine::WideFromUtf8(args[4]));
  std::printf("usage: launcher_probe dialog <shot> | message <caption> <text> <shot>\n");
  return 2;
}

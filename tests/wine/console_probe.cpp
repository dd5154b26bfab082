// Runs a console program in a console of its own whose code page can't show Chinese, then reads
// the console's screen: Chinese text shows only when the program wrote it as UTF-16
// (WriteConsoleW), and the progress bar shows only when the program saw a console.
// Usage: console_probe <expected text> <program> [arguments...]
//   prints the screen; exit status 0 when the program ended with 0 and the screen holds the
//   expected text and a whole progress bar.
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The report goes where this program's output went before it took a console of its own.
HANDLE g_report = nullptr;

void Report(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(g_report, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"') quoted += L'\\';
    quoted += c;
  }
  return quoted + L"\"";
}

// Every line of the screen buffer, trailing blanks cut.
std::vector<std::wstring> ScreenLines(HANDLE console) {
  std::vector<std::wstring> lines;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return lines;
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(console, row.data(), info.dwSize.X, {0, y}, &read)) break;
    std::wstring line = row.substr(0, read);
    line.erase(line.find_last_not_of(L' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  g_report = GetStdHandle(STD_OUTPUT_HANDLE);
  if (argc < 3) {
    Report(L"usage: console_probe <expected text> <program> [arguments...]\n");
    return 2;
  }
  FreeConsole();
  if (!AllocConsole()) {
    Report(L"  FAIL: no console could be made\n");
    return 1;
  }
  // Code page 437 has no Chinese: UTF-8 bytes written as they are would show as other characters.
  SetConsoleOutputCP(437);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE) {
    Report(L"  FAIL: the new console's handles cannot be opened\n");
    return 1;
  }
  std::wstring command = Quoted(argv[2]);
  for (int i = 3; i < argc; ++i) command += L" " + Quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Report(L"  FAIL: cannot start " + command + L"\n");
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  bool expected = false, bar = false;
  const std::wstring fullBar = L"[" + std::wstring(40, L'#') + L"]";
  for (const std::wstring& line : ScreenLines(output)) {
    Report(L"  | " + line + L"\n");
    expected = expected || line.find(argv[1]) != std::wstring::npos;
    bar = bar || line.find(fullBar) != std::wstring::npos;
  }
  if (status != 0) Report(L"  FAIL: the program ended with " + std::to_wstring(status) + L"\n");
  if (!expected) Report(L"  FAIL: the console does not show \"" + std::wstring(argv[1]) + L"\"\n");
  if (!bar) Report(L"  FAIL: the console shows no whole progress bar\n");
  return status == 0 && expected && bar ? 0 : 1;
}

// Replacing the output on Windows, through the engine's file target with the library's replacement
// and through glyphwright.exe: the old file's attributes kept, a file another program holds open
// refused before anything is drawn, a symbolic link followed where Wine makes one, an unchanged
// file left alone.
// Usage: replace_check <folder> <glyphwright.exe> <font file>; run in any folder.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "code_selection.h"
#include "export_run.h"
#include "export_state.h"
#include "file_replacement_win.h"

namespace {

// Printed at the end of main and turned into the exit status.
int g_failures = 0;

// Prints passed checks too, so the output shows how far the run came.
void Check(bool holds, const std::string& what) {
  std::printf("  %s: %s\n", holds ? "ok" : "FAIL", what.c_str());
  if (!holds) ++g_failures;
}

// Reads in binary mode, so that line ends compare byte for byte. A file that cannot be opened
// gives an empty string.
std::string Read(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::wstring& path, const std::string& content) {
  // The stream is a temporary and closes at the end of this statement. The steps that follow need
  // the file written out and no longer open here.
  std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << content;
}

// Glyphs of fixed size; what they look like does not matter here.
class BoxSurface final : public gw::GlyphSurface {
 public:
  // The drawing is ignored and the ink is a fixed diagonal in an 8 by 8 box. Equal input therefore
  // gives equal glyphs, on which the check of the unchanged file depends.
  void DrawText(std::string_view) override {}
  gw::TextExtent MeasureText(std::string_view) override { return {8, 8}; }
  bool IsInk(int x, int y) override { return x == y; }
};

// Collects messages instead of showing them, so no box waits for an answer and the test can
// compare the texts.
class MessageHost final : public gw::ExportHost {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
  void ShowMessage(std::string_view text, std::string_view) override {
    messages.emplace_back(text);
  }
  std::vector<std::string> messages;
};

// The names of the folder's entries, to see that no temporary file stayed.
std::vector<std::wstring> Entries(const std::wstring& folder) {
  // A failed search gives an empty list. The "." and ".." entries are dropped, so that the size is
  // the number of real entries.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Put in place before an export; finding exactly this text afterwards means that the file was not
// replaced.
const std::string kOld = "/* the older file */\n";

// The export of 'A' and 'B' into a path, as the library runs it.
bool EngineExport(const std::string& path, MessageHost& host) {
  // The engine takes its input from globals, so they are set anew for each run. Font name, path
  // and characters must stay the same from run to run, or the second export would not count as
  // unchanged.
  BoxSurface surface;
  gw::g_surface = &surface;
  gw::g_host = &host;
  gw::g_fontName = "Box_8";
  gw::g_outputPath = path;
  gw::g_fileReplacement = &gw::win::g_windowsReplacement;
  gw::ClearAll();
  gw::SetCharsFromText("AB");
  const bool exported = gw::GenAllFontHZ();
  // The surface dies with this function, so the global pointers are cleared before returning.
  gw::g_surface = nullptr;
  gw::g_host = nullptr;
  return exported;
}

// Takes the folder in two forms: wide for the Windows calls, narrow for the engine's output path.
// Both have to name the same folder. The steps build on one another, as each starts from the file
// the last one left.
void ThroughTheEngine(const std::wstring& folder, const std::string& narrowFolder) {
  std::printf("the engine's file target with the library's replacement:\n");
  const std::wstring file = folder + L"\\Box_8.c";
  const std::string path = narrowFolder + "\\Box_8.c";
  MessageHost host;

  Write(file, kOld);
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  Check(EngineExport(path, host), "an export over a hidden file succeeds");
  Check(Read(file) != kOld, "the file has the new content");
  Check((GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0,
        "the replaced file is still hidden");

  FILETIME before{}, after{};
  HANDLE probe =
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(probe, nullptr, nullptr, &before);
  // Closed before the next export, because an open handle that does not share deletion would
  // create the very situation tested further down.
  CloseHandle(probe);
  // Longer than a usual system clock tick of about 16 ms, so that a rewritten file would get a
  // different time stamp.
  Sleep(20);
  Check(EngineExport(path, host), "the same export again succeeds");
  probe =
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(probe, nullptr, nullptr, &after);
  CloseHandle(probe);
  Check(CompareFileTime(&before, &after) == 0, "an unchanged file keeps its time stamp");

  // Another program holds the file without letting it be deleted: refused before drawing.
  Write(file, kOld);
  // Shares reading alone, neither writing nor deletion, so the file cannot be replaced while this
  // handle is open.
  const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The comparison below wants exactly one message, so those of the earlier exports have to go.
  host.messages.clear();
  Check(!EngineExport(path, host), "an export over a file held open is refused");
  Check(host.messages == std::vector<std::string>{gw::kOpenFailedMessage},
        "with the open-failure message");
  CloseHandle(held);
  Check(Read(file) == kOld, "the held file keeps its content");
  // The one entry is Box_8.c itself. This needs a folder that was empty at the start, and it has
  // to come before the link case, which adds two more files.
  Check(Entries(folder).size() == 1, "no temporary file stays");

  const std::wstring target = folder + L"\\real.c";
  const std::wstring link = folder + L"\\Linked_8.c";
  Write(target, kOld);
  // Wine 8 answers the call without making a link.
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), 0) ||
      GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::printf("  NOTE: Wine made no symbolic link here; the link case is left out\n");
    return;
  }
  // The set-up is repeated because EngineExport fixes the font name to Box_8. The replacement set
  // by the earlier calls stays in force.
  gw::g_fontName = "Linked_8";
  MessageHost linkHost;
  BoxSurface surface;
  gw::g_surface = &surface;
  gw::g_host = &linkHost;
  gw::g_outputPath = narrowFolder + "\\Linked_8.c";
  gw::ClearAll();
  gw::SetCharsFromText("AB");
  Check(gw::GenAllFontHZ(), "an export through a symbolic link succeeds");
  // The attributes are those of the link itself, not of its target, so this shows whether the link
  // was replaced by a plain file.
  Check((GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
        "the link is still a link");
  Check(Read(target) != kOld, "the file it leads to has the new content");
}

// Runs glyphwright.exe and returns its exit status; what it wrote to stderr lands in errors.
DWORD RunCommand(const std::wstring& commandLine, const std::wstring& errors) {
  // The child gets the handle only if it is marked inheritable here and CreateProcessW is also
  // told to pass handles on.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  const HANDLE err = CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = err;
  startup.hStdOutput = err;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets a copy that can be changed.
  std::wstring line = commandLine;
  // Remains when the program cannot be started, and matches neither of the expected results 0 and
  // 1.
  DWORD status = 999;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // Waits two minutes at most. If the program is still running then, the status read is 259
    // (STILL_ACTIVE), which fails the checks as well.
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(err);
  return status;
}

void ThroughTheCommand(const std::wstring& folder, const std::wstring& command,
                       const std::wstring& font) {
  std::printf("glyphwright.exe:\n");
  const std::wstring file = folder + L"\\Cmd_16.c";
  // Kept one level up, outside the folder that receives the output.
  const std::wstring errors = folder + L"\\..\\command-errors.txt";
  // The paths are quoted because they may contain spaces. The line gives no size, so the name
  // Cmd_16.c rests on the command's own default.
  const std::wstring line = L"\"" + command + L"\" --font \"" + font +
                            L"\" --text A --name Cmd --quiet --output-dir \"" + folder + L"\"";
  Write(file, kOld);
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN);
  Check(RunCommand(line, errors) == 0, "an export over a hidden file ends with 0");
  Check(Read(file) != kOld && (GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0,
        "the new content, still hidden");

  Write(file, kOld);
  const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(RunCommand(line, errors) == 1, "an export over a file held open ends with 1");
  CloseHandle(held);
  // RunCommand creates the error file anew each time, so this is the text of the refused run
  // alone.
  const std::string said = Read(errors);
  Check(said.find("is held open by another program") != std::string::npos &&
            said.find("找开文件失败") != std::string::npos,
        "it says the file is held open, with the open-failure message");
  Check(Read(file) == kOld, "the held file keeps its content");
}

// Takes the argument from the wide command line, because main's narrow argv cannot hold characters
// outside the code page. A missing argument gives an empty string.
std::wstring Argument(int index) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring value = index < count ? arguments[index] : L"";
  // The array and its texts are one block; the value was copied out before it is freed.
  LocalFree(arguments);
  return value;
}

}  // namespace

int main() {
  const std::wstring folder = Argument(1), command = Argument(2), font = Argument(3);
  if (folder.empty() || command.empty() || font.empty()) {
    std::printf("usage: replace_check <folder> <glyphwright.exe> <font file>\n");
    return 2;
  }
  const std::wstring engineFolder = folder + L"\\engine";
  const std::wstring commandFolder = folder + L"\\command";
  // The parent comes first, since a call creates one level only. A folder that already exists
  // makes the call fail without harm, so the result is not looked at.
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW(engineFolder.c_str(), nullptr);
  CreateDirectoryW(commandFolder.c_str(), nullptr);
  char narrow[MAX_PATH];
  // The engine's path is narrow, in the system's code page. The length of -1 includes the
  // terminator in the conversion.
  WideCharToMultiByte(CP_ACP, 0, engineFolder.c_str(), -1, narrow, MAX_PATH, nullptr, nullptr);
  ThroughTheEngine(engineFolder, narrow);
  ThroughTheCommand(commandFolder, command, font);
  std::printf("%d failed\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}

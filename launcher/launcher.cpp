// The program the user starts: loads the library beside it and calls ShowGenFontHZDlg.
#include <windows.h>

#include <cstring>

namespace {

constexpr char kLibraryFile[] = "Glyphwright.dll";
constexpr char kDialogExport[] = "ShowGenFontHZDlg";

using ShowDialogFunction = bool (*)();

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char libraryName[256] = {};
  std::strcpy(libraryName, kLibraryFile);

  // A bare file name: the loader looks in the launcher's own folder first.
  const HMODULE library = LoadLibraryA(libraryName);
  if (!library) {
    OutputDebugStringA(libraryName);
    // The caption is Chinese; UTF-16 shows it the same on every system code page.
    wchar_t wideName[256] = {};
    MultiByteToWideChar(CP_ACP, 0, libraryName, -1, wideName, 256);
    MessageBoxW(nullptr, wideName, L"加载DLL失败!", MB_OK);
    return 0;
  }
  // Through a plain function pointer type: the export is found by name, its type is ours to know.
  const auto showDialog = reinterpret_cast<ShowDialogFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, kDialogExport)));
  if (showDialog) {
    showDialog();
  } else {
    MessageBoxA(nullptr, "Can not find Process!", "test", MB_OK);
  }
  FreeLibrary(library);
  return 0;
}

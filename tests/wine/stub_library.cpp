// A Glyphwright.dll stand-in that lacks ShowGenFontHZDlg, for the launcher's missing-export case.
#include <windows.h>

extern "C" __declspec(dllexport) bool GenAllFontHZ() { return false; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// Room frontend/: Glyphwright.dll alone (entry points, dialogs, resources); may use the engine
// and windows/.
// The two dialog procedures of the library.
#pragma once

#include <windows.h>

extern "C" {
INT_PTR CALLBACK MainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CustomDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

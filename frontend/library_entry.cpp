// The library's entry routine and its three exports.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "dialogs.h"
#include "export_run.h"
#include "export_state.h"
#include "file_replacement_win.h"
#include "frontend_state.h"
#include "glyph_records.h"
#include "resource_ids.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  gw::win::g_moduleInstance = instance;
  // Exports replace their files the way Windows' own tools do.
  gw::g_fileReplacement = &gw::win::g_windowsReplacement;
  return TRUE;
}

// Both export entries refuse (false, nothing written) unless the main dialog has set up a surface.
bool GenAllFontHZ() { return gw::GenAllFontHZ(); }

bool GenOneFontHZ(int first, int second) { return gw::GenOneFontHZ(first, second); }

bool ShowGenFontHZDlg() {
  // The progress bar's class must be registered before the dialog that holds it is created.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  DialogBoxParamW(gw::win::g_moduleInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlgProc, 0);
  return true;
}

}  // extern "C"

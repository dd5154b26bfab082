// The front end's shared state and the engine's view of the main dialog.
#include "frontend_state.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "export_state.h"
#include "gbk_text.h"
#include "resource_ids.h"

namespace gw::win {

// Connects the main dialog to the export engine through shared globals. AttachSurface records the
// window and publishes the host and, once its creation succeeds, the surface; DetachSurface
// withdraws them. Between the two, progress and messages go to that window, while
// ReplaceFontObject and SelectFontObject carry the chosen font from the record to the surface.
HINSTANCE g_moduleInstance = nullptr;
HWND g_mainWindow = nullptr;
LOGFONTW g_fontRecord{};
HFONT g_fontObject = nullptr;
GdiGlyphSurface g_glyphSurface;

namespace {

DialogHost g_dialogHost;

// The name field holds at most 99 bytes of GBK text.
constexpr std::size_t kNameFieldBytes = 99;

HWND ProgressBar() { return g_mainWindow ? GetDlgItem(g_mainWindow, IDC_PROGRESS) : nullptr; }

}  // namespace

void DialogHost::SetProgressRange(int maximum) {
  maximum_ = maximum;
  // No fill of zero or more equals -1, so the first position of a run is sent even when its fill
  // is 0.
  shownFill_ = -1;
  barWidth_ = 0;
  const HWND bar = ProgressBar();
  if (!bar) return;
  RECT client{};
  if (GetClientRect(bar, &client)) barWidth_ = client.right - client.left;
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, maximum));
}

void DialogHost::SetProgressPosition(int position) {
  const HWND bar = ProgressBar();
  if (!bar) return;
  // MulDiv rounds to the nearest pixel: with maximum 200 and width 50, position 5 gives 1 and
  // position 6 gives 2, so only 6 moves a bar showing 1.
  const int fill = maximum_ > 0 ? MulDiv(position, barWidth_, maximum_) : 0;
  if (fill == shownFill_ && position != maximum_) return;
  shownFill_ = fill;
  SendMessageW(bar, PBM_SETPOS, position, 0);
}

void DialogHost::ShowMessage(std::string_view text, std::string_view caption) {
  ShowUtf8Message(g_mainWindow, text, caption);
}

void DialogHost::Trace(std::string_view line) {
  OutputDebugStringW((WideFromUtf8(line) + L"\n").c_str());
}

std::string DialogNameField::Text() { return ReadGbkText(dialog_, IDC_FONT_NAME, kNameFieldBytes); }

void DialogNameField::SetText(std::string_view gbkText) {
  SetDlgItemTextW(dialog_, IDC_FONT_NAME, WideFromGbk(gbkText).c_str());
}

bool AttachSurface(HWND mainWindow) {
  g_mainWindow = mainWindow;
  g_host = &g_dialogHost;
  // On failure g_surface is not set, though the window and host stay recorded until DetachSurface.
  if (!g_glyphSurface.Create()) return false;
  g_surface = &g_glyphSurface;
  return true;
}

void DetachSurface() {
  // The engine's pointers are cleared first, so none is left to a destroyed surface.
  g_surface = nullptr;
  g_host = nullptr;
  g_mainWindow = nullptr;
  g_glyphSurface.Destroy();
}

void ReplaceFontObject() {
  if (g_fontObject) {
    // A font is never deleted while the surface still has it selected.
    g_glyphSurface.ReleaseFont(g_fontObject);
    DeleteObject(g_fontObject);
  }
  LOGFONTW unsmoothed = g_fontRecord;
  unsmoothed.lfQuality = NONANTIALIASED_QUALITY;
  g_fontObject = CreateFontIndirectW(&unsmoothed);
}

void SelectFontObject() {
  if (g_fontObject) g_glyphSurface.SelectFont(g_fontObject);
}

bool PrepareNames() {
  if (!g_mainWindow) return false;
  DialogNameField field(g_mainWindow);
  return PrepareFontName(field, g_fontRecord.lfHeight);
}

void ShowExported() { ShowUtf8Message(g_mainWindow, kExportedMessage, kExportedCaption); }

}  // namespace gw::win

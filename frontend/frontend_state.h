// What the dialogs share while the library is loaded: module, main window, font and surface.
#pragma once

#include <windows.h>

#include <string_view>

#include "export_host.h"
#include "font_naming.h"
#include "gdi_surface.h"

namespace gw::win {

// Texts of the dialogs' own messages.
inline constexpr const char* kExportedMessage = "导出GBK码.C文件成功!";
inline constexpr const char* kExportedCaption = "成功导出!";

extern HINSTANCE g_moduleInstance;
extern HWND g_mainWindow;
// The font the user chose; only its face name and height reach the names.
extern LOGFONTW g_fontRecord;
// Made from g_fontRecord without smoothing, so that every stroke pixel is pure black.
extern HFONT g_fontObject;
extern GdiGlyphSurface g_glyphSurface;

// Reports an export run's progress on the main dialog's bar and shows its messages.
class DialogHost final : public ExportHost {
 public:
  void SetProgressRange(int maximum) override;
  // Moves the bar only when its drawn fill changes, and always at the last code: under Wine a
  // repaint per code made a full export take ten times as long.
  void SetProgressPosition(int position) override;
  void ShowMessage(std::string_view text, std::string_view caption) override;
  void Trace(std::string_view line) override;

 private:
  int maximum_ = 0;
  int barWidth_ = 0;
  int shownFill_ = -1;
};

// The main dialog's name field, read and written in GBK.
class DialogNameField final : public NameField {
 public:
  explicit DialogNameField(HWND dialog) : dialog_(dialog) {}
  std::string Text() override;
  void SetText(std::string_view gbkText) override;

 private:
  HWND dialog_;
};

// Starts and ends what the engine may use: the surface and the host.
bool AttachSurface(HWND mainWindow);
void DetachSurface();
// Makes the font object anew from g_fontRecord, letting the previous one go.
void ReplaceFontObject();
// Selects the font object into the surface, if there is one.
void SelectFontObject();
// Forms the font name and output path from the name field and the chosen height.
bool PrepareNames();
void ShowExported();

}  // namespace gw::win

// Room windows/: the Windows parts both Windows programs share (GDI surface, file replacement,
// GBK text); may use the engine and Win32, never the DLL or the command.
// The Windows drawing surface: an off-screen DIB that no window, screen edge or client size clips.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "glyph_surface.h"

namespace gw::win {

class GdiGlyphSurface final : public GlyphSurface {
 public:
  GdiGlyphSurface() = default;
  GdiGlyphSurface(const GdiGlyphSurface&) = delete;
  GdiGlyphSurface& operator=(const GdiGlyphSurface&) = delete;
  ~GdiGlyphSurface() override { Destroy(); }

  bool Create();
  void Destroy();
  bool IsCreated() const { return dc_ != nullptr; }

  // Later texts use this font until another is selected; the caller keeps ownership.
  void SelectFont(HFONT font);
  // Call before deleting a font: if it is selected, the surface's default font takes its place.
  void ReleaseFont(HFONT font);
  HFONT SelectedFont() const { return selectedFont_; }

  void DrawText(std::string_view gbkText) override;
  TextExtent MeasureText(std::string_view gbkText) override;
  bool IsInk(int x, int y) override;
  void ReadRow(int y, int width, std::uint8_t* ink) override;

 private:
  bool EnsureSize(int width, int height);
  // The text's extent in the selected font; not measured without a DC or when GDI fails.
  TextExtent Measure(const std::wstring& text) const;

  HDC dc_ = nullptr;
  HGDIOBJ defaultBitmap_ = nullptr;
  HGDIOBJ defaultFont_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HFONT selectedFont_ = nullptr;
  // The text last drawn and its extent: the engine measures each code right after drawing it.
  std::string drawnText_;
  TextExtent drawnExtent_;
  const std::uint32_t* bits_ = nullptr;  // top-down rows of width_ pixels, 0x00RRGGBB
  int width_ = 0;
  int height_ = 0;
};

}  // namespace gw::win

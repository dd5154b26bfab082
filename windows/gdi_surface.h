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

  // The dialogs draw the GBK text as GDI lays it out, font linking included.
  void DrawText(std::string_view gbkText) override;
  TextExtent MeasureText(std::string_view gbkText) override;
  // One glyph of the selected font by its index, never from a linked or fallback font: what the
  // font itself has is all that is drawn and measured (index 0 is its missing-glyph shape).
  void DrawGlyph(WORD glyph);
  TextExtent MeasureGlyph(WORD glyph);
  bool IsInk(int x, int y) override;
  void ReadRow(int y, int width, std::uint8_t* ink) override;

 private:
  bool EnsureSize(int width, int height);
  // The text's extent in the selected font; not measured without a DC or when GDI fails.
  TextExtent Measure(const std::wstring& text) const;
  TextExtent MeasureIndex(WORD glyph) const;
  // Clears the cell of the extent and makes the bitmap hold it; false when there is nothing to
  // draw.
  bool PrepareCell(const TextExtent& extent);

  HDC dc_ = nullptr;
  HGDIOBJ defaultBitmap_ = nullptr;
  HGDIOBJ defaultFont_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HFONT selectedFont_ = nullptr;
  // The text last drawn and its extent: the engine measures each code right after drawing it.
  std::string drawnText_;
  TextExtent drawnExtent_;
  // The same for the glyph last drawn by index (-1: none).
  int drawnGlyph_ = -1;
  TextExtent drawnGlyphExtent_;
  const std::uint32_t* bits_ = nullptr;  // top-down rows of width_ pixels, 0x00RRGGBB
  int width_ = 0;
  int height_ = 0;
};

}  // namespace gw::win

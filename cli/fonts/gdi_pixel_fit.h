// Pixel-fit glyphs of a GDI font: each glyph drawn in gray by GetGlyphOutline at the fine size the
// pixel fitting measures strokes at, placed on the cell by pen origin and baseline as the FreeType
// surface places it, and fitted by the engine's pixel fitting.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code_space.h"

namespace gw::cli {

class GdiPixelFit {
 public:
  // Null when GDI cannot create the font at the fine size. The font is the member's LOGFONT; its
  // height is replaced by the fine em.
  static std::unique_ptr<GdiPixelFit> Open(const LOGFONTW& cellFont, int pixelsPerEm);
  ~GdiPixelFit();
  GdiPixelFit(const GdiPixelFit&) = delete;
  GdiPixelFit& operator=(const GdiPixelFit&) = delete;

  // False for a code the font draws from its bitmap strike at this size: those are used as they
  // are, as in every mode.
  bool Fits(std::string_view gbkText);
  // The advance of the code's unhinted outline in whole pixels, the width of its cell.
  int Advance(std::string_view gbkText);
  // Draws the code in a cell of its advance by cellRows, the baseline `ascent` rows down.
  void Draw(std::string_view gbkText, int ascent, int cellRows);
  bool IsInk(int x, int y) const;
  // The head table of the face GDI selected at the fine size, to tell it from another face.
  const std::string& Head() const;
  void ReadRow(int y, int width, std::uint8_t* ink) const;

 private:
  GdiPixelFit() = default;
  // The glyph GDI maps the code to, as the member's HasGlyph does; 0 (the missing-glyph shape)
  // when the font has none.
  unsigned GlyphOf(std::string_view gbkText);
  // The glyph's gray map at the fine size, with its black box: false when GDI draws nothing.
  bool GrayGlyph(unsigned glyph, GLYPHMETRICS* metrics, std::vector<std::uint8_t>* gray);

  // The font at the fine em, which draws the gray maps, and at the em in font units, whose glyph
  // metrics are the design advances.
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;
  HFONT designFont_ = nullptr;
  HDC designDc_ = nullptr;
  HGDIOBJ previousDesignFont_ = nullptr;
  int pixelsPerEm_ = 0;
  int scale_ = 0;
  int unitsPerEm_ = 0;
  // GGO_UNHINTED for gray maps and for metrics, or 0 where this GDI refuses it.
  UINT unhintedGray_ = GGO_UNHINTED;
  UINT unhintedMetrics_ = GGO_UNHINTED;
  std::string head_;
  std::string strikes_;  // the bitmap strikes' locations (CBLC or EBLC)
  // Per code: its glyph index, its advance and whether it is fitted, or -1 before they were first
  // looked up.
  std::vector<int> glyphs_ = std::vector<int>(0x10000, -1);
  std::vector<int> advances_ = std::vector<int>(0x10000, -1);
  std::vector<signed char> fits_ = std::vector<signed char>(0x10000, -1);
  // The cell last drawn, one byte per pixel.
  int cellWidth_ = 0;
  int cellRows_ = 0;
  std::vector<std::uint8_t> cell_;
};

}  // namespace gw::cli

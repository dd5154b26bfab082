// The drawing surface the export engine renders codes on; each platform brings its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

struct TextExtent {
  int width = 0;
  int height = 0;
  bool measured = true;  // false when the platform could not measure the text at all
  // How far the pen moves past the text when the font says so apart from its width (a glyph
  // finished by hand with tighter spacing); -1: as far as it is wide.
  int advance = -1;

  int Advance() const { return advance < 0 ? width : advance; }
};

// A code's text is its GBK bytes: one byte, or a lead byte and a trail byte.
class GlyphSurface {
 public:
  virtual ~GlyphSurface() = default;
  // Draws the text with its cell's top-left corner at (0,0), repainting the whole cell.
  virtual void DrawText(std::string_view gbkText) = 0;
  // The text's extent in whole pixels, as the font would lay it out.
  virtual TextExtent MeasureText(std::string_view gbkText) = 0;
  // True where the last drawn text left pure black ink.
  virtual bool IsInk(int x, int y) = 0;
  // Fills ink[0..width) for row y with 1 (ink) or 0; surfaces override it when a row read is
  // cheaper.
  virtual void ReadRow(int y, int width, std::uint8_t* ink) {
    for (int x = 0; x < width; ++x) ink[x] = IsInk(x, y) ? 1 : 0;
  }
  // A comment line to stand before the code's glyph record, or empty for none: a front end marks
  // a glyph that is no glyph of its font (a missing-glyph shape), so that a reader can tell.
  virtual std::string RecordRemark(std::string_view /*gbkText*/) { return {}; }
};

}  // namespace gw

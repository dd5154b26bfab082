// Writes TrueType fonts byte by byte (outline glyphs of straight contours, or bitmap strikes only)
// whose every pixel the tests know, and which the fuzzers start from; no font file is copied in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw::test {

using Bytes = std::string;

// Big-endian writers for sfnt tables, little-endian ones for formats such as PCF.
void Be16(Bytes& out, unsigned value);
void Be32(Bytes& out, std::uint32_t value);
void Le16(Bytes& out, unsigned value);
void Le32(Bytes& out, std::uint32_t value);
void PadTo4(Bytes& out);

// ---- Outline fonts ------------------------------------------------------------------------------

struct Point {
  int x, y;
};

// A glyph of on-curve points only, in font units.
struct Outline {
  unsigned codePoint;  // 0 for .notdef, which must come first
  int advance;
  std::vector<std::vector<Point>> contours;
};

// The contour of a filled rectangle, clockwise (y up) as TrueType wants ink.
std::vector<Point> Box(int x0, int y0, int x1, int y1);

// The font-wide values of an outline font; the defaults are those of the fuzzers' seed font.
struct OutlineFontInfo {
  std::string family = "Glyphwright Seed";
  int unitsPerEm = 1000;
  int hheaAscender = 800;
  int hheaDescender = -200;
  int typoAscender = 800;
  int typoDescender = -200;
  int winAscent = 850;  // the cell Windows (and the surface) measures: usWinAscent + usWinDescent
  int winDescent = 250;
  int averageWidth = 700;
  // hmtx's left side bearings. FreeType moves a glyph so that its leftmost point lies that far
  // right of the origin: with 0 every glyph's ink starts at the origin, with each glyph's leftmost
  // x the points stand where the outline says.
  bool bearingsFromOutlines = false;
};

// The font; its table offsets count from the start of the file, which lies baseOffset bytes before
// the font when it sits inside a collection. Glyphs carry no hinting instructions.
Bytes TrueTypeFont(const std::vector<Outline>& glyphs, const OutlineFontInfo& info,
                   std::uint32_t baseOffset = 0);
// A collection holding that one font.
Bytes TrueTypeCollection(const std::vector<Outline>& glyphs, const OutlineFontInfo& info);

// ---- Bitmap-only fonts (EBLC/EBDT strikes, no outlines) -----------------------------------------

// A glyph's image in one strike: rows of 'X' (ink) and '_' from its top, all of one width (at most
// 255; no rows for a blank glyph). Its left column lies bearingX right of the origin, its top row
// bearingY above the baseline.
struct StrikeGlyph {
  std::vector<std::string> rows;
  int bearingX = 0;
  int bearingY = 0;
  int advance = 0;
};

// One size of the font: its pixels per em and its cell, ascender pixels above the baseline and
// -descender below it.
struct Strike {
  int ppem;
  int ascender;
  int descender;
  std::vector<StrikeGlyph> glyphs;  // one per glyph of the font, in glyph order
};

struct BitmapFontInfo {
  std::string family;
  std::vector<unsigned> codePoints;  // one per glyph; glyph 0 is .notdef (code point 0)
  std::vector<Strike> strikes;
};

Bytes BitmapOnlyFont(const BitmapFontInfo& font);

}  // namespace gw::test

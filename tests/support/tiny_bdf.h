// A tiny BDF font whose glyphs are known pixel by pixel, written by the tests themselves.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gw::test {

inline constexpr int kTinyAscent = 6;
inline constexpr int kTinyCellHeight = 8;  // ascent 6 + descent 2

struct TinyGlyph {
  int width;                      // the advance
  std::vector<std::string> rows;  // the whole cell, kTinyCellHeight rows of width characters
};

// The command reads BDF fonts itself and keeps the ink right of a glyph's advance: its '!' is a
// cell this wide (its box, less the 2 columns left of the origin), all ink, advancing 4.
inline constexpr int kTinyExclamReadWidth = 8;

// Writes the font into a new file in the temporary folder and returns its path; with another
// ascent and descent, its glyphs stand on the baseline of a cell of that size.
std::string WriteTinyBdf(int ascent = kTinyAscent, int descent = kTinyCellHeight - kTinyAscent);
// The cells the font must draw, by code (0x00XX or 0xLLTT), and the missing-glyph cell.
const std::map<unsigned, TinyGlyph>& TinyGlyphs();
const TinyGlyph& TinyMissingGlyph();

}  // namespace gw::test

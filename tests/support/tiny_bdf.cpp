// Glyphs: 'A' and 啊 as in the engine's smallest example, 'g' below the baseline, '!' inked far
// beyond its cell (only the cell may show), and a box as the default (missing) glyph.
#include "tiny_bdf.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace gw::test {

namespace {

// Pairs a small BDF font with the cells expected from it, drawn by hand, so a change to a glyph
// here needs the same change in the tables below. BBX gives width, height, left offset and bottom
// offset from the baseline: 'g' with 3 3 1 -2 and ascent 6 fills rows 5 to 7 from column 1.
const char* const kBdf = R"(STARTFONT 2.1
FONT -gw-Tiny-Medium-R-Normal--8-80-75-75-P-60-ISO10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 11 8 0 -2
STARTPROPERTIES 5
FAMILY_NAME "Tiny"
FONT_ASCENT 6
FONT_DESCENT 2
DEFAULT_CHAR 1
SPACING "P"
ENDPROPERTIES
CHARS 6
STARTCHAR box
ENCODING 1
SWIDTH 750 0
DWIDTH 6 0
BBX 4 4 1 0
BITMAP
F0
90
90
F0
ENDCHAR
STARTCHAR exclam
ENCODING 33
SWIDTH 500 0
DWIDTH 4 0
BBX 10 10 -2 -3
BITMAP
FFC0
FFC0
FFC0
FFC0
FFC0
FFC0
FFC0
FFC0
FFC0
FFC0
ENDCHAR
STARTCHAR A
ENCODING 65
SWIDTH 625 0
DWIDTH 5 0
BBX 5 3 0 3
BITMAP
20
50
F8
ENDCHAR
STARTCHAR g
ENCODING 103
SWIDTH 625 0
DWIDTH 5 0
BBX 3 3 1 -2
BITMAP
E0
20
E0
ENDCHAR
STARTCHAR space
ENCODING 32
SWIDTH 375 0
DWIDTH 3 0
BBX 1 1 0 0
BITMAP
00
ENDCHAR
STARTCHAR uni554A
ENCODING 21834
SWIDTH 1375 0
DWIDTH 11 0
BBX 11 3 0 3
BITMAP
FFE0
0400
0020
ENDCHAR
ENDFONT
)";

std::vector<std::string> Blank(int width) {
  return std::vector<std::string>(kTinyCellHeight, std::string(width, '_'));
}

}  // namespace

std::string WriteTinyBdf(int ascent, int descent) {
  // The process id keeps parallel test processes apart; a second call in one process overwrites
  // the first file.
  const auto path =
      std::filesystem::temp_directory_path() / ("gw-tiny-" + std::to_string(getpid()) + ".bdf");
  std::string text = kBdf;
  const std::string cell = "FONT_ASCENT 6\nFONT_DESCENT 2\n";
  // The two lines must stand in kBdf exactly as in cell: otherwise find gives npos and replace
  // throws.
  text.replace(
      text.find(cell), cell.size(),
      "FONT_ASCENT " + std::to_string(ascent) + "\nFONT_DESCENT " + std::to_string(descent) + "\n");
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// The rows hold for ascent 6 and descent 2 only. Keys are GB2312 codes, so 0xB0A1 stands for the
// glyph that the font encodes as 21834 (U+554A).
const std::map<unsigned, TinyGlyph>& TinyGlyphs() {
  static const std::map<unsigned, TinyGlyph> glyphs = [] {
    std::map<unsigned, TinyGlyph> g;
    g[0x20] = {3, Blank(3)};
    // The box spans columns -2 to 7 and rows -1 to 8, so clipping leaves the whole 4-wide cell
    // inked.
    g[0x21] = {4, std::vector<std::string>(kTinyCellHeight, "XXXX")};
    TinyGlyph a{5, Blank(5)};
    a.rows[0] = "__X__";
    a.rows[1] = "_X_X_";
    a.rows[2] = "XXXXX";
    g[0x41] = a;
    TinyGlyph gee{5, Blank(5)};
    gee.rows[5] = "_XXX_";
    gee.rows[6] = "___X_";
    gee.rows[7] = "_XXX_";
    g[0x67] = gee;
    TinyGlyph ah{11, Blank(11)};
    ah.rows[0] = "XXXXXXXXXXX";
    ah.rows[1] = "_____X_____";
    ah.rows[2] = "__________X";
    g[0xB0A1] = ah;
    return g;
  }();
  return glyphs;
}

const TinyGlyph& TinyMissingGlyph() {
  static const TinyGlyph box = [] {
    TinyGlyph b{6, Blank(6)};
    b.rows[2] = "_XXXX_";
    b.rows[3] = "_X__X_";
    b.rows[4] = "_X__X_";
    b.rows[5] = "_XXXX_";
    return b;
  }();
  return box;
}

}  // namespace gw::test

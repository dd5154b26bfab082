// A BDF font read strictly, as a person or a bitmap editor leaves it: every glyph's box, advance
// and rows exactly as written, or the line at fault.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gw::cli {

struct BdfGlyph {
  int advance = 0;  // DWIDTH: how far the pen moves
  int width = 0;    // BBX: the box of its rows
  int height = 0;
  int left = 0;                    // from the origin to the box's left column
  int bottom = 0;                  // from the baseline up to the box's bottom row
  std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes, top row first, bit 7 leftmost

  // Ink at column x and row y of the box (y = 0 is its top row).
  bool Ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return (bits[static_cast<std::size_t>(y) * ((width + 7) / 8) + x / 8] & (0x80u >> (x % 8))) !=
           0;
  }
};

class BdfFont {
 public:
  // Reads the file: STARTFONT, FONTBOUNDINGBOX, the properties, CHARS, then STARTCHAR, ENCODING,
  // DWIDTH, BBX, BITMAP and ENDCHAR for each glyph, and ENDFONT. False with "FILE:LINE: ..." naming
  // and quoting the line at fault: a number that doesn't parse, a row with a character that isn't
  // hex, an odd number of digits or fewer than the box's width needs, ink beyond the box, fewer
  // rows than its height, a missing ENDCHAR, a glyph count other than CHARS says.
  bool Read(const std::string& utf8Path, std::string* error);

  // Rows above and below the baseline: FONT_ASCENT and FONT_DESCENT, or where they are missing,
  // the extent of the glyphs' boxes.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  // PIXEL_SIZE, or SIZE's points at its vertical resolution, or the cell's height.
  int pixelSize() const { return pixelSize_; }
  const std::string& familyName() const { return familyName_; }
  const std::string& copyright() const { return copyright_; }
  // FOUNDRY: "Glyphwright" for the BDF copy of an export.
  const std::string& foundry() const { return foundry_; }

  // The glyph of a Unicode character (ENCODING n), or null.
  const BdfGlyph* OfCharacter(char32_t character) const;
  // The glyph kept under a code of its own (ENCODING -1 n, as the command writes a code that has
  // no Unicode character), or null.
  const BdfGlyph* OfOwnCode(unsigned code) const;
  // The glyph DEFAULT_CHAR names, which stands in for characters the font lacks; null if none.
  const BdfGlyph* DefaultGlyph() const;
  // Every character the font has a glyph of, and every code kept under its own, ascending.
  std::vector<char32_t> Characters() const;
  std::vector<unsigned> OwnCodes() const;

 private:
  friend class BdfReader;
  int ascent_ = 0, descent_ = 0, pixelSize_ = 0;
  std::string familyName_, copyright_, foundry_;
  std::map<char32_t, BdfGlyph> characters_;
  std::map<unsigned, BdfGlyph> ownCodes_;
  long defaultCharacter_ = -1;
};

}  // namespace gw::cli

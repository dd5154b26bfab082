// A generated font file read back into what the target's driver walks: the descriptor, the range
// chain, the character table and the bitmap arrays, so that a preview shows the file, not the font.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gw::cli {

// One character-table entry as the driver reads it.
struct DriverGlyph {
  unsigned xSize = 0;
  unsigned xDist = 0;
  unsigned bytesPerLine = 0;
  const std::uint8_t* bits = nullptr;  // row y starts bytesPerLine * y bytes in; null if unread

  // The driver draws xSize pixels of each row, leftmost in bit 7, rows bytesPerLine apart.
  bool Ink(unsigned x, unsigned y) const {
    return (bits[y * bytesPerLine + x / 8] & (0x80u >> (x % 8))) != 0;
  }
};

// The family a font name was formed from: the name less its size (SimSun_16 was SimSun).
std::string FamilyOfFontName(const std::string& fontName);

class FileLines;

class GeneratedFont {
 public:
  GeneratedFont() = default;
  GeneratedFont(const GeneratedFont&) = delete;
  GeneratedFont& operator=(const GeneratedFont&) = delete;

  // Reads the file and follows the descriptor GUI_FontHZ_<fontName> (with an empty name: the
  // file's one descriptor) through its range chain. False, with "FILE:LINE: ..." naming the line
  // at fault, when the file is not one the driver could walk (a record cut short, a link to
  // nothing, a chain that loops, an entry whose rows run past its array) or does not say exactly
  // what the driver draws: ink beyond a glyph's width, rows too short for it, a glyph with fewer
  // rows than the font's height or a row of the wrong length. Every entry the chain reaches is
  // checked, so Find's glyphs can be drawn whole.
  bool Read(const std::string& utf8Path, const std::string& fontName, std::string* error);
  // The same, from the file's text; `shownAs` names it in messages.
  bool ReadText(const std::string& text, const std::string& shownAs, const std::string& fontName,
                std::string* error);

  // The font type the descriptor must name (GUI_FONTTYPE_PROP_SJIS unless told another), for a
  // file written for a driver of the user's own type.
  void AcceptFontType(std::string typeName) { fontType_ = std::move(typeName); }

  // The font name of the descriptor read: GUI_FontHZ_<name>.
  std::string fontName() const;
  unsigned ySize() const { return ySize_; }
  unsigned yDist() const { return yDist_; }
  unsigned xMag() const { return xMag_; }
  unsigned yMag() const { return yMag_; }
  // The line the descriptor read starts on.
  int descriptorLine() const { return descriptorLine_; }

  // The entry of the first range in the chain with First <= code <= Last, or null when none holds
  // the code. Codes are single bytes, or lead * 256 + trail.
  const DriverGlyph* Find(unsigned code) const;
  // Every code the chain reaches, in no order.
  std::vector<unsigned> Codes() const;
  // True for a code whose array the file marks as a missing-glyph shape: the driver draws it, but
  // it is no glyph of the font.
  bool IsMarkedMissing(unsigned code) const;

 private:
  bool ReadFile(std::istream& in, const FileLines& lines, const std::string& fontName,
                std::string* error);

  std::string fontType_ = "GUI_FONTTYPE_PROP_SJIS";
  std::string descriptorName_;
  unsigned ySize_ = 0, yDist_ = 0, xMag_ = 1, yMag_ = 1;
  int descriptorLine_ = 0;
  std::map<std::string, std::vector<std::uint8_t>> arrays_;  // the glyphs point into these
  std::unordered_map<unsigned, DriverGlyph> glyphs_;
  std::unordered_set<unsigned> marked_;
};

}  // namespace gw::cli

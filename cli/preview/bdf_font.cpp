// Reads a BDF file line by line; each record's keywords, numbers and rows are checked where they
// stand, so that a typo is reported on its line instead of drawing as blank pixels.
#include "bdf_font.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "file_read.h"
#include "generated_records.h"

namespace gw::cli {

namespace {

// Far beyond any glyph the target holds (255 pixels), small enough that no count overflows.
constexpr long kMaxExtent = 4096;
// The target keeps a glyph's width and advance, and the cell's height, in a byte each.
constexpr long kMaxTargetPixels = 255;
// The last Unicode code point, the upper limit for ENCODING and DEFAULT_CHAR.
constexpr char32_t kLastCharacter = 0x10FFFF;

// strchr also finds the string's terminating zero, hence the separate test for a zero character.
bool IsHexDigit(char c) { return std::strchr("0123456789abcdefABCDEF", c) != nullptr && c != 0; }

// Needs a character that IsHexDigit accepted. Setting bit 0x20 turns a capital into its small
// letter, so both 'C' and 'c' give 12.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::string CharacterName(char32_t character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

}  // namespace

// Parses in one pass over shared state: NextLine loads line_, words_ and number_, and the other
// methods look at that current line. Each parsing step returns false once an error is written, and
// its caller passes that straight up. A reader serves one ReadAll, as its counts and line maps are
// not reset.
class BdfReader {
 public:
  BdfReader(std::istream& in, BdfFont* font) : in_(in), font_(*font) {}

  bool ReadAll(std::string* error) {
    error_ = error;
    if (!NextLine() || Keyword() != "STARTFONT")
      return Fail("the file does not start with STARTFONT",
                  "a BDF font's first line is STARTFONT 2.1");
    if (!ReadHeader() || !ReadGlyphs()) return false;
    // glyphCount_ counts each STARTCHAR record that was read, including those Keep drops because
    // no code reaches them.
    if (glyphCount_ != chars_) {
      // Fail quotes the current line, which is ENDFONT by now, so the saved CHARS line is put back
      // for the message to point at.
      number_ = charsLine_;
      line_ = charsText_;
      return Fail("CHARS says " + std::to_string(chars_) + " glyphs, but the file holds " +
                      std::to_string(glyphCount_),
                  "CHARS must count the STARTCHAR records");
    }
    // Comes last because a missing ascent or descent is worked out from the boxes of all glyphs
    // kept.
    return PlaceCell();
  }

 private:
  // The next line that isn't blank; false at the end of the file.
  bool NextLine() {
    while (std::getline(in_, line_)) {
      ++number_;
      // getline leaves the carriage return of a CRLF file on the line; it would otherwise show up
      // in quoted lines and unquoted property values.
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      std::istringstream split(line_);
      words_.clear();
      for (std::string word; split >> word;) words_.push_back(word);
      if (!words_.empty()) return true;
    }
    // At the end of the file the empty line_ makes Fail say that the file ends here, and Keyword
    // gives an empty string. The number moves one past the last line read.
    line_.clear();
    words_.clear();
    ++number_;
    return false;
  }

  std::string Keyword() const { return words_.empty() ? std::string() : words_[0]; }
  // A line that ends a glyph's rows rather than being one of them.
  bool IsKeyword() const {
    const std::string keyword = Keyword();
    return keyword == "ENDCHAR" || keyword == "STARTCHAR" || keyword == "ENDFONT";
  }

  // Reports at number_ and quotes line_, so a caller that blames an earlier line must set both
  // first. The result is false in every case, which lets callers write return Fail(...).
  bool Fail(const std::string& problem, const std::string& expected) {
    *error_ = AtLine(number_) + problem +
              (line_.empty() ? std::string(" (the file ends here)") : ": " + QuotedLine(line_)) +
              "; " + expected;
    return false;
  }

  // Word `index` as a whole number from min to max.
  bool Number(std::size_t index, long min, long max, long* value, const char* what,
              const std::string& why = "a number beyond it can't be a font's") {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    if (index >= words_.size())
      return Fail(std::string(what) + " is missing",
                  std::string(what) + " is a number from " + range);
    const char* text = words_[index].c_str();
    char* end = nullptr;
    // strtol sets errno when a number overflows but doesn't clear it on success, so an old error
    // would make a good number fail.
    errno = 0;
    *value = std::strtol(text, &end, 10);
    // The whole word must be used up: "12x" stops at the x and is refused rather than read as 12.
    if (errno != 0 || end == text || *end != '\0') {
      return Fail(std::string(what) + " '" + words_[index] + "' is not a number",
                  "write a number from " + range + " in decimal digits");
    }
    if (*value < min || *value > max)
      return Fail(std::string(what) + " " + words_[index] + " is not within " + range, why);
    return true;
  }

  // A property's value: a quoted string ("" stands for a quote inside), or the rest of the line.
  std::string StringValue() const {
    // Starts from the raw line and not from words_, so that runs of blanks inside a value survive.
    // A keyword with nothing after it gives an empty string.
    const std::size_t start =
        line_.find_first_not_of(" \t", line_.find(words_[0]) + words_[0].size());
    if (start == std::string::npos) return {};
    if (line_[start] != '"') return line_.substr(start);
    std::string value;
    for (std::size_t i = start + 1; i < line_.size(); ++i) {
      // A quote ends the value unless another one follows it. For "a""b" the loop adds a, then one
      // quote while skipping its twin, then b. Without a closing quote the value runs to the end
      // of the line.
      if (line_[i] == '"' && (i + 1 == line_.size() || line_[i + 1] != '"')) break;
      value += line_[i];
      if (line_[i] == '"') ++i;
    }
    return value;
  }

  // Reads up to and including the CHARS line, leaving the glyphs to ReadGlyphs. Keywords without a
  // branch here, such as FONT and FONTBOUNDINGBOX, are passed over.
  bool ReadHeader() {
    for (;;) {
      if (!NextLine()) return Fail("the file ends before CHARS", "the glyphs follow CHARS n");
      const std::string keyword = Keyword();
      long value = 0;
      if (keyword == "SIZE") {
        long resolution = 0;
        if (!Number(1, 1, kMaxExtent, &value, "SIZE's point size") ||
            !Number(3, 1, 100000, &resolution, "SIZE's vertical resolution"))
          return false;
        // Points are 1/72 inch, and adding 36 rounds to the nearest pixel: 16 points at 75 dpi
        // give (1200 + 36) / 72 = 17. The limits on both numbers keep the product within 32 bits.
        sizePixels_ = (value * resolution + 36) / 72;
      } else if (keyword == "STARTPROPERTIES") {
        if (!ReadProperties()) return false;
      } else if (keyword == "CHARS") {
        if (!Number(1, 0, 1 << 21, &value, "CHARS")) return false;
        chars_ = value;
        // The line is kept because a wrong count, or a cell out of range without ascent and
        // descent properties, is noticed only after the glyphs are read.
        charsLine_ = number_;
        charsText_ = line_;
        return true;
      } else if (keyword == "STARTCHAR" || keyword == "ENDFONT") {
        return Fail(keyword + " before CHARS", "CHARS n comes before the glyphs");
      }
    }
  }

  // Properties without a branch are passed over. The keywords that belong after the block are
  // refused, so a lost ENDPROPERTIES is reported where it is noticed and doesn't swallow the
  // glyphs.
  bool ReadProperties() {
    for (;;) {
      if (!NextLine())
        return Fail("the file ends before ENDPROPERTIES", "the properties end with ENDPROPERTIES");
      const std::string name = Keyword();
      long value = 0;
      if (name == "ENDPROPERTIES") return true;
      if (name == "FAMILY_NAME") {
        font_.familyName_ = StringValue();
      } else if (name == "COPYRIGHT") {
        font_.copyright_ = StringValue();
      } else if (name == "FOUNDRY") {
        font_.foundry_ = StringValue();
      } else if (name == "FONT_ASCENT" || name == "FONT_DESCENT") {
        if (!Number(1, 0, kMaxExtent, &value, name.c_str())) return false;
        (name == "FONT_ASCENT" ? ascent_ : descent_) = static_cast<int>(value);
        // Remembers the later of the two properties, the line PlaceCell quotes when their sum
        // doesn't fit.
        cellLine_ = number_;
        cellText_ = line_;
      } else if (name == "PIXEL_SIZE") {
        if (!Number(1, 0, kMaxExtent, &value, "PIXEL_SIZE")) return false;
        pixelSize_ = static_cast<int>(value);
      } else if (name == "DEFAULT_CHAR") {
        // -1 is allowed and means no default character; DefaultGlyph then returns null.
        if (!Number(1, -1, kLastCharacter, &value, "DEFAULT_CHAR")) return false;
        font_.defaultCharacter_ = value;
      } else if (name == "CHARSET_REGISTRY" || name == "CHARSET_ENCODING") {
        if (!CheckCharset(name)) return false;
      } else if (name == "STARTCHAR" || name == "CHARS" || name == "ENDFONT") {
        return Fail(name + " before ENDPROPERTIES", "the properties end with ENDPROPERTIES");
      }
    }
  }

  // Glyphs are looked up by Unicode character: ISO10646 fonts, and ISO8859-1, whose codes are
  // Unicode's first 256.
  bool CheckCharset(const std::string& name) {
    std::string value = StringValue();
    // Upper case makes the comparison ignore case. The cast to unsigned char is needed because
    // toupper is undefined for negative values, which UTF-8 bytes can be in a plain char.
    for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "CHARSET_REGISTRY") {
      // Kept for the CHARSET_ENCODING line: an ISO8859 registry passes here, and a later encoding
      // other than 1 is then refused.
      registry_ = value;
      if (value == "ISO10646" || value == "ISO8859") return true;
    } else if (registry_ != "ISO8859" || value == "1") {
      return true;
    }
    return Fail("glyphs in another encoding than Unicode",
                "the glyphs are found by Unicode character: CHARSET_REGISTRY \"ISO10646\" (or "
                "ISO8859 with CHARSET_ENCODING \"1\")");
  }

  // Between glyphs just COMMENT, STARTCHAR and ENDFONT may stand. Reading stops at ENDFONT, so
  // whatever follows it is not looked at.
  bool ReadGlyphs() {
    for (;;) {
      if (!NextLine()) return Fail("the file ends before ENDFONT", "a BDF font ends with ENDFONT");
      const std::string keyword = Keyword();
      if (keyword == "ENDFONT") return true;
      if (keyword == "COMMENT") continue;
      if (keyword != "STARTCHAR")
        return Fail("'" + keyword + "' where a glyph should start",
                    "each glyph starts with STARTCHAR");
      if (!ReadGlyph()) return false;
      ++glyphCount_;
    }
  }

  // Collects the fields in whatever order they come until BITMAP, then checks that none is
  // missing, reads the rows and hands the glyph to Keep. Other keywords, such as SWIDTH, are
  // passed over.
  bool ReadGlyph() {
    // The STARTCHAR line, which Keep names when two glyphs claim the same character.
    const int start = number_;
    // An optional, since -1 is a valid ENCODING and so can't stand for a missing one.
    std::optional<long> encoding;
    long ownCode = -1;
    BdfGlyph glyph;
    bool hasWidth = false, hasBox = false;
    for (;;) {
      if (!NextLine()) return Fail("the file ends inside a glyph", "each glyph ends with ENDCHAR");
      const std::string keyword = Keyword();
      long value = 0;
      if (keyword == "ENCODING") {
        if (!Number(1, -1, kLastCharacter, &value, "ENCODING")) return false;
        encoding = value;
        // In "ENCODING -1 n" the n is the glyph's own code. A bare -1 leaves ownCode at -1, and
        // Keep then drops the glyph after its rows have been checked.
        if (value == -1 && words_.size() > 2 &&
            !Number(2, 0, 0xFFFF, &ownCode, "ENCODING's own code"))
          return false;
      } else if (keyword == "DWIDTH") {
        if (!Number(1, 0, kMaxTargetPixels, &value, "DWIDTH",
                    "the target keeps a glyph's advance in a byte"))
          return false;
        glyph.advance = static_cast<int>(value);
        hasWidth = true;
      } else if (keyword == "BBX") {
        long w = 0, h = 0, x = 0, y = 0;
        if (!Number(1, 0, kMaxExtent, &w, "BBX's width") ||
            !Number(2, 0, kMaxExtent, &h, "BBX's height") ||
            !Number(3, -kMaxExtent, kMaxExtent, &x, "BBX's x offset") ||
            !Number(4, -kMaxExtent, kMaxExtent, &y, "BBX's y offset"))
          return false;
        // The limit applies to the right edge, not to the box alone: a box 250 wide at x offset 6
        // reaches column 256 and is refused, while at offset 5 it fits.
        if (x + w > kMaxTargetPixels) {
          return Fail("a box reaching " + std::to_string(x + w) + " columns right of the origin",
                      "the target keeps a glyph's width in a byte: 255 columns at most");
        }
        glyph.width = static_cast<int>(w);
        glyph.height = static_cast<int>(h);
        glyph.left = static_cast<int>(x);
        glyph.bottom = static_cast<int>(y);
        hasBox = true;
      } else if (keyword == "BITMAP") {
        break;
      } else if (keyword == "STARTCHAR" || keyword == "ENDCHAR" || keyword == "ENDFONT") {
        return Fail(keyword + " before the glyph's BITMAP",
                    "each glyph has ENCODING, DWIDTH, BBX and BITMAP, then its rows and ENDCHAR");
      }
    }
    // Must come before the rows, whose length and number depend on BBX, and before *encoding is
    // dereferenced.
    for (const auto& [has, what] : {std::pair{encoding.has_value(), "ENCODING"},
                                    std::pair{hasWidth, "DWIDTH"}, std::pair{hasBox, "BBX"}}) {
      if (!has)
        return Fail(std::string("BITMAP of a glyph without ") + what,
                    std::string("each glyph has ") + what + " before its BITMAP");
    }
    if (!ReadRows(&glyph) || !Keep(start, *encoding, ownCode, std::move(glyph))) return false;
    return true;
  }

  // Expects BITMAP as the current line and stops on ENDCHAR. The BBX height decides how many lines
  // are rows, so both a lost row and an extra one are noticed.
  bool ReadRows(BdfGlyph* glyph) {
    const int rowBytes = (glyph->width + 7) / 8;
    const std::string expected = "each row is " + std::to_string(rowBytes * 2) +
                                 " hex digits for a BBX width of " + std::to_string(glyph->width);
    // Starts blank because ReadRow just sets bits and never clears them. A width of 10 takes (10 +
    // 7) / 8 = 2 bytes a row.
    glyph->bits.assign(static_cast<std::size_t>(rowBytes) * glyph->height, 0);
    for (int y = 0; y < glyph->height; ++y) {
      // When a row is gone, the line in its place is ENDCHAR or a later keyword. Testing for that
      // first gives a message about missing rows instead of one about bad hex digits.
      if (!NextLine() || IsKeyword()) {
        return Fail("a glyph of " + std::to_string(y) + " rows, fewer than its BBX height of " +
                        std::to_string(glyph->height),
                    "a row was deleted: " + expected);
      }
      if (!ReadRow(*glyph, glyph->bits.data() + static_cast<std::size_t>(y) * rowBytes, expected))
        return false;
    }
    if (NextLine() && Keyword() == "ENDCHAR") return true;
    // words_ is empty at the end of the file, so that case falls through to the message about
    // ENDCHAR.
    if (!words_.empty() && !IsKeyword()) {
      return Fail("more rows than the glyph's BBX height of " + std::to_string(glyph->height),
                  "the BBX height counts the rows");
    }
    return Fail("ENDCHAR missing", "each glyph's rows end with ENDCHAR");
  }

  // Stores one row of hex digits into the zeroed bytes at row. Extra digits are allowed as long as
  // they hold no ink.
  bool ReadRow(const BdfGlyph& glyph, std::uint8_t* row, const std::string& expected) {
    const std::string& digits = words_[0];
    const std::size_t rowDigits = static_cast<std::size_t>((glyph.width + 7) / 8) * 2;
    if (words_.size() != 1) return Fail("a row with a blank in it", expected);
    for (char c : digits) {
      if (!IsHexDigit(c))
        return Fail(std::string("a row with '") + c + "', which isn't a hex digit", expected);
    }
    if (digits.size() % 2 != 0) return Fail("a row of an odd number of hex digits", expected);
    if (digits.size() < rowDigits)
      return Fail(
          "a row of " + std::to_string(digits.size()) + " hex digits, fewer than its width needs",
          expected);
    for (std::size_t i = 0; i < digits.size(); ++i) {
      const int nibble = HexValue(digits[i]);
      for (int bit = 0; bit < 4; ++bit) {
        // Each digit covers four columns, its highest bit leftmost. With a width of 10, the third
        // digit of FFC0 sets columns 8 and 9, counted from 0; in FFE0 it also has column 10, which
        // is reported as column 11. This check also keeps the write below inside the row's bytes.
        const std::size_t x = i * 4 + bit;
        if (!(nibble & (8 >> bit))) continue;
        if (x >= static_cast<std::size_t>(glyph.width)) {
          return Fail("ink beyond the glyph's BBX width: column " + std::to_string(x + 1) +
                          " of a glyph " + std::to_string(glyph.width) + " wide",
                      "only the first " + std::to_string(glyph.width) + " columns may hold ink");
        }
        row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    }
    return true;
  }

  // Files the glyph under its character or its own code. The two have separate maps, so character
  // 0x41 and own code 0x41 can both exist.
  bool Keep(int start, long encoding, long ownCode, BdfGlyph glyph) {
    if (encoding < 0 && ownCode < 0) return true;  // a glyph no code reaches
    const bool own = encoding < 0;
    const unsigned key = static_cast<unsigned>(own ? ownCode : encoding);
    auto& lines = own ? ownLines_ : characterLines_;
    // Writes the message itself instead of calling Fail, because the current line is ENDCHAR by
    // now and the fault lies at the record's start.
    if (const auto earlier = lines.find(key); earlier != lines.end()) {
      *error_ = AtLine(start) + "a second glyph for " +
                (own ? "code " + std::to_string(key) : CharacterName(key)) +
                ", which the glyph at line " + std::to_string(earlier->second) +
                " has already; each character has one glyph";
      return false;
    }
    lines[key] = start;
    // Must run before the glyph is moved into its map. Dropped glyphs have already returned, so
    // they don't enlarge the cell.
    UpdateExtent(glyph);
    if (own)
      font_.ownCodes_[key] = std::move(glyph);
    else
      font_.characters_[key] = std::move(glyph);
    return true;
  }

  void UpdateExtent(const BdfGlyph& glyph) {
    // A box without rows has no extent, so its offset must not stretch the cell.
    if (glyph.height == 0) return;
    // The baseline is row 0: a box 10 high with bottom -2 reaches 8 rows above it and 2 below.
    glyphAscent_ = std::max(glyphAscent_, glyph.bottom + glyph.height);
    glyphDescent_ = std::max(glyphDescent_, -glyph.bottom);
  }

  // FONT_ASCENT and FONT_DESCENT, or the glyphs' extent; the target holds 1 to 255 rows.
  bool PlaceCell() {
    // Each value falls back by itself, so a font that gives just FONT_ASCENT still gets its
    // descent from the boxes.
    font_.ascent_ = ascent_.value_or(std::max(glyphAscent_, 0));
    font_.descent_ = descent_.value_or(std::max(glyphDescent_, 0));
    font_.pixelSize_ = pixelSize_.value_or(sizePixels_.value_or(font_.ascent_ + font_.descent_));
    const int cell = font_.ascent_ + font_.descent_;
    if (cell >= 1 && cell <= kMaxTargetPixels) return true;
    // cellLine_ stays 0 when neither property was given; the cell then came from the glyphs, and
    // the CHARS line is quoted.
    number_ = cellLine_ ? cellLine_ : charsLine_;
    line_ = cellLine_ ? cellText_ : charsText_;
    return Fail("a cell of " + std::to_string(cell) + " rows (ascent " +
                    std::to_string(font_.ascent_) + ", descent " + std::to_string(font_.descent_) +
                    ")",
                "the target holds a cell of 1 to 255 rows: FONT_ASCENT + FONT_DESCENT, or where "
                "they are missing the glyphs' boxes, must come within it");
  }

  std::istream& in_;
  BdfFont& font_;
  std::string* error_ = nullptr;
  std::string line_;
  std::vector<std::string> words_;
  int number_ = 0;
  long chars_ = 0, glyphCount_ = 0;
  int charsLine_ = 0, cellLine_ = 0;  // CHARS, and the last of FONT_ASCENT and FONT_DESCENT
  std::string charsText_, cellText_;
  std::string registry_;
  // Optional, so that a property given as 0 differs from one that is missing and falls back.
  std::optional<int> ascent_, descent_, pixelSize_;
  std::optional<long> sizePixels_;
  int glyphAscent_ = 0, glyphDescent_ = 0;
  // The STARTCHAR line of each glyph kept, by character and by own code, for naming the earlier
  // one of two duplicates.
  std::map<unsigned, int> characterLines_, ownLines_;
};

bool BdfFont::Read(const std::string& utf8Path, std::string* error) {
  *this = BdfFont{};
  // Cleared so that the message can't carry the reason of an earlier, unrelated failure; if
  // opening leaves it 0, the reason is omitted.
  errno = 0;
  std::ifstream in(PathFromUtf8(utf8Path), std::ios::binary);
  if (!in) {
    *error =
        "cannot read '" + utf8Path + "'" + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  std::string detail;
  BdfReader reader(in, this);
  // The reader fills this font as it goes, so a failure can leave it half read. It is emptied
  // again below, and a failed Read leaves neither partial glyphs nor the previous font.
  if (reader.ReadAll(&detail)) return true;
  *this = BdfFont{};
  // "line N: ..." becomes "FILE:N: ...", as compilers write it.
  const std::size_t colon = detail.find(": ");
  *error = utf8Path + ":" + detail.substr(5, colon - 5) + detail.substr(colon);
  return false;
}

// The pointer leads into the map and stays good until the next Read or the end of the font.
const BdfGlyph* BdfFont::OfCharacter(char32_t character) const {
  const auto glyph = characters_.find(character);
  return glyph == characters_.end() ? nullptr : &glyph->second;
}

const BdfGlyph* BdfFont::OfOwnCode(unsigned code) const {
  const auto glyph = ownCodes_.find(code);
  return glyph == ownCodes_.end() ? nullptr : &glyph->second;
}

// The map iterates in key order, which gives the ascending order without a sort.
std::vector<char32_t> BdfFont::Characters() const {
  std::vector<char32_t> characters;
  for (const auto& [character, glyph] : characters_) characters.push_back(character);
  return characters;
}

std::vector<unsigned> BdfFont::OwnCodes() const {
  std::vector<unsigned> codes;
  for (const auto& [code, glyph] : ownCodes_) codes.push_back(code);
  return codes;
}

// Null also when DEFAULT_CHAR names a character the font has no glyph for, so callers must check
// even if the property was given.
const BdfGlyph* BdfFont::DefaultGlyph() const {
  return defaultCharacter_ < 0 ? nullptr : OfCharacter(static_cast<char32_t>(defaultCharacter_));
}

}  // namespace gw::cli

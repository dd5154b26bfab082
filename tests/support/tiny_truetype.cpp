// The sfnt tables of the tiny fonts: only what FreeType needs to open, size and draw them.
#include "tiny_truetype.h"

#include <algorithm>

namespace gw::test {

// Keeps only the low 16 bits, so a larger value is cut without notice: 0x12345 is written as 23
// 45.
void Be16(Bytes& out, unsigned value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}
void Be32(Bytes& out, std::uint32_t value) {
  Be16(out, value >> 16);
  Be16(out, value & 0xFFFF);
}
void Le16(Bytes& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
// Low half first, each half low byte first: 0x01020304 comes out as 04 03 02 01.
void Le32(Bytes& out, std::uint32_t value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}
// Counts from the start of the string, so the result is aligned in the file only if the string
// itself begins at a multiple of 4.
void PadTo4(Bytes& out) {
  while (out.size() % 4) out += '\0';
}

// The order is clockwise only while x0 < x1 and y0 < y1; swapping one pair reverses the contour.
std::vector<Point> Box(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

namespace {

// Signed values go into the 16-bit fields as two's complement.
unsigned S16(int value) { return static_cast<std::uint16_t>(value); }
char S8(int value) { return static_cast<char>(static_cast<std::int8_t>(value)); }

// SfntFile writes the tag as it stands, without a length, so it must be exactly four characters or
// every later directory field shifts.
struct Table {
  const char* tag;
  Bytes data;
};

// The empty flag tells "no points yet" from a real box at the origin; an extent that stays empty
// reads as all zeros.
struct Extent {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool empty = true;

  // The first box replaces the zeros instead of merging with them; otherwise ink from x 100 to 700
  // would report xMin 0.
  void Include(int x0, int y0, int x1, int y1) {
    xMin = empty ? x0 : std::min(xMin, x0);
    yMin = empty ? y0 : std::min(yMin, y0);
    xMax = empty ? x1 : std::max(xMax, x1);
    yMax = empty ? y1 : std::max(yMax, y1);
    empty = false;
  }
};

Extent ExtentOf(const Outline& glyph) {
  Extent e;
  for (const auto& contour : glyph.contours)
    for (const Point& p : contour) e.Include(p.x, p.y, p.x, p.y);
  return e;
}

Extent ExtentOf(const std::vector<Outline>& glyphs) {
  Extent all;
  for (const Outline& glyph : glyphs) {
    const Extent e = ExtentOf(glyph);
    // A blank glyph, such as a space, must not pull the font's box towards the origin.
    if (!e.empty) all.Include(e.xMin, e.yMin, e.xMax, e.yMax);
  }
  return all;
}

// A glyph without contours gives no bytes at all, so its loca offset equals the next one, which is
// how TrueType marks a glyph with nothing to draw.
Bytes GlyphData(const Outline& glyph) {
  Bytes out;
  if (glyph.contours.empty()) return out;
  const Extent e = ExtentOf(glyph);
  Be16(out, glyph.contours.size());
  Be16(out, S16(e.xMin)), Be16(out, S16(e.yMin)), Be16(out, S16(e.xMax)), Be16(out, S16(e.yMax));
  // The table wants the index of each contour's last point, counted through the whole glyph:
  // starting at -1, two contours of 4 points give 3 and 7.
  int last = -1;
  for (const auto& contour : glyph.contours) Be16(out, last += contour.size());
  Be16(out, 0);  // no instructions
  for (const auto& contour : glyph.contours)
    for (std::size_t i = 0; i < contour.size(); ++i) out += '\x01';  // on curve, 16-bit deltas
  // Each coordinate is stored as the step from the point before, across contour borders too, so
  // previous is reset only between the x and the y pass. Box(100, 0, 700, 800) gives x steps 100,
  // 0, 600, 0 and y steps 0, 800, 0, -800.
  int previous = 0;
  for (const auto& contour : glyph.contours)
    for (const Point& p : contour) Be16(out, S16(p.x - previous)), previous = p.x;
  previous = 0;
  for (const auto& contour : glyph.contours)
    for (const Point& p : contour) Be16(out, S16(p.y - previous)), previous = p.y;
  // The short loca stores offsets halved, so each glyph must have an even length: a triangle takes
  // 29 bytes and is padded to 30.
  if (out.size() % 2) out += '\0';
  return out;
}

Bytes HeadTable(int unitsPerEm, const Extent& box) {
  Bytes t;
  Be32(t, 0x00010000), Be32(t, 0x00010000), Be32(t, 0), Be32(t, 0x5F0F3CF5);
  Be16(t, 0x000B), Be16(t, unitsPerEm);
  for (int i = 0; i < 4; ++i) Be32(t, 0);  // created, modified
  Be16(t, S16(box.xMin)), Be16(t, S16(box.yMin)), Be16(t, S16(box.xMax)), Be16(t, S16(box.yMax));
  // The fourth value is the loca format; 0 means 16-bit halved offsets and must change together
  // with the loca that TrueTypeFont writes.
  Be16(t, 0), Be16(t, 8), Be16(t, 2), Be16(t, 0), Be16(t, 0);  // short loca
  return t;
}

Bytes HheaTable(int ascender, int descender, int advanceMax, int xMaxExtent, int numGlyphs) {
  Bytes t;
  Be32(t, 0x00010000), Be16(t, S16(ascender)), Be16(t, S16(descender)), Be16(t, 0);
  Be16(t, advanceMax), Be16(t, 0), Be16(t, 0), Be16(t, S16(xMaxExtent)), Be16(t, 1), Be16(t, 0);
  Be16(t, 0);
  for (int i = 0; i < 4; ++i) Be16(t, 0);
  // Declares as many full metrics as glyphs, so hmtx must hold an advance and a bearing for every
  // glyph.
  Be16(t, 0), Be16(t, numGlyphs);
  return t;
}

Bytes MaxpTable(int numGlyphs, int maxPoints, int maxContours) {
  Bytes t;
  Be32(t, 0x00010000), Be16(t, numGlyphs), Be16(t, maxPoints), Be16(t, maxContours);
  for (int i = 0; i < 2; ++i) Be16(t, 0);
  Be16(t, 2);
  for (int i = 0; i < 8; ++i) Be16(t, 0);
  return t;
}

struct Os2Values {
  int averageWidth, typoAscender, typoDescender, winAscent, winDescent;
  unsigned firstChar, lastChar;
};

Bytes Os2Table(const Os2Values& v) {
  Bytes t;
  Be16(t, 0), Be16(t, S16(v.averageWidth)), Be16(t, 400), Be16(t, 5), Be16(t, 0);
  for (int i = 0; i < 8; ++i) Be16(t, 100);  // sub- and superscript boxes
  Be16(t, 50), Be16(t, 250), Be16(t, 0);
  for (int i = 0; i < 10; ++i) t += '\0';  // PANOSE
  for (int i = 0; i < 4; ++i) Be32(t, 0);
  t += "SEED";
  Be16(t, 0x40), Be16(t, v.firstChar), Be16(t, v.lastChar);
  Be16(t, S16(v.typoAscender)), Be16(t, S16(v.typoDescender)), Be16(t, 0);
  // Unlike the typographic descender, winDescent is a positive distance below the baseline, so it
  // is written without S16.
  Be16(t, v.winAscent), Be16(t, v.winDescent);
  return t;
}

// Format 4, one segment per glyph, ascending by code as the format wants.
Bytes CmapTable(const std::vector<unsigned>& codePoints) {
  struct Segment {
    unsigned code, glyph;
  };
  std::vector<Segment> segments;
  // Code 0 marks a glyph that no character maps to. The glyph index is stored beside the code so
  // that it survives the sort.
  for (std::size_t g = 0; g < codePoints.size(); ++g)
    if (codePoints[g]) segments.push_back({codePoints[g], static_cast<unsigned>(g)});
  std::stable_sort(segments.begin(), segments.end(),
                   [](const Segment& a, const Segment& b) { return a.code < b.code; });
  // Format 4 must end with a segment for 0xFFFF. Its delta becomes 1, and 0xFFFF + 1 wraps to
  // glyph 0, the missing glyph.
  segments.push_back({0xFFFF, 0});
  const unsigned count = segments.size();
  // Ends as twice the largest power of two not above count, with its exponent in selector: 5
  // segments give 8 and 2, and a range shift of 10 - 8 = 2.
  unsigned searchRange = 2, selector = 0;
  while (searchRange * 2 <= count * 2) searchRange *= 2, ++selector;
  Bytes sub;
  // The length is 14 bytes of header, 2 of padding and four 16-bit arrays with one entry per
  // segment.
  Be16(sub, 4), Be16(sub, 16 + 8 * count), Be16(sub, 0), Be16(sub, count * 2);
  Be16(sub, searchRange), Be16(sub, selector), Be16(sub, count * 2 - searchRange);
  // End codes come first, then the padding word and the start codes; both arrays are equal because
  // a segment covers a single code.
  for (const Segment& s : segments) Be16(sub, s.code);
  Be16(sub, 0);
  for (const Segment& s : segments) Be16(sub, s.code);
  // The reader adds this delta to the code modulo 65536: for code 0x41 and glyph 3 it is 0xFFC2,
  // and 0x41 + 0xFFC2 wraps to 3. The zero range offsets that follow select this way of mapping.
  for (const Segment& s : segments) Be16(sub, (s.glyph - s.code) & 0xFFFF);
  for (std::size_t i = 0; i < segments.size(); ++i) Be16(sub, 0);
  Bytes t;
  // One Windows Unicode subtable, starting after the 4-byte header and its 8-byte record, hence
  // offset 12.
  Be16(t, 0), Be16(t, 1), Be16(t, 3), Be16(t, 1), Be32(t, 12);
  return t + sub;
}

// The family and the full name, both the family, as Windows English names.
Bytes NameTable(const std::string& family) {
  Bytes strings;
  // Each byte becomes one UTF-16 unit, so the family must be ASCII or Latin-1; a UTF-8 sequence
  // would turn into several characters.
  for (char c : family) Be16(strings, static_cast<unsigned char>(c));
  Bytes t;
  Be16(t, 0), Be16(t, 2), Be16(t, 6 + 2 * 12);
  // Both records point at offset 0 of the string area, which starts after the 6-byte header and
  // two 12-byte records, so the text is stored once.
  for (unsigned id : {1u, 4u}) {
    Be16(t, 3), Be16(t, 1), Be16(t, 0x409), Be16(t, id), Be16(t, strings.size()), Be16(t, 0);
  }
  return t + strings;
}

Bytes PostTable() {
  Bytes t;
  // Version 3 of the table carries no glyph names.
  Be32(t, 0x00030000), Be32(t, 0), Be16(t, S16(-100)), Be16(t, 50);
  for (int i = 0; i < 5; ++i) Be32(t, 0);
  return t;
}

// Sums the data as big-endian 32-bit words, wrapping on overflow. It pads a copy, because the
// directory must record the table's unpadded length.
std::uint32_t Checksum(const Bytes& data) {
  Bytes padded = data;
  PadTo4(padded);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < padded.size(); i += 4) {
    sum += static_cast<std::uint32_t>(static_cast<unsigned char>(padded[i])) << 24 |
           static_cast<unsigned char>(padded[i + 1]) << 16 |
           static_cast<unsigned char>(padded[i + 2]) << 8 |
           static_cast<unsigned char>(padded[i + 3]);
  }
  return sum;
}

// The table directory and the tables, which must come sorted by tag.
Bytes SfntFile(const std::vector<Table>& tables, std::uint32_t baseOffset) {
  Bytes font;
  const unsigned count = tables.size();
  unsigned searchRange = 1, selector = 0;
  while (searchRange * 2 <= count) searchRange *= 2, ++selector;
  Be32(font, 0x00010000), Be16(font, count), Be16(font, searchRange * 16), Be16(font, selector);
  Be16(font, count * 16 - searchRange * 16);
  // Tables start behind the 12-byte header and the 16-byte entries: with 10 tables that is 172, or
  // 188 when the font lies 16 bytes into a collection.
  std::uint32_t offset = baseOffset + 12 + 16 * count;
  for (const Table& table : tables) {
    font += table.tag;
    Be32(font, Checksum(table.data)), Be32(font, offset), Be32(font, table.data.size());
    // Must round up exactly as PadTo4 does below, or later offsets miss their tables: 30 bytes
    // advance it by 32.
    offset += (table.data.size() + 3) / 4 * 4;
  }
  for (const Table& table : tables) {
    font += table.data;
    PadTo4(font);
  }
  return font;
}

std::vector<unsigned> CodePointsOf(const std::vector<Outline>& glyphs) {
  std::vector<unsigned> codes;
  for (const Outline& glyph : glyphs) codes.push_back(glyph.codePoint);
  return codes;
}

// The lowest and highest code point a font maps, as OS/2 records them.
std::pair<unsigned, unsigned> CharRange(const std::vector<unsigned>& codePoints) {
  // If no glyph has a code, the result stays reversed, first 0xFFFF and last 0.
  unsigned first = 0xFFFF, last = 0;
  for (unsigned code : codePoints) {
    if (!code) continue;
    first = std::min(first, code), last = std::max(last, code);
  }
  return {first, last};
}

// Rows of 'X' and '_' as 1-bit pixels, each row padded to whole bytes (EBDT image format 1).
Bytes PackedRows(const std::vector<std::string>& rows) {
  Bytes bits;
  for (const std::string& row : rows) {
    Bytes packed((row.size() + 7) / 8, '\0');
    // The leftmost pixel is the highest bit: in a row of 10 pixels, stored in 2 bytes, ink at x =
    // 9 sets 0x40 in the second byte.
    for (std::size_t x = 0; x < row.size(); ++x)
      if (row[x] == 'X') packed[x / 8] = static_cast<char>(packed[x / 8] | 0x80 >> (x % 8));
    bits += packed;
  }
  return bits;
}

// Takes the first row as the width of all; rows of differing lengths would make the packed image
// disagree with its stated width.
int WidthOf(const StrikeGlyph& glyph) { return glyph.rows.empty() ? 0 : glyph.rows[0].size(); }

// A strike's line metrics, horizontal and (the same values) vertical.
Bytes LineMetrics(const Strike& strike) {
  // The minima and maxima start at the opposite end of the signed byte range, so the first glyph
  // replaces them. Blank glyphs count too, with width and height 0.
  int widthMax = 0, minOrigin = 127, minAdvance = 127, maxBefore = -128, minAfter = 127;
  for (const StrikeGlyph& g : strike.glyphs) {
    const int width = WidthOf(g), height = g.rows.size();
    widthMax = std::max(widthMax, width);
    minOrigin = std::min(minOrigin, g.bearingX);
    // The space right of the ink: advance 8, bearing 1 and width 6 leave 1.
    minAdvance = std::min(minAdvance, g.advance - g.bearingX - width);
    maxBefore = std::max(maxBefore, g.bearingY);
    minAfter = std::min(minAfter, g.bearingY - height);
  }
  Bytes line;
  line += S8(strike.ascender), line += S8(strike.descender), line += static_cast<char>(widthMax);
  line += S8(1), line += S8(0), line += S8(0);  // caret upright
  line += S8(minOrigin), line += S8(minAdvance), line += S8(maxBefore), line += S8(minAfter);
  line += Bytes(2, '\0');
  return line + line;
}

// EBLC and EBDT: per strike one index subtable (format 1, 32-bit offsets) over all glyphs, whose
// images have small metrics and byte-aligned rows (format 1).
std::pair<Bytes, Bytes> StrikeTables(const BitmapFontInfo& font) {
  // The font needs at least one glyph, since numGlyphs - 1 is written as the last index, and each
  // strike needs one image per code point, since indexSize is computed from that count.
  const unsigned numGlyphs = font.codePoints.size();
  const unsigned indexSize = 8 + 8 + 4 * (numGlyphs + 1);  // array entry, header, offsets
  Bytes ebdt, eblc, indexes;
  Be32(ebdt, 0x00020000);
  Be32(eblc, 0x00020000), Be32(eblc, font.strikes.size());
  // The index subtables are gathered apart and appended after all 48-byte strike records, so their
  // places are computed ahead: 3 glyphs make 32 bytes each, and two strikes put them at 104 and
  // 136.
  const std::size_t firstIndex = 8 + 48 * font.strikes.size();
  for (std::size_t s = 0; s < font.strikes.size(); ++s) {
    const Strike& strike = font.strikes[s];
    Be32(eblc, firstIndex + s * indexSize), Be32(eblc, indexSize), Be32(eblc, 1), Be32(eblc, 0);
    eblc += LineMetrics(strike);
    Be16(eblc, 0), Be16(eblc, numGlyphs - 1);
    eblc += static_cast<char>(strike.ppem), eblc += static_cast<char>(strike.ppem);
    eblc += '\x01', eblc += '\x01';  // one bit per pixel, horizontal metrics
    // The 8 is the distance from this array entry to the subtable header right behind it.
    Be16(indexes, 0), Be16(indexes, numGlyphs - 1), Be32(indexes, 8);
    Be16(indexes, 1), Be16(indexes, 1), Be32(indexes, ebdt.size());
    const std::size_t imagesStart = ebdt.size();
    for (const StrikeGlyph& g : strike.glyphs) {
      // Offsets count from this strike's first image, not from the start of EBDT, whose position
      // the header above already gives.
      Be32(indexes, ebdt.size() - imagesStart);
      ebdt += static_cast<char>(g.rows.size()), ebdt += static_cast<char>(WidthOf(g));
      ebdt += S8(g.bearingX), ebdt += S8(g.bearingY), ebdt += static_cast<char>(g.advance);
      ebdt += PackedRows(g.rows);
    }
    // One offset more than there are glyphs, so that the last image's length can be found by
    // subtraction.
    Be32(indexes, ebdt.size() - imagesStart);
  }
  return {ebdt, eblc + indexes};
}

}  // namespace

Bytes TrueTypeFont(const std::vector<Outline>& glyphs, const OutlineFontInfo& info,
                   std::uint32_t baseOffset) {
  const int numGlyphs = glyphs.size();
  Bytes glyf, loca, hmtx;
  int advanceMax = 0, maxPoints = 0, maxContours = 0;
  for (const Outline& glyph : glyphs) {
    // Written before the glyph is appended, so it marks the glyph's start. Halved into 16 bits, it
    // can address glyph data up to 131070 bytes.
    Be16(loca, glyf.size() / 2);
    glyf += GlyphData(glyph);
    const Extent e = ExtentOf(glyph);
    Be16(hmtx, glyph.advance), Be16(hmtx, S16(info.bearingsFromOutlines ? e.xMin : 0));
    advanceMax = std::max(advanceMax, glyph.advance);
    int points = 0;
    for (const auto& contour : glyph.contours) points += contour.size();
    maxPoints = std::max(maxPoints, points);
    maxContours = std::max<int>(maxContours, glyph.contours.size());
  }
  // The closing entry gives the last glyph its end.
  Be16(loca, glyf.size() / 2);
  const Extent box = ExtentOf(glyphs);
  const auto [firstChar, lastChar] = CharRange(CodePointsOf(glyphs));
  const Os2Values os2{info.averageWidth, info.typoAscender, info.typoDescender,
                      info.winAscent,    info.winDescent,   firstChar,
                      lastChar};
  // Sorted by byte value, so capitals precede small letters and "OS/2" comes before "cmap";
  // SfntFile keeps this order and does not sort.
  const std::vector<Table> tables = {
      {"OS/2", Os2Table(os2)},
      {"cmap", CmapTable(CodePointsOf(glyphs))},
      {"glyf", glyf},
      {"head", HeadTable(info.unitsPerEm, box)},
      {"hhea", HheaTable(info.hheaAscender, info.hheaDescender, advanceMax, box.xMax, numGlyphs)},
      {"hmtx", hmtx},
      {"loca", loca},
      {"maxp", MaxpTable(numGlyphs, maxPoints, maxContours)},
      {"name", NameTable(info.family)},
      {"post", PostTable()},
  };
  return SfntFile(tables, baseOffset);
}

Bytes TrueTypeCollection(const std::vector<Outline>& glyphs, const OutlineFontInfo& info) {
  Bytes collection = "ttcf";
  // The header is 12 bytes plus one 4-byte offset, so the font starts at 16; the same 16 goes to
  // TrueTypeFont to shift its table offsets.
  Be32(collection, 0x00010000), Be32(collection, 1), Be32(collection, 16);
  return collection + TrueTypeFont(glyphs, info, 16);
}

// The font's outline metrics only say where FreeType's strikes stand in font units; the strikes'
// own metrics place the pixels.
Bytes BitmapOnlyFont(const BitmapFontInfo& font) {
  constexpr int kUnitsPerEm = 1024;
  // At least one strike is required; the first alone sets the outline-side metrics and advances
  // for the whole font.
  const Strike& first = font.strikes.front();
  // At 16 pixels per em, 12 pixels become 768 units; the division drops fractions, so at 12 per em
  // one pixel becomes 85.
  auto units = [&first](int pixels) { return pixels * kUnitsPerEm / first.ppem; };
  const int numGlyphs = font.codePoints.size();
  Bytes hmtx;
  int advanceMax = 0;
  for (const StrikeGlyph& glyph : first.glyphs) {
    Be16(hmtx, units(glyph.advance)), Be16(hmtx, 0);
    advanceMax = std::max(advanceMax, units(glyph.advance));
  }
  const auto [ebdt, eblc] = StrikeTables(font);
  const auto [firstChar, lastChar] = CharRange(font.codePoints);
  const int ascender = units(first.ascender), descender = units(first.descender);
  // The descender is negated because the Windows descent counts downwards as a positive number.
  const Os2Values os2{advanceMax, ascender, descender, ascender, -descender, firstChar, lastChar};
  const std::vector<Table> tables = {
      {"EBDT", ebdt},
      {"EBLC", eblc},
      {"OS/2", Os2Table(os2)},
      {"cmap", CmapTable(font.codePoints)},
      {"head", HeadTable(kUnitsPerEm, Extent{})},
      {"hhea", HheaTable(ascender, descender, advanceMax, advanceMax, numGlyphs)},
      {"hmtx", hmtx},
      {"maxp", MaxpTable(numGlyphs, 0, 0)},
      {"name", NameTable(font.family)},
      {"post", PostTable()},
  };
  return SfntFile(tables, 0);
}

}  // namespace gw::test

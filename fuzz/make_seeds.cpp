// Writes the fuzzers' seed corpus: typed texts, name fields, and tiny fonts (TrueType, a TrueType
// collection, BDF and PCF) built byte by byte (the sfnt ones by the tests' own writer), so no font
// file is copied in.
//
// Usage: make_seeds OUTPUT_FOLDER   (writes OUTPUT_FOLDER/typed, /name, /text and /font)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tiny_truetype.h"

namespace {

namespace fs = std::filesystem;

using gw::test::Box;
using gw::test::Bytes;
using gw::test::Le16;
using gw::test::Le32;
using gw::test::Outline;
using gw::test::PadTo4;

bool Save(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// ---- TrueType -------------------------------------------------------------------------------

// .notdef, space, 'A', U+4E2D (GBK 0xD6D0) and U+554A (GBK 0xB0A1), in glyph order.
std::vector<Outline> SeedOutlines() {
  return {
      {0, 500, {Box(50, 0, 450, 700), Box(100, 50, 400, 650)}},
      {0x20, 300, {}},
      {0x41, 600, {{{0, 0}, {250, 700}, {350, 700}, {600, 0}}}},
      {0x4E2D, 1000, {Box(100, 150, 900, 600), Box(450, -100, 550, 800)}},
      {0x554A, 1000, {Box(50, -50, 950, 750)}},
  };
}

// Glyphs of 1000 units to the em whose ink starts at their origin (the left side bearings are 0).
Bytes TrueTypeFont() { return gw::test::TrueTypeFont(SeedOutlines(), gw::test::OutlineFontInfo{}); }

Bytes TrueTypeCollection() {
  return gw::test::TrueTypeCollection(SeedOutlines(), gw::test::OutlineFontInfo{});
}

// ---- Bitmap fonts -----------------------------------------------------------------------------

struct BitmapGlyph {
  unsigned encoding;
  int width;                   // advance, also the bitmap width
  std::vector<unsigned> rows;  // one byte per row (width <= 8), top row first
};

constexpr int kBitmapAscent = 7;
constexpr int kBitmapDescent = 1;

std::vector<BitmapGlyph> BitmapGlyphs() {
  return {
      {0x20, 4, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0x41, 6, {0x30, 0x48, 0x84, 0x84, 0xFC, 0x84, 0x84, 0x00}},
      {0x4E2D, 8, {0x10, 0xFE, 0x92, 0x92, 0xFE, 0x10, 0x10, 0x10}},
      {0x554A, 8, {0xFF, 0x81, 0xBD, 0xA5, 0xBD, 0x81, 0xFF, 0x00}},
  };
}

Bytes BdfFont(const char* registry, bool gridEncoding) {
  const auto glyphs = BitmapGlyphs();
  std::string bdf = "STARTFONT 2.1\nFONT -Glyphwright-Seed-Medium-R-Normal--8-80-75-75-C-80-";
  bdf += std::string(registry) + "\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\n";
  bdf += "STARTPROPERTIES 5\nFAMILY_NAME \"Glyphwright Seed\"\nFONT_ASCENT 7\nFONT_DESCENT 1\n";
  const std::string reg(registry);
  const auto dash = reg.rfind('-');
  bdf += "CHARSET_REGISTRY \"" + reg.substr(0, dash) + "\"\nCHARSET_ENCODING \"" +
         reg.substr(dash + 1) + "\"\n";
  bdf += "ENDPROPERTIES\nCHARS " + std::to_string(glyphs.size()) + "\n";
  for (const BitmapGlyph& glyph : glyphs) {
    // In the GB2312 encoding a two-byte character stands by its row and column, 0x21..0x7E each.
    unsigned encoding = glyph.encoding;
    if (gridEncoding && encoding == 0x4E2D) encoding = 0x5650;
    if (gridEncoding && encoding == 0x554A) encoding = 0x3021;
    char header[160];
    std::snprintf(header, sizeof header,
                  "STARTCHAR u%04X\nENCODING %u\nSWIDTH %d 0\nDWIDTH %d 0\nBBX %d 8 0 -1\nBITMAP\n",
                  glyph.encoding, encoding, glyph.width * 125, glyph.width, glyph.width);
    bdf += header;
    for (unsigned row : glyph.rows) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X\n", row);
      bdf += hex;
    }
    bdf += "ENDCHAR\n";
  }
  return bdf + "ENDFONT\n";
}

// PCF: a table of contents, then properties, accelerators, metrics, bitmaps and encodings.
Bytes PcfFont() {
  constexpr std::uint32_t kProperties = 1 << 0, kAccelerators = 1 << 1, kMetrics = 1 << 2,
                          kBitmaps = 1 << 3, kEncodings = 1 << 5;
  constexpr std::uint32_t kDefault = 0, kMsbBit = 1 << 3;
  const auto glyphs = BitmapGlyphs();

  Bytes properties;
  {
    struct Property {
      const char* name;
      bool isString;
      const char* text;
      int value;
    };
    const Property list[] = {
        {"FAMILY_NAME", true, "Glyphwright Seed", 0},
        {"FONT_ASCENT", false, nullptr, kBitmapAscent},
        {"FONT_DESCENT", false, nullptr, kBitmapDescent},
        {"PIXEL_SIZE", false, nullptr, 8},
        {"CHARSET_REGISTRY", true, "ISO10646", 0},
        {"CHARSET_ENCODING", true, "1", 0},
    };
    Bytes strings;
    Bytes records;
    for (const Property& p : list) {
      Le32(records, strings.size());
      strings += p.name;
      strings += '\0';
      records += static_cast<char>(p.isString);
      if (p.isString) {
        Le32(records, strings.size());
        strings += p.text;
        strings += '\0';
      } else {
        Le32(records, p.value);
      }
    }
    Le32(properties, kDefault), Le32(properties, std::size(list));
    properties += records;
    PadTo4(properties);
    Le32(properties, strings.size());
    properties += strings;
  }
  auto metric = [](Bytes& out, int left, int right, int width, int ascent, int descent) {
    for (int value : {left, right, width, ascent, descent, 0})
      Le16(out, static_cast<std::uint16_t>(value));
  };
  Bytes accelerators;
  Le32(accelerators, kDefault);
  for (int flag : {1, 0, 0, 0, 1, 0, 0, 0}) accelerators += static_cast<char>(flag);
  Le32(accelerators, kBitmapAscent), Le32(accelerators, kBitmapDescent), Le32(accelerators, 0);
  metric(accelerators, 0, 4, 4, kBitmapAscent, kBitmapDescent);
  metric(accelerators, 0, 8, 8, kBitmapAscent, kBitmapDescent);

  Bytes metrics;
  Le32(metrics, kDefault), Le32(metrics, glyphs.size());
  for (const BitmapGlyph& g : glyphs)
    metric(metrics, 0, g.width, g.width, kBitmapAscent, kBitmapDescent);

  Bytes bitmaps;
  {
    Le32(bitmaps, kMsbBit), Le32(bitmaps, glyphs.size());
    Bytes data;
    for (const BitmapGlyph& g : glyphs) {
      Le32(bitmaps, data.size());
      for (unsigned row : g.rows) data += static_cast<char>(row);  // one byte per row, padded to 1
    }
    // The data's size for each of the four row paddings (1, 2, 4 and 8 bytes).
    for (int pad : {1, 2, 4, 8}) Le32(bitmaps, data.size() * pad);
    bitmaps += data;
  }

  Bytes encodings;
  {
    const unsigned firstCol = 0x20, lastCol = 0x4E, firstRow = 0x00, lastRow = 0x55;
    Le32(encodings, kDefault);
    for (unsigned v : {firstCol, lastCol, firstRow, lastRow, 0u}) Le16(encodings, v);
    std::vector<unsigned> index((lastCol - firstCol + 1) * (lastRow - firstRow + 1), 0xFFFF);
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      const unsigned row = glyphs[g].encoding >> 8, col = glyphs[g].encoding & 0xFF;
      index[(row - firstRow) * (lastCol - firstCol + 1) + (col - firstCol)] = g;
    }
    for (unsigned v : index) Le16(encodings, v);
  }

  struct Entry {
    std::uint32_t type, format;
    Bytes* data;
  };
  const Entry entries[] = {{kProperties, kDefault, &properties},
                           {kAccelerators, kDefault, &accelerators},
                           {kMetrics, kDefault, &metrics},
                           {kBitmaps, kMsbBit, &bitmaps},
                           {kEncodings, kDefault, &encodings}};
  for (const Entry& e : entries) PadTo4(*e.data);
  Bytes pcf = "\1fcp";
  Le32(pcf, std::size(entries));
  std::uint32_t offset = 8 + 16 * std::size(entries);
  for (const Entry& e : entries) {
    Le32(pcf, e.type), Le32(pcf, e.format), Le32(pcf, e.data->size()), Le32(pcf, offset);
    offset += e.data->size();
  }
  for (const Entry& e : entries) pcf += *e.data;
  return pcf;
}

// ---- Typed texts and name fields ---------------------------------------------------------------

// Typed-text seeds: flags, cell height, width seed, write budget, then GBK text.
std::vector<Bytes> TypedSeeds() {
  auto seed = [](unsigned flags, unsigned height, const Bytes& text) {
    return Bytes{static_cast<char>(flags), static_cast<char>(height), '\x2a', '\x80'} + text;
  };
  return {
      seed(0, 15, "Hello, \xC4\xE3\xBA\xC3!"),                 // "Hello, 你好!"
      seed(1, 11, "\xB0\xA1\xD6\xD0\r\n\t\x7F"),               // 啊中, line ends, DEL; all ASCII
      seed(4, 7, "\x81\x40\x81\xA1\xB0\xA1\xB2\x80\xA1\x41"),  // GBK outside GB2312
      seed(2, 23, "\xAA\xA1\xAF\xFE\xF7\xFE\xF8\xA1\xFE\xFE\xA1"),  // skipped rows, past the grid
      seed(0, 3, std::string("A\0\xB0\xA1", 4)),                    // text after a NUL
  };
}

// Name seeds: four bytes of height (little-endian), then the field's GBK bytes.
std::vector<Bytes> NameSeeds() {
  auto seed = [](std::int32_t height, const Bytes& field) {
    Bytes out;
    Le32(out, static_cast<std::uint32_t>(height));
    return out + field;
  };
  return {
      seed(-16, "\xCB\xCE\xCC\xE5"),        // 宋体
      seed(-16, "@\xCB\xCE\xCC\xE5"),       // @宋体
      seed(24, "\xBF\xAC\xCC\xE5_GB2312"),  // 楷体_GB2312
      seed(-13, "Courier New"),
      seed(0, "../etc/passwd"),
      seed(12, "-rf .\\x.c"),
      seed(-2147483647 - 1, std::string("a\0b", 3)),
      seed(7, "\x80\xA1\xA2"),
      seed(16, std::string(60, 'N')),
  };
}

// Text-file seeds for the command: UTF-8 as editors save it, and sequences that are not UTF-8.
std::vector<Bytes> CommandTextSeeds() {
  return {
      "Hello, \xE4\xBD\xA0\xE5\xA5\xBD!\r\n",         // Hello, 你好! with a Windows line end
      "\xEF\xBB\xBF\xE5\x95\x8A\xE4\xB8\xAD\t~\x7F",  // byte-order mark, 啊中, TAB, DEL
      "\xE2\x82\xAC\xE4\xB8\xAD \xF0\x9F\x98\x80 \xC3\xA9",         // €中, an emoji, é
      "A\xED\xA0\x80 \xE0\x80\xAF \xF4\x90\x80\x80 \xC0\xAF \xFF",  // not UTF-8
  };
}

// Coverage maps for pixel fitting: a box with a bar across at 12 px, scale 4, and a blank map.
std::vector<Bytes> CoverageSeeds() {
  const int scale = 4, side = 10;
  Bytes box = {static_cast<char>(scale - 1), 11, 1, 1, side, side, 12, 14};
  for (int y = 0; y < side * scale; ++y) {
    for (int x = 0; x < side * scale; ++x) {
      const bool edge =
          x < 4 || x >= side * scale - 4 || y < 3 || y >= side * scale - 3 || (y >= 19 && y < 22);
      box.push_back(static_cast<char>(edge ? 255 : 0));
    }
  }
  return {box, Bytes{3, 15, 0, 0, 8, 8, 16, 16}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path root(argv[1]);
  for (const char* folder : {"typed", "name", "font", "text", "coverage"})
    fs::create_directories(root / folder);
  bool ok = true;
  int number = 0;
  for (const Bytes& seed : TypedSeeds())
    ok &= Save(root / "typed" / ("seed" + std::to_string(number++)), seed);
  number = 0;
  for (const Bytes& seed : NameSeeds())
    ok &= Save(root / "name" / ("seed" + std::to_string(number++)), seed);
  number = 0;
  for (const Bytes& seed : CommandTextSeeds())
    ok &= Save(root / "text" / ("seed" + std::to_string(number++)), seed);
  number = 0;
  for (const Bytes& seed : CoverageSeeds())
    ok &= Save(root / "coverage" / ("seed" + std::to_string(number++)), seed);
  ok &= Save(root / "font" / "seed.ttf", TrueTypeFont());
  ok &= Save(root / "font" / "seed.ttc", TrueTypeCollection());
  ok &= Save(root / "font" / "seed.bdf", BdfFont("ISO10646-1", false));
  ok &= Save(root / "font" / "seed-gb2312.bdf", BdfFont("GB2312.1980-0", true));
  ok &= Save(root / "font" / "seed.pcf", PcfFont());
  if (!ok) std::fprintf(stderr, "make_seeds: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}

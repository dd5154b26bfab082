// The FreeType surface draws exact cells from a known bitmap font, and real fonts keep the
// contract.
#include "freetype_surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "gbk.h"
#include "tiny_bdf.h"

namespace gw::cli {
namespace {

using test::TinyGlyph;

std::string TextOf(unsigned code) {
  if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

std::vector<std::string> DrawnRows(GlyphSurface& surface, unsigned code) {
  const std::string text = TextOf(code);
  surface.DrawText(text);
  const TextExtent extent = surface.MeasureText(text);
  std::vector<std::string> rows;
  std::vector<std::uint8_t> ink(extent.width);
  for (int y = 0; y < extent.height; ++y) {
    surface.ReadRow(y, extent.width, ink.data());
    std::string row;
    for (int x = 0; x < extent.width; ++x) {
      EXPECT_EQ(surface.IsInk(x, y), ink[x] != 0) << std::hex << code << " at " << x << "," << y;
      row += ink[x] ? 'X' : '_';
    }
    rows.push_back(row);
  }
  return rows;
}

class TinyBdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = test::WriteTinyBdf();
    std::string error;
    surface_ = FreeTypeSurface::Open(SurfaceSetup{path_, 0, -8, Hinting::kFont}, &error);
    ASSERT_TRUE(surface_) << error;
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_;
  std::unique_ptr<FreeTypeSurface> surface_;
};

TEST_F(TinyBdfTest, DrawsEveryGlyphCellExactly) {
  EXPECT_EQ(surface_->familyName(), "Tiny");
  EXPECT_EQ(surface_->cellHeight(), test::kTinyCellHeight);
  for (const auto& [code, glyph] : test::TinyGlyphs()) {
    EXPECT_EQ(surface_->MeasureText(TextOf(code)).width, glyph.width) << std::hex << code;
    EXPECT_EQ(DrawnRows(*surface_, code), glyph.rows) << std::hex << code;
  }
  EXPECT_TRUE(surface_->missingCodes().empty());
}

TEST_F(TinyBdfTest, ThePcfFormOfTheFontDrawsTheSameCells) {
  if (std::system("command -v bdftopcf >/dev/null") != 0) GTEST_SKIP() << "bdftopcf is missing";
  const std::string pcf = path_ + ".pcf";
  ASSERT_EQ(std::system(("bdftopcf -o '" + pcf + "' '" + path_ + "'").c_str()), 0);
  std::string error;
  auto surface = FreeTypeSurface::Open(SurfaceSetup{pcf, 0, -8, Hinting::kFont}, &error);
  std::filesystem::remove(pcf);
  ASSERT_TRUE(surface) << error;
  EXPECT_EQ(surface->cellHeight(), test::kTinyCellHeight);
  for (const auto& [code, glyph] : test::TinyGlyphs()) {
    EXPECT_EQ(DrawnRows(*surface, code), glyph.rows) << std::hex << code;
  }
  EXPECT_EQ(DrawnRows(*surface, 0xB0A2), test::TinyMissingGlyph().rows);
}

TEST_F(TinyBdfTest, NothingOfThePreviousCodeOrOutsideTheCellIsRead) {
  surface_->DrawText("!");  // ink everywhere, even beyond its cell
  surface_->DrawText("A");
  EXPECT_EQ(DrawnRows(*surface_, 0x41), test::TinyGlyphs().at(0x41).rows);
  surface_->DrawText("!");
  for (const auto& [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 8}, {100, 100}}) {
    EXPECT_FALSE(surface_->IsInk(x, y)) << x << "," << y;
  }
  std::uint8_t row[8];
  std::fill(std::begin(row), std::end(row), 7);
  surface_->ReadRow(0, 8, row);  // wider than the cell: the rest is background
  EXPECT_EQ(std::vector<std::uint8_t>(row, row + 8),
            (std::vector<std::uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(TinyBdfTest, CodesWithoutAGlyphDrawTheMissingGlyphAndAreCounted) {
  // 0xB0A2 is in GB2312 but not in the font; 0xA2AB is an unassigned GB2312 cell.
  for (unsigned code : {0xB0A2u, 0xA2ABu, 0x42u, 0xB0A2u}) {
    EXPECT_EQ(surface_->MeasureText(TextOf(code)).width, test::TinyMissingGlyph().width);
    EXPECT_EQ(DrawnRows(*surface_, code), test::TinyMissingGlyph().rows) << std::hex << code;
  }
  EXPECT_EQ(surface_->missingCodes(), (std::vector<unsigned>{0x42, 0xA2AB, 0xB0A2}));
}

TEST(FreeTypeSurfaceTest, AFileThatIsNoFontIsRefusedWithItsName) {
  std::string error;
  EXPECT_FALSE(
      FreeTypeSurface::Open(SurfaceSetup{"/nonexistent.ttf", 0, -16, Hinting::kFont}, &error));
  EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos) << error;
}

const char* const kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// What any outline font must keep at any size: one cell height, whole-pixel advances, ink only
// inside the cell, and the same cell every time a code is drawn.
TEST(FreeTypeSurfaceTest, AnOutlineFontKeepsTheContractAtEverySizeAndHinting) {
  if (!std::filesystem::exists(kZenHei)) GTEST_SKIP() << "WenQuanYi Zen Hei is not installed";
  for (const int lfHeight : {-12, -16, -32, 20}) {
    for (const Hinting hinting : {Hinting::kFont, Hinting::kAuto, Hinting::kNone}) {
      std::string error;
      auto surface = FreeTypeSurface::Open(SurfaceSetup{kZenHei, 0, lfHeight, hinting}, &error);
      ASSERT_TRUE(surface) << error;
      if (lfHeight > 0) {
        EXPECT_EQ(surface->cellHeight(), lfHeight);
      } else {
        EXPECT_GE(surface->cellHeight(), -lfHeight);
      }
      for (unsigned code : {0x41u, 0x67u, 0xB0A1u, 0xD7F9u}) {
        const TextExtent extent = surface->MeasureText(TextOf(code));
        EXPECT_EQ(extent.height, surface->cellHeight());
        EXPECT_GT(extent.width, 0);
        const auto first = DrawnRows(*surface, code);
        DrawnRows(*surface, 0xB0A1 + 0x0101 * (code & 1));
        EXPECT_EQ(DrawnRows(*surface, code), first) << std::hex << code;
        int inkCount = 0;
        for (const auto& row : first) inkCount += std::count(row.begin(), row.end(), 'X');
        EXPECT_GT(inkCount, 0) << std::hex << code << " at " << lfHeight;
      }
      EXPECT_TRUE(surface->missingCodes().empty());
    }
  }
}

TEST(FreeTypeSurfaceTest, TheFacesOfACollectionAreOpenedByIndex) {
  if (!std::filesystem::exists(kZenHei)) GTEST_SKIP() << "WenQuanYi Zen Hei is not installed";
  std::string error;
  auto first = FreeTypeSurface::Open(SurfaceSetup{kZenHei, 0, -16, Hinting::kFont}, &error);
  auto second = FreeTypeSurface::Open(SurfaceSetup{kZenHei, 1, -16, Hinting::kFont}, &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_NE(first->familyName(), second->familyName());
  EXPECT_FALSE(FreeTypeSurface::Open(SurfaceSetup{kZenHei, 9, -16, Hinting::kFont}, &error));
}

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSerifItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";

// FreeType's own monochrome bitmap of a whole glyph, loaded and rendered in one call: what the
// surface must show of the glyph wherever the engine can read its cell. The font's own hinting is
// rendered as GDI renders it instead: the outline over its whole pixels, cut to the font's ascent
// and descent.
class WholeGlyphs {
 public:
  WholeGlyphs(const std::string& file, int ppem, Hinting hinting) {
    if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
      ADD_FAILURE() << "FreeType cannot open " << file;
      return;
    }
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    EXPECT_EQ(FT_Set_Pixel_Sizes(face_, 0, ppem), 0);
    flags_ = FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO;
    if (hinting == Hinting::kFont) flags_ = FT_LOAD_TARGET_MONO;
    if (hinting == Hinting::kAuto) flags_ |= FT_LOAD_FORCE_AUTOHINT;
    if (hinting == Hinting::kNone) flags_ |= FT_LOAD_NO_HINTING;
  }
  ~WholeGlyphs() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  // The cell pixels (x, y) the glyph inks, its baseline at row `ascent` of `cellHeight`.
  std::set<std::pair<int, int>> Ink(unsigned code, int ascent, int cellHeight) {
    std::set<std::pair<int, int>> ink;
    const char32_t codePoint = decoder_.CodePoint(TextOf(code));
    const FT_UInt index = codePoint ? FT_Get_Char_Index(face_, codePoint) : 0;
    if (!face_ || FT_Load_Glyph(face_, index, flags_) != 0) return ink;
    if (!(flags_ & FT_LOAD_RENDER) && !RenderInGdiBox(ascent, cellHeight)) return ink;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_MONO);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        if (bits[column >> 3] & (0x80 >> (column & 7))) {
          ink.emplace(face_->glyph->bitmap_left + static_cast<int>(column),
                      ascent - face_->glyph->bitmap_top + static_cast<int>(row));
        }
      }
    }
    return ink;
  }

 private:
  // Renders the loaded outline into the slot's bitmap, over the outline's whole pixels cut to the
  // cell's rows; false when no pixel of it lies there.
  bool RenderInGdiBox(int ascent, int cellHeight) {
    FT_GlyphSlot slot = face_->glyph;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const long left = box.xMin >> 6, right = (box.xMax + 63) >> 6;
    const long top = std::min<long>((box.yMax + 63) >> 6, ascent);
    const long bottom = std::max<long>(box.yMin >> 6, ascent - cellHeight);
    if (right <= left || top <= bottom) return false;
    FT_Bitmap bitmap{};
    bitmap.width = static_cast<unsigned>(right - left);
    bitmap.rows = static_cast<unsigned>(top - bottom);
    bitmap.pitch = static_cast<int>((bitmap.width + 7) / 8);
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    bits_.assign(static_cast<std::size_t>(bitmap.pitch) * bitmap.rows, 0);
    bitmap.buffer = bits_.data();
    FT_Outline_Translate(&slot->outline, -left * 64, -bottom * 64);
    EXPECT_EQ(FT_Outline_Get_Bitmap(library_, &slot->outline, &bitmap), 0);
    slot->bitmap = bitmap;
    slot->bitmap_left = static_cast<int>(left);
    slot->bitmap_top = static_cast<int>(top);
    return true;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  FT_Int32 flags_ = 0;
  std::vector<unsigned char> bits_;
  GbkDecoder decoder_;
};

// The surface draws at most the part of a cell the engine can read (256 columns and rows); there
// it shows FreeType's whole-glyph bitmap: exactly at ordinary sizes, and where glyphs larger than
// that part are cut at its edges (capitals at 300 and 500 pixels, italics overhanging both sides,
// the missing-glyph box, a code GB2312 leaves unassigned). Glyphs larger than 1024 pixels (1100
// pixels: '|', 'W' and the full block, whose tops reach into that part) are rendered only around
// it, where the rasteriser's bands may move a pixel or two.
TEST(FreeTypeSurfaceTest, TheReadablePartOfACellIsFreeTypesWholeGlyphBitmap) {
  const std::vector<Hinting> every = {Hinting::kFont, Hinting::kAuto, Hinting::kNone};
  std::vector<unsigned> ordinary = {0xA1A1, 0xA2AB, 0xA3C1, 0xA9A4, 0xB0A1, 0xBFDA, 0xD6D0, 0xF7FE};
  for (unsigned code = 0x20; code < 0x7F; ++code) ordinary.push_back(code);
  const std::vector<unsigned> large = {0x7C, 0x57, 0xA880};
  const struct {
    const char* file;
    int pixels;
    std::vector<Hinting> hintings;
    const std::vector<unsigned>& codes;
    int tolerance;  // pixels a glyph may differ in
  } cases[] = {
      {kDejaVuSans, 12, every, ordinary, 0},
      {kDejaVuSans, 16, every, ordinary, 0},
      {kDejaVuSans, 300, {Hinting::kFont}, ordinary, 0},
      {kDejaVuSerifItalic, 16, every, ordinary, 0},
      {kDejaVuSerifItalic, 500, {Hinting::kNone}, ordinary, 0},
      {kZenHei, 16, every, ordinary, 0},
      {kZenHei, 300, {Hinting::kFont}, ordinary, 0},
      {kDejaVuSans, 1100, {Hinting::kFont, Hinting::kNone}, large, 8},
  };
  int compared = 0;
  for (const auto& c : cases) {
    if (!std::filesystem::exists(c.file)) continue;
    for (const Hinting hinting : c.hintings) {
      std::string error;
      auto surface = FreeTypeSurface::Open(SurfaceSetup{c.file, 0, -c.pixels, hinting}, &error);
      ASSERT_TRUE(surface) << error;
      WholeGlyphs whole(c.file, c.pixels, hinting);
      for (const unsigned code : c.codes) {
        const std::set<std::pair<int, int>> expected =
            whole.Ink(code, surface->ascent(), surface->cellHeight());
        surface->DrawText(TextOf(code));
        const TextExtent extent = surface->MeasureText(TextOf(code));
        const int width = std::min(extent.width, 256), height = std::min(extent.height, 256);
        std::vector<std::uint8_t> ink(width);
        int wrong = 0, inked = 0;
        for (int y = 0; y < height; ++y) {
          surface->ReadRow(y, width, ink.data());
          for (int x = 0; x < width; ++x) {
            inked += ink[x] != 0;
            wrong += (ink[x] != 0) != (expected.count({x, y}) != 0);
          }
        }
        EXPECT_LE(wrong, c.tolerance) << c.file << " at " << c.pixels << " px, hinting "
                                      << static_cast<int>(hinting) << ", code " << std::hex << code;
        if (c.tolerance > 0) {
          EXPECT_GT(inked, 1000) << std::hex << code;  // the cut runs through ink
        }
        ++compared;
      }
    }
  }
  if (compared == 0) GTEST_SKIP() << "neither DejaVu nor WenQuanYi Zen Hei is installed";
}

// With the font's own hinting a glyph is drawn black and white, but its advance is the one GDI
// measures: from a load for gray rendering, where the interpreter leaves horizontal positions
// alone. DejaVu Sans's instructions move some advances a pixel at 12 and 16 px ('I', 'W', 's').
TEST(FreeTypeSurfaceTest, TheFontsOwnHintingMeasuresAdvancesAsGdiDoes) {
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, kDejaVuSans, 0, &face), 0);
  int movedByMonoHinting = 0;
  for (const int pixels : {12, 16}) {
    std::string error;
    auto surface =
        FreeTypeSurface::Open(SurfaceSetup{kDejaVuSans, 0, -pixels, Hinting::kFont}, &error);
    ASSERT_TRUE(surface) << error;
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, pixels), 0);
    for (unsigned code = 0x21; code < 0x7F; ++code) {
      const FT_UInt glyph = FT_Get_Char_Index(face, code);
      ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT), 0);
      const long gray = (face->glyph->advance.x + 32) >> 6;
      ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO), 0);
      movedByMonoHinting += ((face->glyph->advance.x + 32) >> 6) != gray;
      surface->DrawText(TextOf(code));
      EXPECT_EQ(surface->MeasureText(TextOf(code)).width, gray)
          << pixels << " px, " << static_cast<char>(code);
    }
  }
  // Otherwise the comparison above could not tell the two advances apart.
  EXPECT_GT(movedByMonoHinting, 0);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// A size whose cells are tens of thousands of pixels, like a font whose advances or ascent are
// absurd: drawing and measuring stay small and quick, under a memory cap that a whole drawn
// cell (a gigabyte and more) would break.
TEST(FreeTypeSurfaceDeathTest, AGlyphFarLargerThanTheEngineReadsIsNotDrawnWhole) {
  if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  const auto drawHugeGlyphs = [] {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kCapped = false;
#elif defined(__has_feature)
    constexpr bool kCapped = !__has_feature(address_sanitizer) && !__has_feature(memory_sanitizer);
#else
    constexpr bool kCapped = true;
#endif
    const rlimit cap{rlim_t{512} << 20, rlim_t{512} << 20};
    if (kCapped && setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(3);
    std::string error;
    auto surface =
        FreeTypeSurface::Open(SurfaceSetup{kDejaVuSans, 0, -30000, Hinting::kFont}, &error);
    if (!surface || surface->cellHeight() < 30000) std::_Exit(4);
    std::vector<std::uint8_t> row(255);
    for (const unsigned code : {0x57u, 0x40u, 0xB0A1u}) {
      surface->DrawText(TextOf(code));
      if (surface->MeasureText(TextOf(code)).width < 10000) std::_Exit(5);
      for (int y = 0; y < 255; ++y) surface->ReadRow(y, 255, row.data());
    }
    std::_Exit(0);
  };
  EXPECT_EXIT(drawHugeGlyphs(), ::testing::ExitedWithCode(0), "");
}

// A BDF font cut about by the font-file fuzzer: FreeType opens it, yet its default glyph (drawn for
// every code it lacks) has rows and columns, no pixel buffer and rows of 0 bytes. Every code draws
// what pixels there are without reading memory that isn't there.
TEST(FreeTypeSurfaceTest, ABrokenBitmapFontDrawsOnlyThePixelsItHas) {
  const std::string font = std::string(GW_TEST_DATA_DIR) + "/broken_bitmap.bdf";
  for (const int lfHeight : {-1, -16, 255}) {
    std::string error;
    auto surface = FreeTypeSurface::Open(SurfaceSetup{font, 0, lfHeight, Hinting::kFont}, &error);
    ASSERT_TRUE(surface) << error;
    for (unsigned code = 0x20; code <= 0x7F; ++code) DrawnRows(*surface, code);
    // 中 and 啊 keep their bitmaps.
    for (unsigned code : {0xD6D0u, 0xB0A1u}) {
      int ink = 0;
      for (const std::string& row : DrawnRows(*surface, code))
        ink += std::count(row.begin(), row.end(), 'X');
      EXPECT_GT(ink, 0) << std::hex << code;
    }
  }
}

TEST(GbkTest, TextsConvertCharacterByCharacter) {
  GbkText text;
  ASSERT_TRUE(TextToGbk("A啊😀b€", &text));
  EXPECT_EQ(text.gbk,
            "A\xb0\xa1"
            "b\x80");
  EXPECT_EQ(text.unconvertible, std::vector<std::string>{"😀"});
  EXPECT_FALSE(TextToGbk("bad \xff byte", &text));
  GbkDecoder decoder;
  EXPECT_EQ(decoder.CodePoint("\xb0\xa1"), U'啊');
  EXPECT_EQ(decoder.CodePoint("A"), U'A');
  EXPECT_EQ(decoder.CodePoint("\xb0"), 0u);  // a lone lead byte is no character
}

// Well-formed UTF-8 only: the boundaries of each sequence length pass; overlong forms, surrogates,
// code points beyond U+10FFFF, cut and stray bytes are refused where they start.
TEST(GbkTest, OnlyWellFormedUtf8IsConverted) {
  const struct {
    std::string utf8;
    bool valid;
    std::size_t badOffset;
  } cases[] = {
      {"", true, 0},
      {"\x7F\xC2\x80\xDF\xBF", true, 0},                  // U+007F, U+0080, U+07FF
      {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", true, 0},  // U+0800, U+D7FF, U+E000
      {"\xEF\xBF\xBF\xF0\x90\x80\x80", true, 0},          // U+FFFF, U+10000
      {"\xF4\x8F\xBF\xBF", true, 0},                      // U+10FFFF
      {"A\xF4\x90\x80\x80", false, 1},                    // U+110000
      {"AB\xF4\x9F\x98\x80", false, 2},
      {"\xF5\x80\x80\x80", false, 0},
      {"A\xED\xA0\x80", false, 1},  // U+D800
      {"\xED\xBF\xBF", false, 0},   // U+DFFF
      {"A\xE0\x80\xAF", false, 1},  // '/' in three bytes
      {"\xE0\x9F\xBF", false, 0},
      {"\xC0\xAF", false, 0},
      {"\xC1\xBF", false, 0},
      {"\xF0\x8F\xBF\xBF", false, 0},
      {"\xE5\x95\x8A\xE4\xB8", false, 3},  // 啊 and a cut 中
      {"\xE4\xB8\x41", false, 0},
      {"a\x80", false, 1},
      {"\xFF", false, 0},
  };
  for (const auto& c : cases) {
    GbkText text;
    text.gbk = "kept";
    std::size_t badOffset = 99;
    EXPECT_EQ(TextToGbk(c.utf8, &text, &badOffset), c.valid) << testing::PrintToString(c.utf8);
    if (c.valid) continue;
    EXPECT_EQ(badOffset, c.badOffset) << testing::PrintToString(c.utf8);
    EXPECT_EQ(text.gbk, "kept") << testing::PrintToString(c.utf8);  // no output on failure
  }
}

TEST(GbkTest, CodePage936CharactersAreOneOrTwoBytes) {
  const struct {
    std::string gbk;
    std::size_t length;
  } cases[] = {
      {"", 0},         {"A\xB0\xA1", 1},    {"\xB0\xA1", 2}, {"\x81\x40", 2}, {"\xFE\xFE", 2},
      {"\x81\x7E", 2}, {"\x81\x80", 2},     {"\x81\x7F", 1}, {"\x81\xFF", 1}, {"\x81\x39", 1},
      {"\x81", 1},     {"\x80\xD6\xD0", 1}, {"\xFF\xA1", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GbkCharacterLength(c.gbk), c.length) << testing::PrintToString(c.gbk);
  }
}

}  // namespace
}  // namespace gw::cli

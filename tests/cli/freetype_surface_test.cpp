// The FreeType surface draws exact cells from a known bitmap font, and real fonts keep the
// contract.
#include "freetype_surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gbk.h"
#include "tiny_bdf.h"

namespace gw::cli {
namespace {

using test::TinyGlyph;

// A code above 0xFF becomes two bytes, high byte first: 0xB0A1 gives "\xB0\xA1", while 0x41 gives
// the single byte "A".
std::string TextOf(unsigned code) {
  if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

// Draws the code, then reads its cell back as one string per row, X for ink and _ for background,
// as wide as MeasureText says. DrawText has to come first, since ReadRow and IsInk take no code
// and answer for the text last drawn.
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
      // The two ways of reading a pixel must agree, so every test that compares rows checks IsInk
      // as well.
      EXPECT_EQ(surface.IsInk(x, y), ink[x] != 0) << std::hex << code << " at " << x << "," << y;
      row += ink[x] ? 'X' : '_';
    }
    rows.push_back(row);
  }
  return rows;
}

class TinyBdfTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may use surface_ without
  // checking it. TearDown still runs and removes the font file.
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
  // A code that fell back to the missing glyph would be listed here, even if its cell happened to
  // look right.
  EXPECT_TRUE(surface_->missingCodes().empty());
}

TEST_F(TinyBdfTest, ThePcfFormOfTheFontDrawsTheSameCells) {
  if (std::system("command -v bdftopcf >/dev/null") != 0) GTEST_SKIP() << "bdftopcf is missing";
  const std::string pcf = path_ + ".pcf";
  ASSERT_EQ(std::system(("bdftopcf -o '" + pcf + "' '" + path_ + "'").c_str()), 0);
  std::string error;
  auto surface = FreeTypeSurface::Open(SurfaceSetup{pcf, 0, -8, Hinting::kFont}, &error);
  // Removed before the assertion, which would otherwise leave the test with the file still on
  // disk.
  std::filesystem::remove(pcf);
  ASSERT_TRUE(surface) << error;
  EXPECT_EQ(surface->cellHeight(), test::kTinyCellHeight);
  for (const auto& [code, glyph] : test::TinyGlyphs()) {
    EXPECT_EQ(DrawnRows(*surface, code), glyph.rows) << std::hex << code;
  }
  // The converted font must keep its missing glyph too, not only the encoded ones.
  EXPECT_EQ(DrawnRows(*surface, 0xB0A2), test::TinyMissingGlyph().rows);
}

TEST_F(TinyBdfTest, NothingOfThePreviousCodeOrOutsideTheCellIsRead) {
  surface_->DrawText("!");  // ink everywhere, even beyond its cell
  surface_->DrawText("A");
  EXPECT_EQ(DrawnRows(*surface_, 0x41), test::TinyGlyphs().at(0x41).rows);
  surface_->DrawText("!");
  // The cell of "!" is 4 pixels wide, so x runs from 0 to 3; each point here lies just past one
  // edge, or far outside.
  for (const auto& [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 8}, {100, 100}}) {
    EXPECT_FALSE(surface_->IsInk(x, y)) << x << "," << y;
  }
  std::uint8_t row[8];
  // Filled with a value that is neither ink nor background, so a byte ReadRow left untouched would
  // show as 7 instead of 0.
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
  // 0xB0A2 was drawn in two rounds but is listed once, and the codes come in ascending order, not
  // in the order drawn.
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
      // As in a Windows LOGFONT, a positive height is that of the whole cell, so 20 gives exactly
      // 20 rows. A negative one is the character height without internal leading, so -16 gives a
      // cell of 16 rows or more.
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
        // Another glyph is drawn in between so that leftovers would show. The four codes are all
        // odd, which makes this 0xB1A2, never the code under test; an even code would get 0xB0A1.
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
  // An index past the last face must fail, not fall back to another face.
  EXPECT_FALSE(FreeTypeSurface::Open(SurfaceSetup{kZenHei, 9, -16, Hinting::kFont}, &error));
}

TEST(GbkTest, TextsConvertCharacterByCharacter) {
  GbkText text;
  ASSERT_TRUE(TextToGbk("A啊😀b€", &text));
  // The emoji is left out of the bytes and reported below, yet the conversion succeeds; the euro
  // sign is the single byte 0x80. The literal is split because "\xa1b" would read the b as another
  // hex digit.
  EXPECT_EQ(text.gbk,
            "A\xb0\xa1"
            "b\x80");
  EXPECT_EQ(text.unconvertible, std::vector<std::string>{"😀"});
  // The byte 0xFF never occurs in UTF-8, so the text is refused, unlike a valid character that GBK
  // merely lacks.
  EXPECT_FALSE(TextToGbk("bad \xff byte", &text));
  GbkDecoder decoder;
  EXPECT_EQ(decoder.CodePoint("\xb0\xa1"), U'啊');
  EXPECT_EQ(decoder.CodePoint("A"), U'A');
  EXPECT_EQ(decoder.CodePoint("\xb0"), 0u);  // a lone lead byte is no character
}

}  // namespace
}  // namespace gw::cli

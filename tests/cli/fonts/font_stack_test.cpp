// A stack of fonts: each code drawn by the first font that has it, every glyph on one baseline
// that lies the largest ascent of the fonts used below the cell's top.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "ccheck.h"
#include "command_runner.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kUMing = "/usr/share/fonts/truetype/arphic/uming.ttc";
const char* const kUKai = "/usr/share/fonts/truetype/arphic/ukai.ttc";

struct Metrics {
  int ascent = 0;
  int descent = 0;
};

// The font's Windows ascent and descent at a pixel size, read by the test itself.
Metrics WindowsMetrics(const char* file, int pixels) {
  FT_Library library;
  FT_Face face;
  Metrics metrics;
  if (FT_Init_FreeType(&library) != 0) return metrics;
  if (FT_New_Face(library, file, 0, &face) == 0) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2) {
      const int em = face->units_per_EM;
      metrics.ascent = (os2->usWinAscent * pixels + em / 2) / em;
      metrics.descent = (os2->usWinDescent * pixels + em / 2) / em;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return metrics;
}

ccheck::WalkedFont Walk(const fs::path& file, const std::string& fontName) {
  ccheck::WalkedFont font;
  std::string error;
  EXPECT_TRUE(ccheck::CompileAndWalk(file.string(), fontName, &font, &error)) << error;
  return font;
}

int LowestInkRow(const ccheck::WalkedGlyph& glyph) {
  for (int y = static_cast<int>(glyph.rows.size()) - 1; y >= 0; --y) {
    if (glyph.rows[y].find('X') != std::string::npos) return y;
  }
  return -1;
}

class FontStackTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
};

// The Latin font's ascent is the larger one in front of UMing, the smaller one in front of UKai.
TEST_F(FontStackTest, ALatinFontInFrontOfACjkFaceSharesOneBaseline) {
  for (const char* cjk : {kUMing, kUKai}) {
    SCOPED_TRACE(cjk);
    const CommandOutcome run =
        RunGlyphwright(folder_.path(), {"--font", kMono, "--font", cjk, "--text", "温度H",
                                        "--ascii", "--name", "Stack", "--hinting", "font"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Neither font has DEL: the first font's box stands for it.
    EXPECT_NE(run.err.find("DejaVu Sans Mono at 16 px drew 96 glyph(s)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(" drew 2 glyph(s)"), std::string::npos) << run.err;

    const Metrics mono = WindowsMetrics(kMono, 16);
    const Metrics own = WindowsMetrics(cjk, 16);
    ASSERT_NE(mono.ascent, own.ascent) << "the fonts must differ for the test to mean anything";
    const int ascent = std::max(mono.ascent, own.ascent);
    const int descent = std::max(mono.descent, own.descent);
    const ccheck::WalkedFont stack = Walk(folder_.path() / "Stack_16.c", "Stack_16");
    ASSERT_EQ(stack.ySize, static_cast<unsigned>(ascent + descent));
    // H stands on the baseline: its lowest ink is the row just above it.
    EXPECT_EQ(LowestInkRow(stack.glyphs.at('H')), ascent - 1);

    // 温 keeps the place against the baseline it has when its own font is exported alone.
    const CommandOutcome alone = RunGlyphwright(
        folder_.path(), {"--font", cjk, "--text", "温", "--name", "Alone", "--hinting", "font"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const ccheck::WalkedFont alone16 = Walk(folder_.path() / "Alone_16.c", "Alone_16");
    ASSERT_EQ(alone16.ySize, static_cast<unsigned>(own.ascent + own.descent));
    const ccheck::WalkedGlyph& ownGlyph = alone16.glyphs.at(0xCEC2);
    const ccheck::WalkedGlyph& stacked = stack.glyphs.at(0xCEC2);
    const int shift = ascent - own.ascent;
    for (int y = 0; y < static_cast<int>(stacked.rows.size()); ++y) {
      const int ownRow = y - shift;
      const std::string expected = ownRow >= 0 && ownRow < static_cast<int>(ownGlyph.rows.size())
                                       ? ownGlyph.rows[ownRow]
                                       : std::string(stacked.rows[y].size(), '_');
      EXPECT_EQ(stacked.rows[y], expected) << "row " << y;
    }
  }
}

// The cell height the command says it wrote.
std::string CellHeightSaid(const std::string& out) {
  const std::size_t at = out.find("cell height ");
  return at == std::string::npos ? "no cell height in:\n" + out
                                 : out.substr(at, out.find(')', at) - at);
}

// A font behind another that draws every code draws nothing, and leaves the cell to the font that
// draws: the file is the one that font makes alone, byte for byte.
TEST_F(FontStackTest, AFontThatDrawsNothingLeavesTheCellAlone) {
  const struct {
    const char* drawing;
    const char* behind;
    const char* text;
  } cases[] = {{kMono, kUKai, "ABC"}, {kUKai, kMono, "AB温"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.drawing) + " in front of " + c.behind);
    const fs::path stacked = folder_.path() / "stacked", alone = folder_.path() / "alone";
    fs::create_directories(stacked);
    fs::create_directories(alone);
    const CommandOutcome run =
        RunGlyphwright(folder_.path(), {"--font", c.drawing, "--font", c.behind, "--text", c.text,
                                        "--name", "Cell", "--output-dir", stacked.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(" drew 0 glyph(s)"), std::string::npos) << run.err;
    const CommandOutcome own = RunGlyphwright(
        folder_.path(),
        {"--font", c.drawing, "--text", c.text, "--name", "Cell", "--output-dir", alone.string()});
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(CellHeightSaid(run.out), CellHeightSaid(own.out));
    EXPECT_TRUE(ReadFile(stacked / "Cell_16.c") == ReadFile(alone / "Cell_16.c"))
        << "the stack's file differs from the one its drawing font makes alone";
  }
}

TEST_F(FontStackTest, HandFixedBitmapGlyphsInFrontAndCodesNoFontHas) {
  // Hand-fixed BDF glyphs join a stack whose cell is their own: the font is drawn in the face's.
  const Metrics mono = WindowsMetrics(kMono, 8);
  const std::string tiny = WriteTinyBdf(mono.ascent, mono.descent);
  const CommandOutcome run =
      RunGlyphwright(folder_.path(), {"--font", tiny, "--font", kMono, "--size", "8", "--text",
                                      "AB啊中", "--name", "Fixed", "--hinting", "font"});
  fs::remove(tiny);
  ASSERT_EQ(run.status, 0) << run.err;
  // Its own 'A' and 啊, and the box for 中.
  EXPECT_NE(run.err.find("Tiny at 8 px bitmap strike drew 3 glyph(s)"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("DejaVu Sans Mono at 8 px drew 1 glyph(s)"), std::string::npos) << run.err;
  // 中 is in neither font: the first font's box stands for it, and the warning says so.
  EXPECT_NE(run.err.find("1 code(s) have no glyph in any font of the stack and show Tiny's "
                         "missing-glyph shape: 0xd6d0"),
            std::string::npos)
      << run.err;
  const ccheck::WalkedFont font = Walk(folder_.path() / "Fixed_8.c", "Fixed_8");
  const int ascent = std::max(kTinyAscent, mono.ascent);
  // 'A' is the tiny font's own, moved down to the shared baseline.
  const TinyGlyph& a = TinyGlyphs().at('A');
  const ccheck::WalkedGlyph& walkedA = font.glyphs.at('A');
  ASSERT_EQ(walkedA.width, static_cast<unsigned>(a.width));
  for (int y = 0; y < static_cast<int>(walkedA.rows.size()); ++y) {
    const int tinyRow = y - (ascent - kTinyAscent);
    const std::string expected = tinyRow >= 0 && tinyRow < kTinyCellHeight
                                     ? a.rows[tinyRow] + std::string(8 - a.width, '_')
                                     : std::string(8, '_');
    EXPECT_EQ(walkedA.rows[y], expected) << "row " << y;
  }
  EXPECT_EQ(font.glyphs.count('B'), 1u);
  EXPECT_EQ(font.glyphs.at(0xD6D0).width, static_cast<unsigned>(TinyMissingGlyph().width));
}

}  // namespace
}  // namespace gw::test

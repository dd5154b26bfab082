// Generated files and BDF fonts edited by hand, given back to the command in front of the font:
// every mistake a text or bitmap editor makes easily is refused at its line, writing nothing; what
// was meant (a redrawn row, an advance apart from the width) reaches the next export.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ccheck.h"
#include "command_runner.h"
#include "missing_glyph_mark.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

int LineOf(const std::string& text, const std::string& part) {
  const std::size_t at = text.find(part);
  return at == std::string::npos
             ? 0
             : 1 + static_cast<int>(
                       std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// The text with the first `from` replaced by `to`; the line it was on in `*line`.
std::string Edited(const std::string& text, const std::string& from, const std::string& to,
                   int* line = nullptr) {
  std::string edited = text;
  const std::size_t at = edited.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return edited;
  if (line) *line = LineOf(text, from);
  return edited.replace(at, from.size(), to);
}

ccheck::WalkedFont Walk(const fs::path& file, const std::string& fontName) {
  ccheck::WalkedFont font;
  std::string error;
  EXPECT_TRUE(ccheck::CompileAndWalk(file.string(), fontName, &font, &error)) << error;
  return font;
}

class HandEditedFontsTest : public ::testing::Test {
 protected:
  void SetUp() override { tiny_ = WriteTinyBdf(); }
  void TearDown() override { fs::remove(tiny_); }

  // Exports `text` from the fonts, in order, into the scratch folder as Tiny_8.c.
  CommandOutcome Export(const std::vector<std::string>& fonts, const std::string& text,
                        std::vector<std::string> more = {}) {
    std::vector<std::string> arguments;
    for (const std::string& font : fonts) arguments.insert(arguments.end(), {"--font", font});
    arguments.insert(arguments.end(), {"--size", "8", "--name", "Tiny", "--text", text});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunGlyphwright(folder_.path(), arguments);
  }

  // Each edited copy, in front of the tiny font, is refused: status 1, the message at the file's
  // line, nothing written over the previous export.
  void ExpectRefused(const std::string& name, const std::string& content, int line,
                     const std::string& message) {
    const fs::path edited = folder_.path() / name;
    WriteFile(edited, content);
    const std::string previous = ReadFile(folder_.path() / "Tiny_8.c");
    const CommandOutcome run = Export({edited.string(), tiny_}, "A啊g");
    EXPECT_EQ(run.status, 1) << message;
    const std::string expected = name + ":" + std::to_string(line) + ": " + message;
    EXPECT_NE(run.err.find(expected), std::string::npos) << expected << "\n" << run.err;
    EXPECT_EQ(ReadFile(folder_.path() / "Tiny_8.c"), previous) << message;
    std::vector<std::string> entries = {"Tiny.bdf", "Tiny_8.c", name};
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(ScratchEntries(folder_.path()), entries) << message;
  }

  ScratchFolder folder_;
  std::string tiny_;
};

TEST_F(HandEditedFontsTest, MistakesInAnEditedFileAreRefusedAtTheirLine) {
  ASSERT_EQ(Export({tiny_}, "A啊g", {"--bdf", "Tiny.bdf"}).status, 0);
  const std::string good = ReadFile(folder_.path() / "Tiny_8.c");
  const std::string ahRow0 = "XXXXXXXX,XXX_____,", ahEntry = "{ 11, 11, 2,";
  const std::string ahArray = "acFontHZTiny_8_b0a1[16]";
  int line = 0;
  const struct {
    std::string content;
    int line;
    std::string message;
  } cases[] = {
      // Column 13 of the 11-wide 啊 inked.
      {Edited(good, ahRow0, "XXXXXXXX,XXX_X___,", &line), line,
       "ink beyond the glyph's width: 'XXXXXXXX,XXX_X___,' inks column 13 of row 1 of "
       "acFontHZTiny_8_b0a1, whose XSize is 11"},
      // The width cut from 11 to 9: the ink of columns 10 and 11 is beyond it.
      {Edited(good, ahEntry, "{ 9, 11, 2,"), LineOf(good, ahRow0),
       "ink beyond the glyph's width: '" + ahRow0 + "' inks column 10"},
      // One byte a row can't hold 11 pixels.
      {Edited(good, ahEntry, "{ 11, 11, 1,", &line), line,
       "entry 2 of GUI_FontHZTiny_8_CharInfo (code 0xb0a1) is '{ 11, 11, 1, (void GUI_FLASH "
       "*)&acFontHZTiny_8_b0a1},"},
      // A row deleted: the rows below would move up, the last read as blank.
      {Edited(good, ahRow0 + "\n", ""), LineOf(good, ahArray),
       "a short glyph: acFontHZTiny_8_b0a1 'GUI_FLASH  const unsigned char "
       "acFontHZTiny_8_b0a1[16] = {"},
      // A row of one byte where two belong.
      {Edited(good, ahRow0, "XXXXXXXX,", &line), line,
       "a row of the wrong length: 'XXXXXXXX,' holds 1 group of acFontHZTiny_8_b0a1; each row is "
       "a line of 2 groups of eight X or _"},
      // The array renamed: the entry points to nothing.
      {Edited(good, "acFontHZTiny_8_b0a1}", "acFontHZTiny_8_b0a2}", &line), line,
       "entry 2 of GUI_FontHZTiny_8_CharInfo (code 0xb0a1) is '{ 11, 11, 2, (void GUI_FLASH "
       "*)&acFontHZTiny_8_b0a2},"},
      // A row deleted and the size made to fit: the array is too short for the entry.
      {Edited(Edited(good, ahRow0 + "\n", ""), ahArray, "acFontHZTiny_8_b0a1[14]"),
       LineOf(good, ahArray),
       "entry 2 of GUI_FontHZTiny_8_CharInfo (code 0xb0a1) reads 16 bytes of acFontHZTiny_8_b0a1, "
       "which holds 14"},
      // The descriptor's type mistyped: the file has none for the driver to start from.
      {Edited(good, "const GUI_FONT GUI_FontHZ_Tiny_8 =", "const GUI_FONTS GUI_FontHZ_Tiny_8 ="),
       static_cast<int>(std::count(good.begin(), good.end(), '\n')),
       "the file ends without a GUI_FONT descriptor"},
      // Glyphs magnified: the file's pixels would not be the ones the target shows.
      {Edited(good, "      1,  \n      1,  \n", "      2,  \n      1,  \n"),
       LineOf(good, "const GUI_FONT GUI_FontHZ_Tiny_8 ="), "the font magnifies its glyphs (2 x 1)"},
      // Blanks typed into a row: the row is quoted as it stands.
      {Edited(good, ahRow0, "  X XXXX,XXXXXX  ,", &line), line,
       "acFontHZTiny_8_b0a1 holds '  X XXXX,XXXXXX  ,', where each value must be eight X or _"},
  };
  for (const auto& c : cases) ExpectRefused("Edited_8.c", c.content, c.line, c.message);
}

TEST_F(HandEditedFontsTest, MistakesInAnEditedBdfCopyAreRefusedAtTheirLine) {
  ASSERT_EQ(Export({tiny_}, "A啊g", {"--bdf", "Tiny.bdf"}).status, 0);
  const std::string good = ReadFile(folder_.path() / "Tiny.bdf");
  // 啊's first rows, 11 pixels in two bytes each.
  const std::string ah = "BBX 11 8 0 -2\nBITMAP\nFFE0\n0400\n";
  int at = LineOf(good, ah) + 2;
  const struct {
    std::string content;
    int line;
    std::string message;
  } cases[] = {
      {Edited(good, ah, "BBX 11 8 0 -2\nBITMAP\nFFE\n0400\n"), at,
       "a row of an odd number of hex digits: 'FFE'"},
      {Edited(good, ah, "BBX 11 8 0 -2\nBITMAP\n9CGE\n0400\n"), at,
       "a row with 'G', which isn't a hex digit: '9CGE'"},
      {Edited(good, ah, "BBX 11 8 0 -2\nBITMAP\nFF\n0400\n"), at,
       "a row of 2 hex digits, fewer than its width needs: 'FF'; each row is 4 hex digits"},
      {Edited(good, ah, "BBX 11 8 0 -2\nBITMAP\nFFF0\n0400\n"), at,
       "ink beyond the glyph's BBX width: column 12 of a glyph 11 wide"},
      {Edited(good, ah, "BBX 11 8 0 -2\nBITMAP\n0400\n"), LineOf(good, "ENDCHAR\nENDFONT") - 1,
       "a glyph of 7 rows, fewer than its BBX height of 8: 'ENDCHAR'"},
      {Edited(good, "DWIDTH 11 0", "DWIDTH 1l 0", &at), at, "DWIDTH '1l' is not a number"},
      {Edited(good, "DWIDTH 11 0", "DWIDTH 256 0", &at), at,
       "DWIDTH 256 is not within 0 to 255: 'DWIDTH 256 0'; the target keeps a glyph's advance in a "
       "byte"},
      {Edited(good, "ENDCHAR\nSTARTCHAR uni554A", "STARTCHAR uni554A", &at), at,
       "ENDCHAR missing: 'STARTCHAR uni554A'"},
  };
  for (const auto& c : cases) ExpectRefused("Edited.bdf", c.content, c.line, c.message);
}

// A row redrawn in a bitmap editor reaches the file; the other glyphs stay as they were.
TEST_F(HandEditedFontsTest, ARowRedrawnInTheBdfCopyReachesTheNextExport) {
  ASSERT_EQ(Export({tiny_}, "A啊g", {"--bdf", "Tiny.bdf"}).status, 0);
  const ccheck::WalkedFont before = Walk(folder_.path() / "Tiny_8.c", "Tiny_8");
  const fs::path bdf = folder_.path() / "Tiny.bdf";
  // A's top row, "__X__", becomes "X___X".
  WriteFile(bdf, Edited(ReadFile(bdf), "BBX 5 8 0 -2\nBITMAP\n20\n", "BBX 5 8 0 -2\nBITMAP\n88\n"));
  const CommandOutcome run = Export({bdf.string(), tiny_}, "A啊g!");
  ASSERT_EQ(run.status, 0) << run.err;
  const ccheck::WalkedFont after = Walk(folder_.path() / "Tiny_8.c", "Tiny_8");
  EXPECT_EQ(after.glyphs.at('A').rows[0], "X___X___");
  for (std::size_t y = 1; y < before.glyphs.at('A').rows.size(); ++y)
    EXPECT_EQ(after.glyphs.at('A').rows[y], before.glyphs.at('A').rows[y]) << y;
  EXPECT_EQ(after.glyphs.at(0xB0A1).rows, before.glyphs.at(0xB0A1).rows);
  EXPECT_NE(run.err.find("Tiny at 8 px bitmap strike drew 3 glyph(s)"), std::string::npos)
      << run.err;
}

// An advance edited apart from the width is a wish: it stays through every later export, from the
// file and from its BDF copy, while the glyph keeps its width and pixels.
TEST_F(HandEditedFontsTest, AnAdvanceEditedApartFromTheWidthIsKept) {
  ASSERT_EQ(Export({tiny_}, "A啊").status, 0);
  const fs::path file = folder_.path() / "Tiny_8.c";
  const ccheck::WalkedFont original = Walk(file, "Tiny_8");
  WriteFile(file, Edited(ReadFile(file), "{ 11, 11, 2,", "{ 11, 9, 2,"));
  for (int round = 0; round < 2; ++round) {
    const CommandOutcome run = Export({file.string(), tiny_}, "A啊g", {"--bdf", "Tiny.bdf"});
    ASSERT_EQ(run.status, 0) << run.err;
    const ccheck::WalkedFont font = Walk(file, "Tiny_8");
    EXPECT_EQ(font.glyphs.at(0xB0A1).width, 11u) << round;
    EXPECT_EQ(font.glyphs.at(0xB0A1).distance, 9u) << round;
    EXPECT_EQ(font.glyphs.at(0xB0A1).rows, original.glyphs.at(0xB0A1).rows) << round;
  }
  const std::string bdf = ReadFile(folder_.path() / "Tiny.bdf");
  EXPECT_NE(bdf.find("DWIDTH 9 0\nBBX 11 8 0 "), std::string::npos) << bdf;
  const std::string fromC = ReadFile(file);
  const CommandOutcome again = Export({(folder_.path() / "Tiny.bdf").string(), tiny_}, "A啊g");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(file), fromC);
}

// An entry `{ 9, 11, 2, ...}` of a file given as a font measures 9 wide and advances 11.
TEST_F(HandEditedFontsTest, AnEntrysWidthAndAdvanceComeFromTheirOwnFields) {
  ASSERT_EQ(Export({tiny_}, "A啊").status, 0);
  const fs::path file = folder_.path() / "Fixes_8.c";
  std::string text = ReadFile(folder_.path() / "Tiny_8.c");
  // 啊 narrowed to its first 9 columns, its advance widened to 11: the ink of columns 10 and 11
  // is taken out first.
  text = Edited(text, "XXXXXXXX,XXX_____,", "XXXXXXXX,X_______,");
  text = Edited(text, "________,__X_____,", "________,________,");
  text = Edited(text, "{ 11, 11, 2,", "{ 9, 11, 2,");
  WriteFile(file, text);
  const CommandOutcome run = Export({file.string(), tiny_}, "啊");
  ASSERT_EQ(run.status, 0) << run.err;
  const ccheck::WalkedFont font = Walk(folder_.path() / "Tiny_8.c", "Tiny_8");
  EXPECT_EQ(font.glyphs.at(0xB0A1).width, 9u);
  EXPECT_EQ(font.glyphs.at(0xB0A1).distance, 11u);
  EXPECT_EQ(font.glyphs.at(0xB0A1).rows[0], "XXXXXXXXX_______");
}

// A glyph array marked as a missing-glyph shape is drawn by the font behind the file, which has
// the character.
TEST_F(HandEditedFontsTest, AGlyphMarkedMissingIsNoGlyphOfTheFile) {
  ASSERT_EQ(Export({tiny_}, "Ag").status, 0);
  const fs::path file = folder_.path() / "Marked_8.c";
  std::string text = ReadFile(folder_.path() / "Tiny_8.c");
  const std::string header = "GUI_FLASH  const unsigned char acFontHZTiny_8_0041";
  text = Edited(
      text, header + "[8] = {\t/* A 0x4100*/\n__X_____,",
      std::string(cli::kMissingGlyphMark) + "\n" + header + "[8] = {\t/* A 0x4100*/\nXXXXX___,");
  WriteFile(file, text);
  const CommandOutcome run = Export({file.string(), tiny_}, "Ag");
  ASSERT_EQ(run.status, 0) << run.err;
  const ccheck::WalkedFont font = Walk(folder_.path() / "Tiny_8.c", "Tiny_8");
  EXPECT_EQ(font.glyphs.at('A').rows[0], "__X_____");
  EXPECT_NE(run.err.find("Tiny at 8 rows from the generated file Marked_8.c drew 1 glyph(s)"),
            std::string::npos)
      << run.err;
}

// A BDF font keeps its baseline but also its cell: in front of a face whose cell differs it is
// refused like a generated file of another height; alone, its own cell stands.
TEST_F(HandEditedFontsTest, ABdfFontWhoseCellIsNotTheStacksIsRefused) {
  if (!fs::exists(kMono)) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  const std::string tall = WriteTinyBdf(9, 3);
  const std::vector<std::string> common = {"--size", "16", "--name", "Tiny", "--text", "AB"};
  std::vector<std::string> alone = {"--font", tall}, stacked = {"--font", tall, "--font", kMono};
  alone.insert(alone.end(), common.begin(), common.end());
  stacked.insert(stacked.end(), common.begin(), common.end());
  const CommandOutcome own = RunGlyphwright(folder_.path(), alone);
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(Walk(folder_.path() / "Tiny_16.c", "Tiny_16").ySize, 12u);
  const std::string kept = ReadFile(folder_.path() / "Tiny_16.c");
  const CommandOutcome run = RunGlyphwright(folder_.path(), stacked);
  fs::remove(tall);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("has 12-row cells, but the other fonts make a cell of "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(folder_.path() / "Tiny_16.c"), kept);
  EXPECT_EQ(ScratchEntries(folder_.path()), std::vector<std::string>{"Tiny_16.c"});
}

}  // namespace
}  // namespace gw::test

// A generated file, and the BDF copy of one, as fonts of a stack: glyphs finished by hand survive
// the next export, both round trips give the same bytes, and files the driver couldn't walk are
// refused with the line at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "ccheck.h"
#include "command_runner.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kUMing = "/usr/share/fonts/truetype/arphic/uming.ttc";

ccheck::WalkedFont Walk(const fs::path& file, const std::string& fontName) {
  ccheck::WalkedFont font;
  std::string error;
  EXPECT_TRUE(ccheck::CompileAndWalk(file.string(), fontName, &font, &error)) << error;
  return font;
}

// The file with its first line holding `from` changed to `to`.
void Edit(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadFile(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  WriteFile(file, text);
}

int LineOf(const std::string& text, const std::string& part) {
  const std::size_t at = text.find(part);
  return at == std::string::npos
             ? 0
             : 1 + static_cast<int>(
                       std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

class GeneratedFileFontTest : public ::testing::Test {
 protected:
  void SetUp() override { tiny_ = WriteTinyBdf(); }
  void TearDown() override { fs::remove(tiny_); }

  // Exports `text` from the fonts given into `folder` under the name Tiny, at the tiny font's size.
  CommandOutcome Export(const fs::path& folder, std::vector<std::string> fonts,
                        const std::string& text, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments;
    for (const std::string& font : fonts) {
      arguments.push_back("--font");
      arguments.push_back(font);
    }
    for (const char* fixed : {"--size", "8", "--name", "Tiny", "--text"})
      arguments.push_back(fixed);
    arguments.push_back(text);
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunGlyphwright(folder, arguments);
  }

  ScratchFolder folder_;
  std::string tiny_;
};

TEST_F(GeneratedFileFontTest, TheFileAndItsBdfCopyReadBackToTheSameBytes) {
  const fs::path first = folder_.path() / "first", fromC = folder_.path() / "c",
                 fromBdf = folder_.path() / "bdf";
  for (const fs::path& folder : {first, fromC, fromBdf}) fs::create_directory(folder);
  const std::string text = " !Ag啊";
  ASSERT_EQ(Export(first, {tiny_}, text, {"--bdf", "Tiny.bdf"}).status, 0);
  const std::string written = ReadFile(first / "Tiny_8.c");

  const CommandOutcome c = Export(fromC, {(first / "Tiny_8.c").string()}, text);
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(ReadFile(fromC / "Tiny_8.c"), written);
  EXPECT_NE(c.err.find("Tiny at 8 rows from the generated file Tiny_8.c drew 5 glyph(s)"),
            std::string::npos)
      << c.err;

  const CommandOutcome bdf =
      Export(fromBdf, {(first / "Tiny.bdf").string()}, text, {"--bdf", "Tiny.bdf"});
  ASSERT_EQ(bdf.status, 0) << bdf.err;
  EXPECT_EQ(ReadFile(fromBdf / "Tiny_8.c"), written);
  EXPECT_EQ(ReadFile(fromBdf / "Tiny.bdf"), ReadFile(first / "Tiny.bdf"));
}

// The user's workflow: export the strings, fix a glyph in a text editor, add a string, export
// again with the edited file in front of the font; the fix stays and the new glyph comes from the
// font. A glyph the file holds that the new export doesn't need is no error.
TEST_F(GeneratedFileFontTest, AGlyphEditedInTheFileSurvivesAReExportWithANewText) {
  ASSERT_EQ(Export(folder_.path(), {tiny_}, "Ag").status, 0);
  const fs::path file = folder_.path() / "Tiny_8.c";
  const ccheck::WalkedFont before = Walk(file, "Tiny_8");
  // A's top row gets a pixel of its own.
  Edit(file, "__X_____,", "X_X_____,");

  const CommandOutcome again = Export(folder_.path(), {file.string(), tiny_}, "A!");
  ASSERT_EQ(again.status, 0) << again.err;
  const ccheck::WalkedFont after = Walk(file, "Tiny_8");
  EXPECT_EQ(after.glyphs.size(), 2u);
  const TinyGlyph& exclam = TinyGlyphs().at('!');
  EXPECT_EQ(after.ySize, static_cast<unsigned>(kTinyCellHeight));
  for (int y = 0; y < kTinyCellHeight; ++y) {
    EXPECT_EQ(after.glyphs.at('!').rows[y].substr(0, exclam.width), exclam.rows[y]) << y;
  }
  EXPECT_NE(after.glyphs.at('A').rows, before.glyphs.at('A').rows);
  EXPECT_EQ(after.glyphs.at('A').rows[0], "X_X_____");
  for (int y = 1; y < kTinyCellHeight; ++y)
    EXPECT_EQ(after.glyphs.at('A').rows[y], before.glyphs.at('A').rows[y]) << y;
  EXPECT_NE(again.err.find("Tiny at 8 rows from the generated file Tiny_8.c drew 1 glyph(s)"),
            std::string::npos)
      << again.err;
  EXPECT_NE(again.err.find("Tiny at 8 px bitmap strike drew 1 glyph(s)"), std::string::npos)
      << again.err;
}

// An edited file in front of a CJK face: the face draws what the file lacks, in one cell.
TEST_F(GeneratedFileFontTest, AnEditedFileInFrontOfAFaceDrawsFromBoth) {
  if (!fs::exists(kUMing)) GTEST_SKIP() << "AR PL UMing is not installed";
  const std::vector<std::string> face = {"--font", kUMing, "--size", "16", "--name", "Ui"};
  std::vector<std::string> first = face;
  first.insert(first.end(), {"--text", "温度"});
  ASSERT_EQ(RunGlyphwright(folder_.path(), first).status, 0);
  const fs::path file = folder_.path() / "Ui_16.c";
  const ccheck::WalkedFont original = Walk(file, "Ui_16");
  // The fixes file: the export under another name, with 温's first row inked from edge to edge.
  std::string fixes =
      std::regex_replace(ReadFile(file), std::regex("Ui_16"), std::string("Fixes_16"));
  const std::string firstRow = original.glyphs.at(0xCEC2).rows[0];
  const std::size_t row = fixes.find(firstRow.substr(0, 8) + "," + firstRow.substr(8) + ",",
                                     fixes.find("acFontHZFixes_16_cec2["));
  ASSERT_NE(row, std::string::npos);
  fixes.replace(row, 18, "XXXXXXXX,XXXXXXXX,");
  WriteFile(folder_.path() / "Fixes_16.c", fixes);

  std::vector<std::string> stacked = {"--font", (folder_.path() / "Fixes_16.c").string()};
  stacked.insert(stacked.end(), face.begin(), face.end());
  stacked.insert(stacked.end(), {"--text", "温度设置"});
  const CommandOutcome run = RunGlyphwright(folder_.path(), stacked);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Fixes at 16 rows from the generated file Fixes_16.c drew 2 glyph(s)"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("AR PL UMing CN at 16 px (its bitmap strike) drew 2 glyph(s)"),
            std::string::npos)
      << run.err;
  const ccheck::WalkedFont both = Walk(file, "Ui_16");
  EXPECT_EQ(both.ySize, original.ySize);
  EXPECT_EQ(both.glyphs.at(0xCEC2).rows[0], "XXXXXXXXXXXXXXXX");
  for (std::size_t y = 1; y < original.glyphs.at(0xCEC2).rows.size(); ++y)
    EXPECT_EQ(both.glyphs.at(0xCEC2).rows[y], original.glyphs.at(0xCEC2).rows[y]) << y;
  EXPECT_EQ(both.glyphs.size(), 4u);
}

// Cells of another height have no baseline to line up with: refused, with why, file kept.
TEST_F(GeneratedFileFontTest, CellsOfAnotherHeightThanTheStacksAreRefused) {
  if (!fs::exists(kMono)) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  ASSERT_EQ(RunGlyphwright(folder_.path(),
                           {"--font", kMono, "--size", "8", "--text", "A", "--name", "Mono"})
                .status,
            0);
  const ccheck::WalkedFont mono = Walk(folder_.path() / "Mono_8.c", "Mono_8");
  ASSERT_NE(mono.ySize, static_cast<unsigned>(kTinyCellHeight));
  ASSERT_EQ(Export(folder_.path(), {tiny_}, "g").status, 0);
  const std::string kept = ReadFile(folder_.path() / "Tiny_8.c");

  const CommandOutcome run =
      Export(folder_.path(), {(folder_.path() / "Mono_8.c").string(), tiny_}, "Ag");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("has " + std::to_string(mono.ySize) +
                         "-row cells, but the other fonts "
                         "make a cell of 8 rows"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(folder_.path() / "Tiny_8.c"), kept);
}

// A file the target's driver couldn't walk is refused, naming the line at fault.
TEST_F(GeneratedFileFontTest, ABrokenChainOrACutRecordIsRefusedWithItsLine) {
  ASSERT_EQ(Export(folder_.path(), {tiny_}, "Ag啊").status, 0);
  const fs::path file = folder_.path() / "Tiny_8.c";
  const std::string good = ReadFile(file);
  const fs::path broken = folder_.path() / "Broken_8.c";

  // The record for A links on to one that isn't there.
  const std::string link = "(void *)&GUI_FontHZTiny_8_Prop0067";
  std::string unlinked = good;
  const std::size_t at = unlinked.find(link);
  ASSERT_NE(at, std::string::npos);
  unlinked.replace(at, link.size(), "(void *)&GUI_FontHZTiny_8_Prop0068");
  const int linkingRecord = LineOf(good, "GUI_FontHZTiny_8_Prop0041=");
  // The file ends inside the first glyph's array.
  const std::size_t firstArray = good.find("GUI_FLASH  const unsigned char");
  const std::string cut = good.substr(0, firstArray + 80);
  const int cutRecord = LineOf(good, "GUI_FLASH  const unsigned char");

  for (const auto& [content, expected] : std::vector<std::pair<std::string, std::string>>{
           {unlinked, "Broken_8.c:" + std::to_string(linkingRecord) +
                          ": the range chain links to "
                          "GUI_FontHZTiny_8_Prop0068"},
           {cut, "Broken_8.c:" + std::to_string(cutRecord) +
                     ": the definition that starts here is "
                     "cut short"}}) {
    WriteFile(broken, content);
    const CommandOutcome run = Export(folder_.path(), {broken.string(), tiny_}, "A");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Broken_8.c"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(file), good);
  }
}

}  // namespace
}  // namespace gw::test

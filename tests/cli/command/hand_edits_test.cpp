// Glyphs finished by hand in a generated file that is also the export's output: no export replaces
// them with another font's glyphs or gives the file boxes for characters no font draws, edits that
// leave the file are named first, the summary and the report say which glyphs are edits, --revert
// puts one back, and --comments utf-8 makes the characters searchable.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "ccheck.h"
#include "command_runner.h"
#include "gray_png.h"
#include "preview.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// A's top row in the tiny font is "__X__"; the edit inks its first column too.
constexpr const char* kExportedRowOfA = "__X_____,";
constexpr const char* kEditedRowOfA = "X_X_____,";

class HandEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tiny_ = WriteTinyBdf();
    const CommandOutcome first = Export({tiny_}, "A!啊");
    ASSERT_EQ(first.status, 0) << first.err;
    std::string text = ReadFile(file());
    const std::size_t row = text.find(kExportedRowOfA, text.find("acFontHZTiny_8_0041"));
    ASSERT_NE(row, std::string::npos);
    text.replace(row, std::string(kEditedRowOfA).size(), kEditedRowOfA);
    WriteFile(file(), text);
    edited_ = text;
  }
  void TearDown() override { fs::remove(tiny_); }

  fs::path file() const { return folder_.path() / "Tiny_8.c"; }

  CommandOutcome Export(const std::vector<std::string>& fonts, const std::string& text,
                        std::vector<std::string> more = {}) {
    std::vector<std::string> arguments;
    for (const std::string& font : fonts) arguments.insert(arguments.end(), {"--font", font});
    arguments.insert(arguments.end(), {"--size", "8", "--name", "Tiny", "--text", text});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunGlyphwright(folder_.path(), arguments);
  }

  ScratchFolder folder_;
  std::string tiny_;
  std::string edited_;
};

// The mistakes people make in the order of the fonts: each is refused and the file keeps every
// byte, edits included.
TEST_F(HandEditsTest, AnExportThatWouldLoseAnEditIsRefusedAndTheFileKept) {
  const struct {
    const char* what;
    std::vector<std::string> fonts;
    const char* text;
    const char* message;
  } cases[] = {
      {"the face before the file",
       {"FACE", "Tiny_8.c"},
       "A!啊",
       "fonts in front of it draw glyphs it holds differently: A (0x0041); they would be lost. "
       "Give --font Tiny_8.c before the other fonts to keep them"},
      {"the face forgotten",
       {"Tiny_8.c"},
       "A!啊g",
       "no font of the stack draws g (0x0067), and 'Tiny_8.c', which this export writes, would "
       "take missing-glyph boxes for them"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> fonts;
    for (const std::string& font : c.fonts) fonts.push_back(font == "FACE" ? tiny_ : font);
    const CommandOutcome run = Export(fonts, c.text);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
    EXPECT_EQ(ReadFile(file()), edited_) << c.what;
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"Tiny_8.c"}) << c.what;
  }
}

// The BDF copy of an export is a file of edits too: written over by --bdf, it keeps its glyphs.
TEST_F(HandEditsTest, ABdfCopyWrittenOverKeepsItsEdits) {
  ASSERT_EQ(Export({tiny_}, "A!啊", {"--name", "Copy", "--bdf", "copy.bdf"}).status, 0);
  const fs::path copy = folder_.path() / "copy.bdf";
  std::string text = ReadFile(copy);
  const std::size_t a = text.find("STARTCHAR uni0041");
  const std::size_t row = text.find("BITMAP\n", a) + 7;
  text.replace(row, 2, "A0");  // __X__ becomes X_X__
  WriteFile(copy, text);
  const CommandOutcome refused =
      Export({tiny_, copy.string()}, "A!啊", {"--name", "Copy", "--bdf", "copy.bdf"});
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("'copy.bdf' is the file this export writes"), std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFile(copy), text);
  const CommandOutcome kept =
      Export({copy.string(), tiny_}, "A!啊", {"--name", "Copy", "--bdf", "copy.bdf"});
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(ReadFile(folder_.path() / "Copy_8.c").find(kEditedRowOfA), std::string::npos);
  EXPECT_NE(kept.err.find("copy.bdf: 1 of its glyph(s) in this export differ"), std::string::npos)
      << kept.err;
}

// The file first: its edit stays, the summary and the report name it, the sheet underlines it, and
// the characters the face adds join the file.
TEST_F(HandEditsTest, TheFileFirstKeepsItsEditAndSaysWhichGlyphsAreEdits) {
  const CommandOutcome run =
      Export({"Tiny_8.c", tiny_}, "A!啊g", {"--report", "r.txt", "--preview", "p.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string written = ReadFile(file());
  EXPECT_NE(written.find(kEditedRowOfA), std::string::npos);
  EXPECT_NE(written.find("acFontHZTiny_8_0067"), std::string::npos);
  EXPECT_NE(run.err.find("Tiny_8.c: 1 of its glyph(s) in this export differ from what the fonts "
                         "behind it draw (edited): A (0x0041)\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(ReadFile(folder_.path() / "r.txt")
                .find("Glyphs finished by hand that this export keeps:\n  A (0x0041) edited in "
                      "Tiny_8.c: differs from Tiny\n"),
            std::string::npos);

  // The sheet: A's label is underlined, the others' are not.
  Gray sheet;
  std::string error;
  ASSERT_TRUE(ReadGray(folder_.path() / "p.png", &sheet, &error)) << error;
  const std::vector<cli::FileGlyph> glyphs = cli::GlyphRecordsOfText(written, "Tiny_8");
  ASSERT_EQ(glyphs.size(), 4u);  // ! A g 啊
  const int boxWidth = sheet.width / cli::kSheetColumns;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const int x = static_cast<int>(i) * boxWidth + cli::kSheetPadding;
    const int y = cli::kSheetPadding + cli::kSheetLabelHeight;
    int underlined = 0;
    for (int dx = 0; dx < cli::kSheetLabelWidth; ++dx)
      underlined +=
          sheet.pixels[static_cast<std::size_t>(y) * sheet.width + x + dx] == cli::kPreviewInk;
    EXPECT_EQ(underlined, glyphs[i].code == 0x41 ? cli::kSheetLabelWidth : 0)
        << std::hex << glyphs[i].code;
  }
}

// A string that left the firmware takes its glyphs out of the file, but an edited one only with a
// warning that names it and says how to keep it.
TEST_F(HandEditsTest, AnEditTheExportNoLongerNeedsIsNamedBeforeItLeaves) {
  const CommandOutcome run = Export({"Tiny_8.c", tiny_}, "!啊");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: 'Tiny_8.c' holds 1 edited glyph(s) this export no longer "
                         "needs, and they leave the file: A (0x0041). To keep edits whatever the "
                         "texts need, keep them in a file of their own in front"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(file()).find("acFontHZTiny_8_0041"), std::string::npos);
}

// --revert draws a glyph from the fonts behind again: the face's own A comes back, byte for byte
// the first export's, and nothing is called an edit any more.
TEST_F(HandEditsTest, RevertPutsOneGlyphBackToTheFace) {
  const CommandOutcome fresh = RunGlyphwright(
      folder_.path(), {"--font", tiny_, "--size", "8", "--name", "Fresh", "--text", "A!啊"});
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  for (const char* revert : {"A", "0x0041"}) {
    WriteFile(file(), edited_);
    const CommandOutcome run = Export({"Tiny_8.c", tiny_}, "A!啊", {"--revert", revert});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(file()), std::regex_replace(ReadFile(folder_.path() / "Fresh_8.c"),
                                                   std::regex("Fresh"), "Tiny"))
        << revert;
    EXPECT_EQ(run.err.find("(edited)"), std::string::npos) << run.err;
  }
  const CommandOutcome bad = Export({"Tiny_8.c", tiny_}, "A", {"--revert", "0xZZ"});
  EXPECT_EQ(bad.status, 2) << bad.err;
}

// UTF-8 comments: an editor's search for the character finds its glyph; everything but the
// comments is the default file's, which keeps its GBK bytes.
TEST_F(HandEditsTest, Utf8CommentsChangeNothingButTheComments) {
  const auto stripped = [](std::string text) {
    return std::regex_replace(text, std::regex("/\\*[^*]*\\*/"), "");
  };
  const CommandOutcome gbk = Export({tiny_}, "A啊", {"--name", "Gbk"});
  const CommandOutcome utf8 = Export({tiny_}, "A啊", {"--name", "Utf8", "--comments", "utf-8"});
  ASSERT_EQ(gbk.status, 0) << gbk.err;
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  const std::string gbkFile = ReadFile(folder_.path() / "Gbk_8.c");
  const std::string utf8File = ReadFile(folder_.path() / "Utf8_8.c");
  EXPECT_NE(gbkFile.find("/* \xB0\xA1 0xb0a1*/"), std::string::npos);
  for (const char* comment : {"/* 啊 0xb0a1*/", "/* 啊 96 */", "/*啊--啊*/"})
    EXPECT_NE(utf8File.find(comment), std::string::npos) << comment;
  EXPECT_EQ(std::regex_replace(stripped(gbkFile), std::regex("Gbk"), "X"),
            std::regex_replace(stripped(utf8File), std::regex("Utf8"), "X"));
  ccheck::WalkedFont walked;
  std::string error;
  EXPECT_TRUE(
      ccheck::CompileAndWalk((folder_.path() / "Utf8_8.c").string(), "Utf8_8", &walked, &error))
      << error;
}

}  // namespace
}  // namespace gw::test

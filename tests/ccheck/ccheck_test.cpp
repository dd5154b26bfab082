// The check itself: it must read a well-formed font back exactly and refuse broken ones.
#include "ccheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace gw::ccheck {
namespace {

// The two codes of the smallest example: 'A' (5 pixels wide) and 0xB0A1 (11 pixels), 3 rows.
const char* const kTinyGlyphs =
    "#include \"..\\core\\GUI.H\" \n#ifndef GUI_FLASH \n\t#define GUI_FLASH \n#endif \n"
    "extern GUI_FLASH const GUI_FONT GUI_FontHZ_Tiny_3;\n\n"
    "GUI_FLASH  const unsigned char acFontHZTiny_3_0041[3] = {\t/* A 0x4100*/\n"
    "__X_____,\n_X_X____,\nXXXXX___,\n};\n\n"
    "GUI_FLASH  const unsigned char acFontHZTiny_3_b0a1[6] = {\t/* \xb0\xa1 0xb0a1*/\n"
    "XXXXXXXX,XXX_____,\n_____X__,________,\n________,__X_____,\n};\n\n"
    "GUI_FLASH const GUI_CHARINFO GUI_FontHZTiny_3_CharInfo[] = {\n"
    "{ 5, 5, 1, (void GUI_FLASH *)&acFontHZTiny_3_0041},/* A 0 */\n"
    "{ 11, 11, 2, (void GUI_FLASH *)&acFontHZTiny_3_b0a1},/* \xb0\xa1 96 */\n"
    "};\n\n";

// The range for 0xB0A1 is defined first because the one for 0x0041 takes its address. The links
// still rise, from 0x0041 to 0xB0A1 and then to null, as the reader demands.
const char* const kTinyChain =
    "/*\xb0\xa1--\xb0\xa1*/\n\n"
    "GUI_FLASH const GUI_FONT_PROP GUI_FontHZTiny_3_Propb0a1= {\n      0xb0a1,\n      0xb0a1,\n"
    "      &GUI_FontHZTiny_3_CharInfo[1],\n      (void *)0 \n};\n"
    "/*A--A*/\n"
    "GUI_FLASH  const GUI_FONT_PROP GUI_FontHZTiny_3_Prop0041= {\n      0x0041,\n      0x0041,\n"
    "      &GUI_FontHZTiny_3_CharInfo[0],\n      (void *)&GUI_FontHZTiny_3_Propb0a1 \n};\n";

// The numbers are cell height 3, line distance 3 and both magnifications 1. The last field points
// at the lowest range, where the walk starts.
const char* const kTinyDescriptor =
    "GUI_FLASH const GUI_FONT GUI_FontHZ_Tiny_3 = {\n      GUI_FONTTYPE_PROP_SJIS, \n      3, \n"
    "      3, \n      1,  \n      1,  \n      (void GUI_FLASH *)&GUI_FontHZTiny_3_Prop0041\n};\n";

// The order matters to C: the chain refers to the character table, and the descriptor to the
// chain.
std::string TinyFont() { return std::string(kTinyGlyphs) + kTinyChain + kTinyDescriptor; }

// Changes only the first occurrence. If from is not found the test fails, so a broken case cannot
// quietly run on an intact font.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class CcheckTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    // The process id keeps test processes running at the same time apart. Within one process each
    // call overwrites the same file.
    path_ = std::filesystem::temp_directory_path() /
            ("gw-ccheck-test-" + std::to_string(getpid()) + ".c");
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before a compiler opens it.
    std::ofstream(path_, std::ios::binary) << text;
    return path_.string();
  }
  // A test that never calls Write leaves path_ empty, and then there is nothing to remove.
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

TEST_F(CcheckTest, ReadsEveryCodeBackThroughTheChain) {
  WalkedFont font;
  std::string error;
  // The name is what follows GUI_FontHZ_ in the descriptor, so it includes the _3.
  ASSERT_TRUE(CompileAndWalk(Write(TinyFont()), "Tiny_3", &font, &error)) << error;
  EXPECT_EQ(font.ySize, 3u);
  EXPECT_EQ(font.yDist, 3u);
  EXPECT_EQ(font.xMag, 1u);
  EXPECT_EQ(font.yMag, 1u);
  ASSERT_EQ(font.glyphs.size(), 2u);
  const WalkedGlyph& a = font.glyphs.at(0x0041);
  EXPECT_EQ(a.width, 5u);
  EXPECT_EQ(a.distance, 5u);
  EXPECT_EQ(a.bytesPerLine, 1u);
  EXPECT_EQ(a.rows, (std::vector<std::string>{"__X_____", "_X_X____", "XXXXX___"}));
  const WalkedGlyph& ah = font.glyphs.at(0xB0A1);
  EXPECT_EQ(ah.width, 11u);
  EXPECT_EQ(ah.bytesPerLine, 2u);
  // Each row joins two bytes into 16 characters: the 11 pixels of the glyph and 5 of padding. The
  // first row, XXXXXXXX and XXX_____, becomes eleven X's and five underscores.
  EXPECT_EQ(ah.rows,
            (std::vector<std::string>{"XXXXXXXXXXX_____", "_____X__________", "__________X_____"}));
}

TEST_F(CcheckTest, TheMapFormGivesTheSameGlyphs) {
  std::map<unsigned, WalkedGlyph> glyphs;
  std::string error;
  ASSERT_TRUE(CompileAndWalk(Write(TinyFont()), "Tiny_3", &glyphs, &error)) << error;
  EXPECT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs.at(0x0041).rows.at(2), "XXXXX___");
}

struct BrokenCase {
  const char* what;
  std::string text;
  const char* expectedInError;
};

// The cases fail at different stages: the first three when font.c is compiled, the short array in
// the size check after the walk, the falling chain in the reader, and the renamed descriptor at
// link time.
TEST_F(CcheckTest, RefusesFilesTheTargetCouldNotUse) {
  // The short array also loses a row, since three initializers for two elements would already stop
  // the compile; the driver still reads 3 rows of 1 byte. The falling chain needs a forward
  // declaration because its two ranges point at each other.
  const BrokenCase cases[] = {
      {"an identifier that is not C",
       Replaced(TinyFont(), "acFontHZTiny_3_0041[3]", "acFontHZ@Tiny_3_0041[3]"), "font.c"},
      {"a cell height that does not fit the descriptor's byte",
       Replaced(TinyFont(), "PROP_SJIS, \n      3, ", "PROP_SJIS, \n      300, "), "font.c"},
      {"too many row bytes for the array",
       Replaced(TinyFont(), "XXXXX___,\n};", "XXXXX___,________,\n};"), "font.c"},
      {"an array shorter than the rows the driver reads",
       Replaced(Replaced(TinyFont(), "acFontHZTiny_3_0041[3]", "acFontHZTiny_3_0041[2]"),
                "_X_X____,\nXXXXX___,", "XXXXX___,"),
       "holds 2 bytes but the driver reads 3"},
      {"a chain that falls back to a lower range",
       Replaced(Replaced(TinyFont(), "(void *)0 \n", "(void *)&GUI_FontHZTiny_3_Prop0041 \n"),
                "const GUI_FONT_PROP GUI_FontHZTiny_3_Propb0a1",
                "const GUI_FONT_PROP GUI_FontHZTiny_3_Prop0041;\nGUI_FLASH const GUI_FONT_PROP "
                "GUI_FontHZTiny_3_Propb0a1"),
       "does not lie above"},
      {"a descriptor under another name",
       Replaced(TinyFont(), "GUI_FONT GUI_FontHZ_Tiny_3 = {", "GUI_FONT GUI_FontHZ_Tiny_4 = {"),
       "GUI_FontHZ_Tiny_3"},
  };
  for (const BrokenCase& broken : cases) {
    WalkedFont font;
    std::string error;
    EXPECT_FALSE(CompileAndWalk(Write(broken.text), "Tiny_3", &font, &error)) << broken.what;
    // Checking the message as well shows that the file was refused at the expected stage, not
    // merely that something went wrong.
    EXPECT_NE(error.find(broken.expectedInError), std::string::npos)
        << broken.what << ": " << error;
  }
}

// The font file is valid and does exist, because the file is read before the name is checked;
// otherwise the error would be about reading.
TEST_F(CcheckTest, RefusesAFontNameThatIsNoIdentifier) {
  WalkedFont font;
  std::string error;
  EXPECT_FALSE(CompileAndWalk(Write(TinyFont()), "@Tiny_3", &font, &error));
  EXPECT_NE(error.find("no C identifier"), std::string::npos) << error;
}

// The read comes before any scratch folder or compiler is used, so this fails early with the path
// in the message.
TEST_F(CcheckTest, AMissingFileIsAnError) {
  WalkedFont font;
  std::string error;
  EXPECT_FALSE(CompileAndWalk("/nonexistent/font.c", "Tiny_3", &font, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace gw::ccheck

// The readers on files as a person or another tool writes them: byte arrays in any layout, wider
// rows than needed, continued preprocessor lines with Windows line ends, ranges over short
// tables, missing-glyph marks; and BDF glyphs whose advance differs from their box.
#include <gtest/gtest.h>

#include "bdf_font.h"
#include "command_runner.h"
#include "generated_font.h"
#include "missing_glyph_mark.h"
#include "test_files.h"

namespace gw::cli {
namespace {

// Another tool's file: byte values in lines of its own layout, each glyph's rows three bytes
// apart though ten pixels need two, a one-line macro continued with CRLF line ends before the
// table, and a range of 'A'..`range_last` over the table's two entries.
std::string OtherToolsFile(const std::string& rangeLast = "0x42") {
  std::string text =
      "/* written by another tool */\r\n"
      "static const unsigned char glyph_A[12] = { 0xFF, 0xC0, 0x00,  0x80, 0x40, 0x00,\r\n"
      "  0x80, 0x40, 0x00, 0xFF, 0xC0, 0x00 };\r\n"
      "static const unsigned char glyph_B[8] = {0x3C,0x00,0x42,0x00,\r\n"
      "                                         0x42,0x00,0x3C,0x00};\r\n"
      "#define FONT_NOTE \\\r\n"
      "  \"ten pixels in three bytes a row\"\r\n"
      "const GUI_CHARINFO Other_CharInfo[2] = {\r\n"
      "  { 10, 11, 3, glyph_A },\r\n"
      "  {  9, 11, 2, glyph_B },\r\n"
      "};\r\n"
      "const GUI_FONT_PROP Other_Prop = { 0x41, " +
      rangeLast +
      ", &Other_CharInfo[0], (void *)0 };\r\n"
      "const GUI_FONT GUI_FontHZ_Other = { GUI_FONTTYPE_PROP_SJIS, 4, 4, 1, 1, &Other_Prop };\r\n";
  return text;
}

std::vector<std::string> RowsOf(const DriverGlyph& glyph, unsigned height) {
  std::vector<std::string> rows;
  for (unsigned y = 0; y < height; ++y) {
    std::string row;
    for (unsigned x = 0; x < glyph.xSize; ++x) row += glyph.Ink(x, y) ? 'X' : '_';
    rows.push_back(row);
  }
  return rows;
}

class HandWrittenFontsTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_.path() / name;
    test::WriteFile(file, text);
    return file;
  }
  test::ScratchFolder folder_;
};

// Rows are BytesPerLine apart, not as many bytes as the width needs: 'A' keeps its pixels.
TEST_F(HandWrittenFontsTest, RowsWiderThanTheWidthNeedsKeepTheirPixels) {
  GeneratedFont font;
  std::string error;
  ASSERT_TRUE(font.Read(Write("other.c", OtherToolsFile()).string(), "", &error)) << error;
  const DriverGlyph* a = font.Find('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(RowsOf(*a, 4),
            (std::vector<std::string>{"XXXXXXXXXX", "X________X", "X________X", "XXXXXXXXXX"}));
  EXPECT_EQ(RowsOf(*font.Find('B'), 4),
            (std::vector<std::string>{"__XXXX___", "_X____X__", "_X____X__", "__XXXX___"}));
}

// The entry's first field is the width, the second the advance.
TEST_F(HandWrittenFontsTest, TheWidthIsTheFirstFieldAndTheAdvanceTheSecond) {
  GeneratedFont font;
  std::string error;
  ASSERT_TRUE(font.Read(Write("other.c", OtherToolsFile()).string(), "", &error)) << error;
  EXPECT_EQ(font.Find('B')->xSize, 9u);
  EXPECT_EQ(font.Find('B')->xDist, 11u);
}

// Every code of a range is checked against the table, not only its first.
TEST_F(HandWrittenFontsTest, ARangeBeyondItsTableIsRefused) {
  GeneratedFont font;
  std::string error;
  EXPECT_FALSE(font.Read(Write("other.c", OtherToolsFile("0x43")).string(), "", &error));
  EXPECT_NE(error.find("other.c:12: Other_Prop needs entries 0..2 of Other_CharInfo, which has 2"),
            std::string::npos)
      << error;
  EXPECT_EQ(font.Find('A'), nullptr);
}

// A macro continued onto the next line (CRLF, as a Windows editor leaves it, or blanks after the
// backslash) is part of the preprocessor line: its second line is no code.
TEST_F(HandWrittenFontsTest, AContinuedPreprocessorLineBeforeTheTableIsPassedOver) {
  std::string blanks = OtherToolsFile();
  blanks.replace(blanks.find("FONT_NOTE \\\r\n"), 13, "FONT_NOTE \\ \t\n");
  std::string comment = OtherToolsFile();
  comment.replace(comment.find("FONT_NOTE \\\r\n"), 13, "FONT_NOTE /* a\r\n note */ \\\r\n");
  for (const std::string& text : {OtherToolsFile(), blanks, comment}) {
    GeneratedFont font;
    std::string error;
    EXPECT_TRUE(font.Read(Write("other.c", text).string(), "", &error)) << error;
    EXPECT_NE(font.Find('B'), nullptr);
  }
}

// The mark goes on the line just above the array; the driver still reaches the glyph.
TEST_F(HandWrittenFontsTest, AMarkedArrayIsAMissingGlyphTheDriverStillDraws) {
  std::string text = OtherToolsFile();
  const std::size_t b = text.find("static const unsigned char glyph_B");
  text.insert(b, std::string(kMissingGlyphMark) + "\n");
  GeneratedFont font;
  std::string error;
  ASSERT_TRUE(font.Read(Write("other.c", text).string(), "", &error)) << error;
  EXPECT_TRUE(font.IsMarkedMissing('B'));
  EXPECT_FALSE(font.IsMarkedMissing('A'));
  EXPECT_NE(font.Find('B'), nullptr);
  // A mark with another line between it and the array marks nothing.
  text.insert(text.find("static const unsigned char glyph_B"), "\n");
  ASSERT_TRUE(font.Read(Write("other.c", text).string(), "", &error)) << error;
  EXPECT_FALSE(font.IsMarkedMissing('B'));
}

const char* const kBdf =
    "STARTFONT 2.1\n"
    "FONT -hand-Fixes-Medium-R-Normal--4-40-75-75-P-50-ISO10646-1\n"
    "SIZE 4 75 75\n"
    "FONTBOUNDINGBOX 6 4 0 -1\n"
    "STARTPROPERTIES 4\n"
    "FAMILY_NAME \"Fixes\"\n"
    "FONT_ASCENT 3\n"
    "FONT_DESCENT 1\n"
    "COPYRIGHT \"hand-drawn\"\n"
    "ENDPROPERTIES\n"
    "CHARS 3\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "SWIDTH 1000 0\n"
    "DWIDTH 4 0\n"
    "BBX 6 3 0 0\n"
    "BITMAP\n"
    "FC\n"
    "84\n"
    "fc\n"
    "ENDCHAR\n"
    "STARTCHAR gb80\n"
    "ENCODING -1 128\n"
    "DWIDTH 7 0\n"
    "BBX 2 1 1 -1\n"
    "BITMAP\n"
    "C0\n"
    "ENDCHAR\n"
    // Rows of no columns, as the fuzzer once wrote them.
    "STARTCHAR B\n"
    "ENCODING 66\n"
    "DWIDTH 3 0\n"
    "BBX 0 2 0 0\n"
    "BITMAP\n"
    "00\n"
    "00\n"
    "ENDCHAR\n"
    "ENDFONT\n";

// DWIDTH apart from the box is the advance; a code without a character is kept under its own.
TEST_F(HandWrittenFontsTest, ABdfGlyphKeepsItsBoxAndItsAdvance) {
  BdfFont font;
  std::string error;
  ASSERT_TRUE(font.Read(Write("fixes.bdf", kBdf).string(), &error)) << error;
  EXPECT_EQ(font.ascent(), 3);
  EXPECT_EQ(font.descent(), 1);
  EXPECT_EQ(font.pixelSize(), 4);
  EXPECT_EQ(font.familyName(), "Fixes");
  EXPECT_EQ(font.copyright(), "hand-drawn");
  const BdfGlyph* a = font.OfCharacter(U'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 6);
  EXPECT_EQ(a->advance, 4);
  EXPECT_TRUE(a->Ink(5, 1));
  EXPECT_FALSE(a->Ink(4, 1));
  const BdfGlyph* own = font.OfOwnCode(0x80);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->left, 1);
  EXPECT_EQ(own->bottom, -1);
  EXPECT_EQ(own->advance, 7);
  EXPECT_EQ(font.OfCharacter(0x80), nullptr);
  ASSERT_NE(font.OfCharacter(U'B'), nullptr);
  EXPECT_EQ(font.OfCharacter(U'B')->width, 0);
  EXPECT_EQ(font.OfCharacter(U'B')->advance, 3);
  EXPECT_EQ(font.DefaultGlyph(), nullptr);
}

}  // namespace
}  // namespace gw::cli

// The character-information table: metrics, order, numbering and pointers.
#include "char_info.h"

#include <gtest/gtest.h>

#include "code_selection.h"
#include "export_fixture.h"

namespace gw {
namespace {

using test::ExportFixture;
using test::ScriptedGlyph;

// Checks the text WriteCharInfoHZ emits and the figures GetCharMetricsHZ returns for one code. The
// tests script glyph sizes on the fake surface or keep its defaults, select codes, then capture
// the table and compare it as text. An entry holds the width, a second width, the bytes per line,
// a pointer to the glyph's array and a comment with the entry's number.
class CharInfoTest : public ExportFixture {};

TEST_F(CharInfoTest, TwoEntryTableOfTiny3) {
  surface.Script("A", {5, 3, {}});
  surface.Script("\xB0\xA1", {11, 3, {}});
  SetCharsFromText("A\xB0\xA1");
  const std::string table = Capture([] { EXPECT_TRUE(WriteCharInfoHZ()); });
  // Two-byte entries are numbered from 96 however few single-byte ones precede them: A is 0 and
  // the next entry is 96, not 1.
  EXPECT_EQ(table,
            "GUI_FLASH const GUI_CHARINFO GUI_FontHZTiny_3_CharInfo[] = {\n"
            "{ 5, 5, 1, (void GUI_FLASH *)&acFontHZTiny_3_0041},/* A 0 */\n"
            "{ 11, 11, 2, (void GUI_FLASH *)&acFontHZTiny_3_b0a1},/* \xB0\xA1 96 */\n"
            "};\n\n");
  // rfind with position 0 is a prefix test: writing the table may measure glyphs but must not draw
  // them.
  for (const std::string& call : surface.calls) EXPECT_EQ(call.rfind("measure", 0), 0u) << call;
}

TEST_F(CharInfoTest, MetricsFollowTheMeasuredWidth) {
  struct Case {
    int width;
    // The width keeps its low byte, while the bytes per line round the full width up to whole
    // bytes: 300 gives 300 - 256 = 44, but (300 + 7) / 8 = 38.
    int widthByte, bytesPerLine;
  } const cases[] = {{8, 8, 1}, {9, 9, 2}, {0, 0, 0}, {1, 1, 1}, {255, 255, 32}, {300, 44, 38}};
  for (const Case& c : cases) {
    surface.Script("M", {c.width, 4, {}});
    const GlyphMetrics metrics = GetCharMetricsHZ('M', 0);
    EXPECT_EQ(metrics.width, c.widthByte) << c.width;
    EXPECT_EQ(metrics.widthAgain, c.widthByte) << c.width;
    EXPECT_EQ(metrics.bytesPerLine, c.bytesPerLine) << c.width;
  }
}

TEST_F(CharInfoTest, TableRefusesAGlyphWiderThanTheTargetHolds) {
  // The first glyph is too wide itself; the second is 9 wide, but its advance of 256 is one more
  // than a byte holds.
  for (const ScriptedGlyph& glyph :
       {ScriptedGlyph{300, 4, {}}, ScriptedGlyph{9, 4, {}, true, 256}}) {
    surface.Script("M", glyph);
    SetCharsFromText("M");
    Capture([] { EXPECT_FALSE(WriteCharInfoHZ()); });
  }
}

// A font's own advance is the entry's second width; without one both are the width.
TEST_F(CharInfoTest, AnAdvanceApartFromTheWidthIsTheSecondField) {
  surface.Script("A", {16, 3, {}, true, 12});
  surface.Script("B", {9, 3, {}, true, 11});
  surface.Script("C", {0, 3, {}, true, 4});
  // A negative advance counts as none, so D gets 7 twice. Bytes per line follow the width alone: C
  // has an advance of 4 and still 0 bytes.
  surface.Script("D", {7, 3, {}, true, -1});
  SetCharsFromText("ABCD");
  const std::string table = Capture([] { EXPECT_TRUE(WriteCharInfoHZ()); });
  EXPECT_NE(table.find("{ 16, 12, 2, (void GUI_FLASH *)&acFontHZTiny_3_0041}"), std::string::npos)
      << table;
  EXPECT_NE(table.find("{ 9, 11, 2, (void GUI_FLASH *)&acFontHZTiny_3_0042}"), std::string::npos);
  EXPECT_NE(table.find("{ 0, 4, 0, (void GUI_FLASH *)&acFontHZTiny_3_0043}"), std::string::npos);
  EXPECT_NE(table.find("{ 7, 7, 1, (void GUI_FLASH *)&acFontHZTiny_3_0044}"), std::string::npos);
  const GlyphMetrics metrics = GetCharMetricsHZ('A', 0);
  EXPECT_EQ(metrics.width, 16);
  EXPECT_EQ(metrics.widthAgain, 12);
}

TEST_F(CharInfoTest, SkippedRowsGetNoEntryAndNoNumber) {
  SetCharsFromText("\xA9\xFE\xAA\xA1\xB0\xA1");
  const std::string table = Capture([] { WriteCharInfoHZ(); });
  EXPECT_EQ(table.find("aaa1"), std::string::npos);
  EXPECT_NE(table.find("acFontHZTiny_3_a9fe},/* \xA9\xFE 96 */\n"), std::string::npos);
  EXPECT_NE(table.find("acFontHZTiny_3_b0a1},/* \xB0\xA1 97 */\n"), std::string::npos);
}

TEST_F(CharInfoTest, FullSelectionNumbersEveryEntryByItsPosition) {
  SelectAll();
  const std::string table = Capture([] { WriteCharInfoHZ(); });
  std::size_t lineStart = table.find('\n') + 1;
  int entry = 0;
  while (table.compare(lineStart, 2, "};") != 0) {
    const std::size_t lineEnd = table.find('\n', lineStart);
    const std::string line = table.substr(lineStart, lineEnd - lineStart);
    // The space before the number keeps entry 7 from matching a line that ends in 17.
    ASSERT_TRUE(line.ends_with(" " + std::to_string(entry) + " */")) << line;
    ++entry;
    lineStart = lineEnd + 1;
  }
  // 96 single-byte codes plus 81 rows of 94, A1 to A9 and B0 to F7: 96 + 7614 = 7710.
  EXPECT_EQ(entry, 7710);
  EXPECT_NE(table.find("acFontHZTiny_3_0020},/*   0 */"), std::string::npos);
  EXPECT_NE(table.find("acFontHZTiny_3_f7fe},/* \xF7\xFE 7709 */\n};\n\n"), std::string::npos);
}

}  // namespace
}  // namespace gw

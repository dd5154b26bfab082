// Range planning as a table, and the exact text of the range chain and the descriptor.
#include "range_chain.h"

#include <gtest/gtest.h>

#include <vector>

#include "code_selection.h"
#include "export_fixture.h"
#include "export_state.h"
#include "range_plan.h"

namespace gw {
namespace {

using test::ExportFixture;

// The tests select characters from GBK text, then check the PlanRanges table or the C text
// captured from BuildPropListHZ and WriteFontHZ. BuildPropListHZ returns the first code of the
// last record it wrote, and WriteFontHZ uses that string to point the descriptor at the head of
// the chain.
class RangeChainTest : public ExportFixture {};

}  // namespace

// gtest finds PrintTo by argument-dependent lookup, which does not look into an unnamed namespace,
// so that namespace is closed around it.
void PrintTo(const CodeRange& r, std::ostream* out) {
  *out << std::hex << "{lead " << r.lead << ", " << r.low << ".." << r.high << std::dec
       << ", entry " << r.entry << "}";
}

namespace {

struct PlanCase {
  std::string gbkText;
  std::vector<CodeRange> ranges;  // highest first
};

TEST_F(RangeChainTest, PlansMaximalRunsWithinRowsHighestFirst) {
  // A run ends at a gap or at the end of its row, and entry counts the selected characters before
  // it. In the first case A to C take 0 to 2, B0A1 and B0A2 take 3 and 4, and B0A5 opens a new
  // range at 5 because B0A3 is missing. Codes in rows AA, AF and F8 give no range and use up no
  // entry.
  const PlanCase cases[] = {
      {"ABC\xB0\xA1\xB0\xA2\xB0\xA5",
       {{0xB0, 0xA5, 0xA5, 5}, {0xB0, 0xA1, 0xA2, 3}, {0, 0x41, 0x43, 0}}},
      {"!", {{0, 0x21, 0x21, 0}}},
      {" !#", {{0, 0x23, 0x23, 2}, {0, 0x20, 0x21, 0}}},
      {"\xA1\xA1", {{0xA1, 0xA1, 0xA1, 0}}},
      {"\xA1\xA1\xA1\xA2", {{0xA1, 0xA1, 0xA2, 0}}},
      {"\xB0\xFE\xB1\xA1", {{0xB1, 0xA1, 0xA1, 1}, {0xB0, 0xFE, 0xFE, 0}}},
      {"\xA9\xFE\xAA\xA1\xAF\xFE\xB0\xA1", {{0xB0, 0xA1, 0xA1, 1}, {0xA9, 0xFE, 0xFE, 0}}},
      {"\x7F\xF7\xFE", {{0xF7, 0xFE, 0xFE, 1}, {0, 0x7F, 0x7F, 0}}},
      {"\xAA\xA1\xF8\xA1", {}},
      {"", {}},
  };
  for (const PlanCase& c : cases) {
    ClearAll();
    SetCharsFromText(c.gbkText);
    EXPECT_EQ(PlanRanges(), c.ranges) << "text of " << c.gbkText.size() << " bytes";
  }
}

TEST_F(RangeChainTest, FullSelectionPlan) {
  SelectAll();
  const std::vector<CodeRange> ranges = PlanRanges();
  // One ASCII range, nine rows A1 to A9 and 72 rows B0 to F7 make 82. The check is fatal because
  // front() and back() need a non-empty vector.
  ASSERT_EQ(ranges.size(), 82u);
  EXPECT_EQ(ranges.front(), (CodeRange{0xF7, 0xA1, 0xFE, 7616}));
  EXPECT_EQ(ranges.back(), (CodeRange{0, 0x20, 0x7F, 0}));
  const auto rowEntry = [&](int lead) {
    for (const CodeRange& r : ranges)
      if (r.lead == lead) return r.entry;
    return -1;
  };
  // The 96 ASCII codes come first, then 94 per row: A9 starts at 96 + 8 * 94 = 848 and B0 at 96 +
  // 9 * 94 = 942.
  EXPECT_EQ(rowEntry(0xB0), 942);
  EXPECT_EQ(rowEntry(0xA9), 848);
  EXPECT_EQ(rowEntry(0xA1), 96);
}

TEST_F(RangeChainTest, WorkedExampleOfSimSun16) {
  UseNames("SimSun_16");
  SetCharsFromText("ABC\xB0\xA1\xB0\xA2\xB0\xA5");
  g_cellHeight = 16;
  std::string entry;
  const std::string text = Capture([&] {
    // The highest range is written first because each lower record takes the address of the one
    // above it, which C must already have seen declared.
    entry = BuildPropListHZ();
    WriteFontHZ(entry);
  });
  EXPECT_EQ(entry, "0041");
  EXPECT_EQ(text,
            "/*\xB0\xA5--\xB0\xA5*/\n"
            "\n"
            "GUI_FLASH const GUI_FONT_PROP GUI_FontHZSimSun_16_Propb0a5= {\n"
            "      0xb0a5,\n"
            "      0xb0a5,\n"
            "      &GUI_FontHZSimSun_16_CharInfo[5],\n"
            "      (void *)0 \n"
            "};\n"
            "/*\xB0\xA1--\xB0\xA2*/\n"
            "GUI_FLASH  const GUI_FONT_PROP GUI_FontHZSimSun_16_Propb0a1= {\n"
            "      0xb0a1,\n"
            "      0xb0a2,\n"
            "      &GUI_FontHZSimSun_16_CharInfo[3],\n"
            "      (void *)&GUI_FontHZSimSun_16_Propb0a5 \n"
            "};\n"
            "/*A--C*/\n"
            "GUI_FLASH  const GUI_FONT_PROP GUI_FontHZSimSun_16_Prop0041= {\n"
            "      0x0041,\n"
            "      0x0043,\n"
            "      &GUI_FontHZSimSun_16_CharInfo[0],\n"
            "      (void *)&GUI_FontHZSimSun_16_Propb0a1 \n"
            "};\n"
            "GUI_FLASH const GUI_FONT GUI_FontHZ_SimSun_16 = {\n"
            "      GUI_FONTTYPE_PROP_SJIS, \n"
            "      16, \n"
            "      16, \n"
            "      1,  \n"
            "      1,  \n"
            "      (void GUI_FLASH *)&GUI_FontHZSimSun_16_Prop0041\n"
            "};\n");
}

TEST_F(RangeChainTest, SingleRangeIsTheChainEndAndTheEntry) {
  SetCharsFromText("!");
  std::string entry;
  const std::string text = Capture([&] { entry = BuildPropListHZ(); });
  EXPECT_EQ(entry, "0021");
  EXPECT_EQ(text,
            "/*!--!*/\n\n"
            "GUI_FLASH const GUI_FONT_PROP GUI_FontHZTiny_3_Prop0021= {\n"
            "      0x0021,\n"
            "      0x0021,\n"
            "      &GUI_FontHZTiny_3_CharInfo[0],\n"
            "      (void *)0 \n"
            "};\n");
}

TEST_F(RangeChainTest, NothingSelectedWritesNoRecord) {
  // A value the function would not return, so the check below proves that entry was assigned an
  // empty string.
  std::string entry = "unset";
  EXPECT_EQ(Capture([&] { entry = BuildPropListHZ(); }), "");
  EXPECT_EQ(entry, "");
}

TEST_F(RangeChainTest, DescriptorCarriesTheInitialCellHeight) {
  const std::string text = Capture([] { WriteFontHZ("0020"); });
  EXPECT_NE(text.find("      12, \n      12, \n"), std::string::npos);
}

}  // namespace
}  // namespace gw

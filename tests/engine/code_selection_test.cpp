// Selection indices, ordinals and the ways a selection is filled.
#include "code_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_fixture.h"

namespace gw {
namespace {

using test::ExportFixture;

// Checks which bit of the shared g_codeSelection each code sets, how the setters fill it, and how
// ordinals and counts are read back. Codes 0x20 to 0x7F take positions 0 to 95; from 96 on, each
// lead byte from 0xA1 owns 94 positions. The setters only add, so tests that try several
// selections clear between them. An ordinal counts the selected positions below a code, so it
// equals the code's index only while everything below is selected.
class CodeSelectionTest : public ExportFixture {};

// Selects exactly one position and reports which one is set, so indices are observed, not recomputed.
int OnlySelectedIndex() {
  // -1 means nothing is set and -2 more than one bit; neither can pass for an expected index.
  int found = -1;
  for (int word = 0; word < kSelectionWords; ++word)
    for (int bit = 0; bit < 32; ++bit)
      if ((g_codeSelection.words[word] >> bit) & 1u) {
        if (found != -1) return -2;
        found = word * 32 + bit;
      }
  return found;
}

struct IndexCase {
  const char* gbkText;
  int index;
};

TEST_F(CodeSelectionTest, EachCodeLandsOnItsSelectionIndex) {
  // For a pair the index is 96 + (lead - 0xA1) * 94 + (trail - 0xA1): B0 A1 gives 96 + 15 * 94 =
  // 1506.
  const IndexCase cases[] = {
      {" ", 0},           {"\x7F", 95},        {"\xA1\xA1", 96},    {"\xA1\xFE", 189},
      {"\xA9\xFE", 941},  {"\xAA\xA1", 942},   {"\xAF\xFE", 1505},  {"\xB0\xA1", 1506},
      {"\xF7\xFE", 8273}, {"\xFE\xFE", 8931},
  };
  for (const IndexCase& c : cases) {
    ClearAll();
    SetCharsFromText(c.gbkText);
    EXPECT_EQ(OnlySelectedIndex(), c.index) << "text bytes of index " << c.index;
  }
}

struct OrdinalCase {
  std::uint8_t lead, trail;
  int ordinal;
};

TEST_F(CodeSelectionTest, OrdinalsAfterSelectAll) {
  SelectAll();
  // 0x80 and a trail of 0xFF stand one past the end of their row and are accepted, which yields
  // the count up to there: A9 FF gives 942. Codes outside the grid give 0, the same as the first
  // position.
  const OrdinalCase cases[] = {
      {0x20, 0, 0},       {0x7F, 0, 95},       {0x80, 0, 96},       {0xA1, 0xA1, 96},
      {0xA9, 0xFF, 942},  {0xB0, 0xA1, 1506},  {0xF7, 0xFE, 8273},  {0xF7, 0xFF, 8274},
      {0x81, 0, 0},       {0x1F, 0, 0},        {0xA1, 0xA0, 0},     {0xA0, 0xA1, 0},
  };
  for (const OrdinalCase& c : cases)
    EXPECT_EQ(GetCharOrdinal(c.lead, c.trail), c.ordinal) << std::hex << int(c.lead) << " " << int(c.trail);
}

TEST_F(CodeSelectionTest, OrdinalsCountOnlySelectedPositionsBelow) {
  SetCharsFromText("A\xB0\xA1");
  EXPECT_EQ(GetCharOrdinal(0xB0, 0xA1), 1);
  // The code asked about need not be selected itself: A and B0 A1 both lie below it.
  EXPECT_EQ(GetCharOrdinal(0xB0, 0xA2), 2);
  EXPECT_EQ(GetCharOrdinal(0x41, 0), 0);
  EXPECT_EQ(GetCharOrdinal(0x42, 0), 1);
  EXPECT_EQ(GetCharOrdinal(0x80, 0), 1);
}

TEST_F(CodeSelectionTest, FullSelectionFigures) {
  SelectAll();
  // Six skipped rows, AA to AF, of 94 codes each. The 8274 positions up to F7 FE less these 564
  // leave 7710.
  EXPECT_EQ(SkippedRowCorrection(), 564);
  EXPECT_EQ(RenderedCodeCount(), 7710);
  ClearAll();
  EXPECT_EQ(RenderedCodeCount(), 0);
  for (int word = 0; word < kSelectionWords; ++word) EXPECT_EQ(g_codeSelection.words[word], 0u);
}

TEST_F(CodeSelectionTest, SetAscRangeChecksBothBounds) {
  struct Case {
    std::uint8_t first, last;
    bool accepted;
    // Read back as the ordinal of 0x80. A reversed range within bounds is accepted but selects
    // nothing.
    int selected;
  } const cases[] = {
      {0x20, 0x7F, true, 96}, {0x20, 0x80, false, 0}, {0x1F, 0x7F, false, 0},
      {0x50, 0x40, true, 0},  {0x41, 0x41, true, 1},  {0xFF, 0x20, false, 0},
  };
  for (const Case& c : cases) {
    ClearAll();
    EXPECT_EQ(SetAscRange(c.first, c.last), c.accepted);
    EXPECT_EQ(GetCharOrdinal(0x80, 0), c.selected);
  }
  ClearAll();
  SetAscRange(0x20, 0x7F);
  // The 96 single-byte positions fill words 0 to 2 exactly; word 3 starts the two-byte codes and
  // must stay empty.
  EXPECT_EQ(g_codeSelection.words[0], 0xFFFFFFFFu);
  EXPECT_EQ(g_codeSelection.words[2], 0xFFFFFFFFu);
  EXPECT_EQ(g_codeSelection.words[3], 0u);
}

// Which positions a typed GBK text selects: grid characters and printable ASCII only.
struct TextCase {
  std::string gbkText;
  std::vector<int> indices;
};

TEST_F(CodeSelectionTest, TypedTextSelectsOnlyItsOwnCharacters) {
  // A pair outside the grid is consumed whole: 81 A1 B0 A1 selects B0 A1, never the A1 B0 in its
  // middle. The string with a NUL needs its explicit length, or it would end at that byte.
  const TextCase cases[] = {
      {"\r\n\t\r\n", {}},
      {"A\x7F", {0x21, 95}},
      {"\xB0\xA1\xB0\xA2", {1506, 1507}},
      // GBK characters outside the grid select nothing, not a neighbour.
      {"\x81\x40", {}},
      {"\xB2\x80", {}},
      {"\xA1\x41", {}},
      {"\x81\xA1\xB0\xA1", {1506}},
      // A lead byte without a trail byte, 0x80 and 0xFF take only themselves.
      {"\xB0" "A", {}},  // 0xB0 0x41 is one GBK character outside the grid
      {"\xB0 ", {0}},
      {"\x80" "A\xFF" "B", {0x21, 0x22}},
      {"A\xB0", {0x21}},
      {std::string("\xA1\0\xB0\xA1", 4), {}},
      {"\xFE\xFE", {8931}},
  };
  for (const TextCase& c : cases) {
    ClearAll();
    EXPECT_TRUE(SetCharsFromText(c.gbkText));
    std::vector<int> selected;
    for (int index = 0; index < kSelectionPositions; ++index)
      if ((g_codeSelection.words[index / 32] >> (index % 32)) & 1u) selected.push_back(index);
    EXPECT_EQ(selected, c.indices) << "text of " << c.gbkText.size() << " bytes";
  }
}

TEST_F(CodeSelectionTest, TypedTextTracesEachTwoByteCode) {
  SetCharsFromText("\xB0\xA1" "A\xA1\xA1");
  EXPECT_EQ(host.traces, (std::vector<std::string>{"BytePos is 1506", "BytePos is 96"}));
}

TEST_F(CodeSelectionTest, SetOperationsOnlyAdd) {
  SetCharsFromText("AB");
  // A reversed range adds nothing, and must not clear A and B either.
  SetAscRange(0x50, 0x40);
  SetCharsFromText("\xB0\xA1");
  EXPECT_TRUE(IsAscSelected('A'));
  EXPECT_TRUE(IsAscSelected('B'));
  EXPECT_TRUE(IsHzSelected(0xB0, 0xA1));
  EXPECT_FALSE(IsHzSelected(0xB0, 0xA2));
  EXPECT_FALSE(IsHzSelected(0x41, 0xA1));
}

}  // namespace
}  // namespace gw

// GBK coverage: which codes GBK assigns, how they are selected and how their ranges are planned.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ccheck.h"
#include "code_selection.h"
#include "export_fixture.h"
#include "export_run.h"
#include "range_plan.h"
#include "rendering_order.h"

namespace gw {

// Checks GBK support from the code tables to a finished export. The tables are compared with
// glibc's iconv, then selections made in bulk, by code or from text are read back through
// RenderingOrder, which follows g_charset, and PlanRanges cuts such an order into ranges. The last
// test runs a whole small export, compares it with a golden file, and compiles and walks that
// file. PrintTo stands in gw rather than the unnamed namespace so that gtest finds it and prints
// range bounds in hex.
void PrintTo(const CodeRange& r, std::ostream* out) {
  *out << std::hex << "{lead " << r.lead << ", " << r.low << ".." << r.high << std::dec
       << ", entry " << r.entry << "}";
}

namespace {

using test::ExportFixture;
using test::GlyphFromRows;
using test::MemoryTarget;

class GbkCodesTest : public ExportFixture {};

// A code by its bytes: the single byte and 0, or the lead and trail bytes.
GlyphCode B(int first, int second) { return GlyphCode::OfBytes(first, second); }

// True when glibc's iconv turns the pair into a character, which is what GBK assigning it means.
bool IconvConverts(iconv_t cd, unsigned char lead, unsigned char trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  // Room for two UTF-32 characters of four bytes, so a pair read as two single bytes cannot fail
  // for lack of space.
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 2, outLeft = sizeof out;
  // Null buffers put the descriptor back in its initial state, so a pair that failed earlier
  // cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Both bytes must be consumed as well as converted without error.
  return iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
         inLeft == 0;
}

TEST_F(GbkCodesTest, AssignedCodesAreExactlyThoseIconvConverts) {
  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int assigned = 0, disagreements = 0;
  for (int lead = 0; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      // The lead test keeps out ASCII pairs: 0x41 0x42 converts without error, but as two
      // characters rather than one GBK code.
      const bool expected = lead >= 0x81 && IconvConverts(cd, lead, trail);
      const bool actual = IsGbkAssigned(lead, trail);
      assigned += actual;
      // The counter rises only on a mismatch, and just the first five are reported, so a badly
      // broken table does not flood the log with up to 65536 failures.
      if (actual != expected && ++disagreements <= 5)
        ADD_FAILURE() << std::hex << "0x" << lead << trail << ": table says " << actual;
    }
  }
  iconv_close(cd);
  EXPECT_EQ(assigned, 21791);
}

TEST_F(GbkCodesTest, Gb2312HoldsExactlyTheCharactersIconvConverts) {
  iconv_t cd = iconv_open("UTF-32LE", "GB2312");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int assigned = 0, disagreements = 0;
  for (int lead = 0; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      // Both bytes must be at least 0xA1, since iconv's GB2312 also accepts plain ASCII pairs.
      const bool expected = lead >= 0xA1 && trail >= 0xA1 && IconvConverts(cd, lead, trail);
      const bool actual = IsGb2312Assigned(lead, trail);
      assigned += actual;
      if (actual != expected && ++disagreements <= 5)
        ADD_FAILURE() << std::hex << "0x" << lead << trail << ": table says " << actual;
    }
  }
  iconv_close(cd);
  // GB2312's 6763 hanzi and 682 other characters.
  EXPECT_EQ(assigned, 7445);
}

TEST_F(GbkCodesTest, FullSelectionIsEveryAssignedCodeAscendingAfterTheSingleBytes) {
  g_charset = Charset::kGbk;
  SelectAllGbk();
  const std::vector<GlyphCode> order = RenderingOrder();
  // 96 single bytes, 0x20 to 0x7F, come before the 21791 two-byte codes, 21887 in all.
  ASSERT_EQ(order.size(), 96u + 21791u);
  EXPECT_EQ(RenderedCodeCount(), 21887);
  for (int i = 0; i < 96; ++i) ASSERT_EQ(order[i], GlyphCode::OfBytes(0x20 + i, 0));
  EXPECT_EQ(order[96], GlyphCode::OfBytes(0x81, 0x40));
  EXPECT_EQ(order.back(), GlyphCode::OfBytes(0xFE, 0x4F));
  // Strictly rising values rule out duplicates; with every code assigned and the total right, none
  // can be missing.
  for (std::size_t i = 97; i < order.size(); ++i) {
    ASSERT_LT(order[i - 1].value, order[i].value) << i;
    ASSERT_TRUE(IsGbkAssigned(order[i].high(), order[i].low()));
  }
  ClearAll();
  EXPECT_EQ(RenderedCodeCount(), 0);
}

TEST_F(GbkCodesTest, TheCharsetDecidesWhichSelectionTheExportReads) {
  SetCharsFromText("A\xB0\xA1");  // GB2312 positions
  // Both sets now hold codes at once, so the two reads below differ only through g_charset.
  SelectGbkCode(0x81, 0x40);
  EXPECT_EQ(RenderingOrder(), (std::vector<GlyphCode>{B(0x41, 0), B(0xB0, 0xA1)}));
  // GBK reads its own set alone: the GB2312 set's ASCII is not its.
  g_charset = Charset::kGbk;
  EXPECT_EQ(RenderingOrder(), (std::vector<GlyphCode>{B(0x81, 0x40)}));
}

struct TextCase {
  std::string gbkText;
  // In ascending code order, not text order: E946 comes before 86B4 in its text but after it here.
  std::vector<GlyphCode> selected;
};

TEST_F(GbkCodesTest, TextSelectsItsAsciiAndAssignedGbkCharacters) {
  const TextCase cases[] = {
      {"A\xB0\xA1", {B(0x41, 0), B(0xB0, 0xA1)}},            // ASCII and GB2312
      {"\xE9\x46\x86\xB4", {B(0x86, 0xB4), B(0xE9, 0x46)}},  // 镕 and 喆 (outside GB2312)
      {"\x81\x40\x81\x7E\x81\x80", {B(0x81, 0x40), B(0x81, 0x7E), B(0x81, 0x80)}},
      {"\xAA\xA1\xF8\xA1\xA1\x40", {}},  // user-defined areas
      {"\x80\xFF\x81", {}},              // no character
      {"\x81\x30", {B(0x30, 0)}},        // a lead byte before a non-trail byte stands alone
      {"\t\r\n", {}},
  };
  g_charset = Charset::kGbk;
  for (const TextCase& c : cases) {
    // Without this, the cases that expect nothing would still see the codes of the case before.
    ClearAll();
    SetGbkCharsFromText(c.gbkText);
    EXPECT_EQ(RenderingOrder(), c.selected) << "text of " << c.gbkText.size() << " bytes";
  }
}

// A range's entry is the index in the order of its first code. For 20, 21, B0A1, B0A2, FE4F the
// ranges start at entries 0, 2 and 4; single bytes have lead 0.
struct PlanCase {
  std::vector<GlyphCode> order;
  std::vector<CodeRange> ranges;  // highest first
};

// In the first case 0x7E and 0x80 are neighbours in the order but not in value, so a single range
// 7D..81 would count a code that does not exist and shift the entries after it.
TEST_F(GbkCodesTest, RangesNeverSpanTheMissingTrail0x7FOrTwoLeadBytes) {
  const PlanCase cases[] = {
      {{B(0x81, 0x7D), B(0x81, 0x7E), B(0x81, 0x80), B(0x81, 0x81)},
       {{0x81, 0x80, 0x81, 2}, {0x81, 0x7D, 0x7E, 0}}},
      {{B(0x3F, 0), B(0x81, 0x40), B(0x81, 0x41)}, {{0x81, 0x40, 0x41, 1}, {0, 0x3F, 0x3F, 0}}},
      {{B(0x7F, 0), B(0x81, 0x80), B(0x81, 0xFE), B(0x82, 0x40)},
       {{0x82, 0x40, 0x40, 3}, {0x81, 0xFE, 0xFE, 2}, {0x81, 0x80, 0x80, 1}, {0, 0x7F, 0x7F, 0}}},
      {{B(0x20, 0), B(0x21, 0), B(0xB0, 0xA1), B(0xB0, 0xA2), B(0xFE, 0x4F)},
       {{0xFE, 0x4F, 0x4F, 4}, {0xB0, 0xA1, 0xA2, 2}, {0, 0x20, 0x21, 0}}},
      {{}, {}},
  };
  for (const PlanCase& c : cases) EXPECT_EQ(PlanRanges(c.order), c.ranges);
}

// Codes around the trail gap, a backslash trail (0x5C) and a GB2312 code, through the whole run.
const std::string kGbkGoldenPath = std::string(GW_TEST_DATA_DIR) + "/golden/tiny_gbk_3.c";

// Widths 9, 12 and 11 need two bytes a row, while 5 and 4 fit in one, so both row sizes pass
// through the export.
void ScriptGbkFont(test::FakeSurface& surface) {
  surface.Script("A", GlyphFromRows(5, {"__X__", "_X_X_", "XXXXX"}));
  surface.Script("\x81\x5C", GlyphFromRows(9, {"X________", "_X_______", "__X______"}));
  surface.Script("\x81\x7E", GlyphFromRows(4, {"XXXX", "X__X", "XXXX"}));
  surface.Script("\x81\x80", GlyphFromRows(12, {"X__________X", "_X________X_", "__XXXXXXXX__"}));
  surface.Script("\xB0\xA1", GlyphFromRows(11, {"XXXXXXXXXXX", "_____X_____", "__________X"}));
}

TEST_F(GbkCodesTest, SmallGbkExportMatchesItsGoldenFileAndWalks) {
  ScriptGbkFont(surface);
  g_charset = Charset::kGbk;
  SetGbkCharsFromText("A\x81\x5C\x81\x7E\x81\x80\xB0\xA1");
  MemoryTarget target;
  ASSERT_TRUE(RunExport(target));
  // Rewriting ends in a skip, so the comparison and the walk need a second run without the
  // variable.
  if (std::getenv("GW_UPDATE_GOLDEN")) {
    std::ofstream(kGbkGoldenPath, std::ios::binary) << target.bytes;
    GTEST_SKIP() << "golden file rewritten: " << kGbkGoldenPath;
  }
  std::ifstream in(kGbkGoldenPath, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << kGbkGoldenPath;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(target.bytes, golden.str());

  ccheck::WalkedFont font;
  std::string error;
  // This compiles the golden file on disk, not target.bytes; the comparison above ties the two
  // together.
  ASSERT_TRUE(ccheck::CompileAndWalk(kGbkGoldenPath, "Tiny_3", &font, &error)) << error;
  const std::map<unsigned, std::string> codes = {{0x41, "A"},
                                                 {0x815C, "\x81\x5C"},
                                                 {0x817E, "\x81\x7E"},
                                                 {0x8180, "\x81\x80"},
                                                 {0xB0A1, "\xB0\xA1"}};
  // Equal counts, plus the lookup of each code below, mean the font holds no extra glyph.
  ASSERT_EQ(font.glyphs.size(), codes.size());
  for (const auto& [code, text] : codes) {
    const ccheck::WalkedGlyph& walked = font.glyphs.at(code);
    // IsInk reads the text drawn last, so each glyph is drawn again before its pixels are
    // compared.
    surface.DrawText(text);
    const int width = surface.MeasureText(text).width;
    ASSERT_EQ(walked.width, static_cast<unsigned>(width)) << std::hex << code;
    // Walked rows can be wider than the glyph; columns past the width must be blank, and the
    // surface is not asked about them.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < static_cast<int>(walked.rows[y].size()); ++x)
        EXPECT_EQ(walked.rows[y][x] == 'X', x < width && surface.IsInk(x, y))
            << std::hex << code << " at " << std::dec << x << "," << y;
  }
}

}  // namespace
}  // namespace gw

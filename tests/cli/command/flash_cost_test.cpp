// The flash cost the command prints equals what a 32-bit target's compiler lays out, and a
// budget the export would overrun refuses it and leaves the folder as it was.
#include <gtest/gtest.h>

#include <map>

#include "ccheck.h"
#include "command_runner.h"
#include "flash_figures.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// The object's sizes, summed the way the printed figures group them.
FlashFigures CompiledCost(const fs::path& cFile, const std::string& fontName) {
  std::map<std::string, unsigned long> sizes;
  std::string error;
  EXPECT_TRUE(ccheck::ObjectSymbolSizes32(cFile.string(), &sizes, &error)) << error;
  std::vector<std::string> others;
  const FlashFigures cost = CostOfSymbols(sizes, fontName, &others);
  // A symbol that fits none of the printed groups fails the test, so data the figures leave out
  // can't go unnoticed.
  for (const std::string& name : others) ADD_FAILURE() << "unexpected symbol " << name;
  return cost;
}

// A font whose 'z' advances nothing: its glyph array still takes one byte.
const char* const kZeroWidthBdf = R"(STARTFONT 2.1
FONT -gw-Zero-Medium-R-Normal--8-80-75-75-P-60-ISO10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 4 8 0 -2
STARTPROPERTIES 3
FAMILY_NAME "Zero"
FONT_ASCENT 6
FONT_DESCENT 2
ENDPROPERTIES
CHARS 2
STARTCHAR y
ENCODING 121
SWIDTH 500 0
DWIDTH 4 0
BBX 3 2 0 0
BITMAP
E0
A0
ENDCHAR
STARTCHAR z
ENCODING 122
SWIDTH 0 0
DWIDTH 0 0
BBX 0 0 0 0
BITMAP
ENDCHAR
ENDFONT
)";

// Exports go to folder_ and the zero-width font to fonts_, so a listing of folder_ shows only what
// the command left there. The tiny font is a single file that TearDown removes.
class FlashCostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tiny_ = WriteTinyBdf();
    WriteFile(zero_, kZeroWidthBdf);
  }
  void TearDown() override { fs::remove(tiny_); }
  ScratchFolder folder_;
  ScratchFolder fonts_;
  std::string tiny_;
  // The initializer reads fonts_, so fonts_ must stay declared above this member.
  fs::path zero_ = fonts_.path() / "zero.bdf";
};

TEST_F(FlashCostTest, PrintedFiguresEqualTheObjectSizesOfA32BitTarget) {
  // The cases cover mixed ASCII and hanzi, a glyph without width, and hanzi outside GB2312 through
  // the GBK charset. fontName is the --name value plus the pixel size, 16 where no --size is
  // given; it names both the C file and the font in it.
  const struct {
    std::vector<std::string> arguments;
    std::string fontName;
  } cases[] = {
      {{"--font", tiny_, "--text", "A啊g!", "--ascii", "--name", "Tiny"}, "Tiny_16"},
      {{"--font", zero_.string(), "--text", "yz", "--name", "Zero"}, "Zero_16"},
      {{"--font", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "--size", "13", "--text",
        "温度设置确定取消 OK", "--name", "Zen"},
       "Zen_13"},
      {{"--font", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "--size", "12", "--charset",
        "gbk", "--text", "镕喆堃 abc", "--name", "Gbk"},
       "Gbk_12"},
  };
  for (const auto& c : cases) {
    const CommandOutcome run = RunGlyphwright(folder_.path(), c.arguments);
    // Stops here on failure, since the checks below read the file this run should have written.
    ASSERT_EQ(run.status, 0) << run.err;
    // Makes sure the glyph without width really reached the table as zeros; otherwise this case
    // would pass without testing the one-byte array.
    if (c.fontName == "Zero_16") {
      EXPECT_NE(ReadFile(folder_.path() / "Zero_16.c").find("{ 0, 0, 0, "), std::string::npos);
    }
    FlashFigures printed;
    // The figures are read from standard output, so these runs leave out --quiet.
    ASSERT_TRUE(ParsePrintedCost(run.out, &printed)) << run.out;
    const FlashFigures compiled = CompiledCost(folder_.path() / (c.fontName + ".c"), c.fontName);
    // Each group is compared by itself, because an error in one could cancel out an error in
    // another and leave the total right.
    EXPECT_EQ(printed.bitmaps, compiled.bitmaps) << c.fontName;
    EXPECT_EQ(printed.table, compiled.table) << c.fontName;
    EXPECT_EQ(printed.ranges, compiled.ranges) << c.fontName;
    EXPECT_EQ(printed.descriptor, compiled.descriptor) << c.fontName;
    EXPECT_EQ(printed.total, compiled.total) << c.fontName;
  }
}

TEST_F(FlashCostTest, ABudgetTheExportWouldOverrunRefusesItAndKeepsTheOldFile) {
  // The trailing underscore is needed because export is a C++ keyword.
  const std::vector<std::string> export_ = {"--font", tiny_, "--text", "A啊g", "--name", "Tiny"};
  // A first run without a budget measures the cost, so the limits below follow the generated
  // layout and no byte count is fixed here.
  const CommandOutcome measured = RunGlyphwright(folder_.path(), export_);
  ASSERT_EQ(measured.status, 0) << measured.err;
  FlashFigures cost;
  ASSERT_TRUE(ParsePrintedCost(measured.out, &cost)) << measured.out;
  const fs::path file = folder_.path() / "Tiny_16.c";
  // Replaces the measured export with a marker, so that a later run which writes the file can be
  // told from one which leaves it alone.
  WriteFile(file, "the older file\n");

  // Repeats the measured export with only the budget added, so its cost stays the same.
  auto withBudget = [&](unsigned long bytes) {
    std::vector<std::string> arguments = export_;
    arguments.insert(arguments.end(), {"--max-bytes", std::to_string(bytes)});
    return RunGlyphwright(folder_.path(), arguments);
  };
  // With a cost of 500, for example, the budget is 499 and the message must say 1 more.
  const CommandOutcome over = withBudget(cost.total - 1);
  EXPECT_EQ(over.status, 1);
  EXPECT_NE(over.err.find("the export needs " + std::to_string(cost.total) +
                          " bytes, 1 more than --max-bytes " + std::to_string(cost.total - 1) +
                          " allows; nothing written"),
            std::string::npos)
      << over.err;
  EXPECT_EQ(ReadFile(file), "the older file\n");
  // The old file must also be the only entry: a refused export leaves no temporary file beside it.
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"Tiny_16.c"});

  // The exact cost is accepted, and the marker must then be gone, which shows that the refusal
  // came from the budget and not from the file already being there.
  const CommandOutcome exact = withBudget(cost.total);
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_NE(ReadFile(file), "the older file\n");
}

}  // namespace
}  // namespace gw::test

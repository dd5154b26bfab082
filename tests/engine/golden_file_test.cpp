// A small export compared with its golden file, banner to last LF, byte for byte.
//
// After an intended change of the generated text, regenerate the golden file with
//   GW_UPDATE_GOLDEN=1 build/bin/golden_file_test
// and review the diff of tests/data/golden/ before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ccheck.h"
#include "code_selection.h"
#include "export_fixture.h"
#include "export_run.h"

namespace gw {
namespace {

using test::ExportFixture;
using test::GlyphFromRows;
using test::MemoryTarget;

const std::string kGoldenPath = std::string(GW_TEST_DATA_DIR) + "/golden/tiny_3.c";

class GoldenFileTest : public ExportFixture {};

// Space, 'A', DEL (zero width), '*', and three codes in two rows, one of them a range of two.
void ScriptSmallFont(test::FakeSurface& surface) {
  surface.Script(" ", {3, 3, {}});
  surface.Script("A", GlyphFromRows(5, {"__X__", "_X_X_", "XXXXX"}));
  surface.Script("\x7F", {0, 3, {}});
  surface.Script("*", GlyphFromRows(3, {"X_X", "_X_", "X_X"}));
  surface.Script("\xB0\xA1", GlyphFromRows(11, {"XXXXXXXXXXX", "_____X_____", "__________X"}));
  surface.Script("\xB0\xA2", GlyphFromRows(9, {"X_______X", "_X_____X_", "__XXXXX__"}));
  surface.Script("\xB1\xA1", GlyphFromRows(16, {"XXXXXXXXXXXXXXXX", "X______XX______X", "XXXXXXXXXXXXXXXX"}));
}

TEST_F(GoldenFileTest, SmallExportMatchesTheGoldenFile) {
  ScriptSmallFont(surface);
  SetCharsFromText(" A\x7F*\xB0\xA1\xB0\xA2\xB1\xA1");
  MemoryTarget target;
  ASSERT_TRUE(RunExport(target));

  if (std::getenv("GW_UPDATE_GOLDEN")) {
    std::ofstream(kGoldenPath, std::ios::binary) << target.bytes;
    GTEST_SKIP() << "golden file rewritten: " << kGoldenPath;
  }
  std::ifstream in(kGoldenPath, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << kGoldenPath;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(target.bytes, golden.str());
}

// The golden file is a product too: it compiles, and the driver's walk finds every code's bits.
TEST_F(GoldenFileTest, GoldenFileCompilesAndEveryCodeReachesItsOwnBits) {
  ScriptSmallFont(surface);
  ccheck::WalkedFont font;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk(kGoldenPath, "Tiny_3", &font, &error)) << error;
  EXPECT_EQ(font.ySize, 3u);
  const std::map<unsigned, std::string> codes = {{0x20, " "},        {0x2A, "*"},
                                                 {0x41, "A"},        {0x7F, "\x7F"},
                                                 {0xB0A1, "\xB0\xA1"}, {0xB0A2, "\xB0\xA2"},
                                                 {0xB1A1, "\xB1\xA1"}};
  ASSERT_EQ(font.glyphs.size(), codes.size());
  for (const auto& [code, text] : codes) {
    const ccheck::WalkedGlyph& walked = font.glyphs.at(code);
    const TextExtent extent = surface.MeasureText(text);
    EXPECT_EQ(walked.width, static_cast<unsigned>(extent.width)) << std::hex << code;
    EXPECT_EQ(walked.bytesPerLine, static_cast<unsigned>((extent.width + 7) / 8)) << std::hex << code;
    if (extent.width == 0) continue;
    surface.DrawText(text);
    ASSERT_EQ(walked.rows.size(), 3u) << std::hex << code;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < static_cast<int>(walked.rows[y].size()); ++x)
        EXPECT_EQ(walked.rows[y][x] == 'X', x < extent.width && surface.IsInk(x, y))
            << std::hex << code << " at " << std::dec << x << "," << y;
  }
}

}  // namespace
}  // namespace gw

// A small export compared with its golden file, banner to last LF, byte for byte.
//
// After an intended change of the generated text, regenerate the golden file with
//   GW_UPDATE_GOLDEN=1 build/bin/golden_file_test
// and review the diff of tests/data/golden/ before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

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

}  // namespace
}  // namespace gw

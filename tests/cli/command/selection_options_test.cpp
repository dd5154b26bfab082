// The options that choose the exported characters: --ascii on its own, and texts given two ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ccheck.h"
#include "command_runner.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::test {
namespace {

class SelectionOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { font_ = WriteTinyBdf(); }
  void TearDown() override { std::filesystem::remove(font_); }

  ScratchFolder scratch_;
  std::string font_;
};

// Without a text, --ascii exports the single-byte codes 0x20..0x7F and nothing of GB2312.
TEST_F(SelectionOptionsTest, AsciiAloneExportsExactlyThe96SingleByteCodes) {
  const CommandOutcome run =
      RunGlyphwright(scratch_.path(), {"--font", font_, "--ascii", "--name", "Ascii", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch_.Entries(), std::vector<std::string>{"Ascii_16.c"});
  const std::string file = (scratch_.path() / "Ascii_16.c").string();
  ccheck::WalkedFont walked;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk(file, "Ascii_16", &walked, &error)) << error;
  std::vector<unsigned> codes;
  for (const auto& [code, glyph] : walked.glyphs) codes.push_back(code);
  std::vector<unsigned> expected;
  for (unsigned code = 0x20; code <= 0x7F; ++code) expected.push_back(code);
  EXPECT_EQ(codes, expected);
}

// Two texts would leave one of them unexported without a word: the command refuses both.
TEST_F(SelectionOptionsTest, TextAndTextFileTogetherAreRefused) {
  WriteFile(scratch_.path() / "chars.txt", "B");
  for (const std::vector<std::string>& order :
       {std::vector<std::string>{"--text", "A", "--text-file", "chars.txt"},
        std::vector<std::string>{"--text-file", "chars.txt", "--text", "A"}}) {
    std::vector<std::string> arguments = {"--font", font_, "--name", "Both"};
    arguments.insert(arguments.end(), order.begin(), order.end());
    const CommandOutcome run = RunGlyphwright(scratch_.path(), arguments);
    EXPECT_EQ(run.status, 2) << order[0] << " first\n" << run.err;
    EXPECT_NE(run.err.find("give either --text or --text-file"), std::string::npos)
        << order[0] << " first\n"
        << run.err;
    EXPECT_EQ(run.out, "") << order[0] << " first";
    EXPECT_EQ(scratch_.Entries(), std::vector<std::string>{"chars.txt"}) << order[0] << " first";
  }
}

}  // namespace
}  // namespace gw::test

// --cell-height gives the cell asked for: the em whose rounded ascent and descent make those rows,
// searched near the proportional guess, and a padded or cut cell, said so, when no em makes them.
#include "cell_height.h"

#include <gtest/gtest.h>

#include <map>

#include "command_runner.h"
#include "face_choice.h"
#include "generated_font.h"
#include "tiny_bdf.h"

namespace gw::cli {
namespace {

using test::CommandOutcome;
using test::RunGlyphwright;

TEST(FitCellTest, TheNearestEmGivingTheRowsElseTheNearestCellPaddedFirst) {
  const struct {
    const char* what;
    std::map<int, int> cells;  // em -> cell; ems not listed have no cell
    int rows, guess;
    CellFit fit;
  } cases[] = {
      {"the guess itself", {{10, 12}, {11, 13}, {12, 15}}, 13, 11, {11, 13, 0, 0}},
      {"a row off the guess, below", {{14, 16}, {15, 17}, {16, 19}}, 16, 15, {14, 16, 0, 0}},
      {"a row off the guess, above", {{14, 15}, {15, 17}, {16, 18}}, 18, 15, {16, 18, 0, 0}},
      {"two ems give it: the guess's side below",
       {{9, 10}, {10, 11}, {11, 11}},
       11,
       10,
       {10, 11, 0, 0}},
      {"a jump of two: the smaller cell, padded below",
       {{11, 14}, {12, 16}},
       15,
       11,
       {11, 14, 0, 1}},
      {"a jump of three: the nearer larger cell, cut below",
       {{20, 24}, {21, 27}},
       26,
       21,
       {21, 27, 0, -1}},
      {"only larger cells: cut", {{5, 9}, {6, 10}}, 7, 5, {5, 9, -1, -1}},
  };
  for (const auto& c : cases) {
    const CellFit fit = FitCell(c.rows, c.guess, [&](int em) {
      const auto found = c.cells.find(em);
      return found == c.cells.end() ? 1000 : found->second;
    });
    EXPECT_EQ(fit.pixelsPerEm, c.fit.pixelsPerEm) << c.what;
    EXPECT_EQ(fit.naturalCell, c.fit.naturalCell) << c.what;
    EXPECT_EQ(fit.rowsAbove, c.fit.rowsAbove) << c.what;
    EXPECT_EQ(fit.rowsBelow, c.fit.rowsBelow) << c.what;
    EXPECT_EQ(fit.naturalCell + fit.rowsAbove + fit.rowsBelow, c.rows) << c.what;
  }
}

// Every face of the stand-in table, drawn by its installed stand-in, at 12 to 32 rows: the file's
// descriptor has the height asked for, and the summary says when the font's own cell was padded.
// The font's own hinting rounds the cell as GDI does, so the faces of each style run in it too.
TEST(CellHeightTest, EveryStandInFaceGivesTheCellAskedFor) {
  test::ScratchFolder scratch;
  int exported = 0, padded = 0;
  for (const ChineseFace& face : ChineseFaces()) {
    const bool firstOfStyle = &face == &ChineseFaces().front() || (&face)[-1].style != face.style;
    for (const char* hinting : firstOfStyle ? std::vector<const char*>{"light", "font"}
                                            : std::vector<const char*>{"light"}) {
      for (int rows = 12; rows <= 32; ++rows) {
        const CommandOutcome run = RunGlyphwright(
            scratch.path(), {"--face", face.chinese, "--cell-height", std::to_string(rows),
                             "--text", "A温g", "--name", "Cell", "--hinting", hinting});
        if (run.status == 1 && run.err.find("no installed face") != std::string::npos) {
          GTEST_SKIP() << "no stand-in is installed for " << face.chinese;
        }
        ASSERT_EQ(run.status, 0) << face.chinese << " " << rows << ": " << run.err;
        GeneratedFont file;
        std::string error;
        ASSERT_TRUE(file.Read((scratch.path() / ("Cell_" + std::to_string(rows) + ".c")).string(),
                              "", &error))
            << error;
        EXPECT_EQ(file.ySize(), static_cast<unsigned>(rows))
            << face.chinese << ", " << hinting << ": " << run.err;
        const std::string note = "has a cell of " + std::to_string(rows) + " rows; at ";
        padded += run.err.find(note) != std::string::npos &&
                  run.err.find("is padded to " + std::to_string(rows)) != std::string::npos;
        ++exported;
      }
    }
  }
  EXPECT_GT(exported, 0);
  // Some rows have no em of their own in these faces (WenQuanYi Zen Hei's 15 and 19).
  EXPECT_GT(padded, 0);
}

// A bitmap font takes the strike whose cell is nearest, and says that it is not the one asked for.
TEST(CellHeightTest, ABitmapFontTakesTheNearestStrikeAndSaysSo) {
  test::ScratchFolder scratch;
  const std::string font = test::WriteTinyBdf();
  const CommandOutcome exact =
      RunGlyphwright(scratch.path(), {"--font", font, "--cell-height", "8", "--text", "A"});
  const CommandOutcome near =
      RunGlyphwright(scratch.path(), {"--font", font, "--cell-height", "11", "--text", "A"});
  std::filesystem::remove(font);
  ASSERT_EQ(exact.status, 0) << exact.err;
  ASSERT_EQ(near.status, 0) << near.err;
  EXPECT_EQ(exact.err.find("bitmap strikes only"), std::string::npos) << exact.err;
  EXPECT_NE(
      near.err.find("has bitmap strikes only: the nearest to a cell of 11 rows is 8 rows high"),
      std::string::npos)
      << near.err;
  EXPECT_NE(near.out.find("cell height 8)"), std::string::npos) << near.out;
}

}  // namespace
}  // namespace gw::cli

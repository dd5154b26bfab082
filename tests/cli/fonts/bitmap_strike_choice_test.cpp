// A bitmap font comes in fixed sizes: the export draws with the strike nearest the size asked for
// (by pixels per em for --size, by cell height for --cell-height), says which one, and the file
// holds that strike's own pixels on its own baseline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccheck.h"
#include "command_runner.h"
#include "test_files.h"
#include "tiny_truetype.h"

namespace gw::test {
namespace {

// Cells that don't follow the pixels per em, so that choosing by the wrong one shows.
struct StrikeSize {
  int ppem, ascender, descender;
};
constexpr StrikeSize kStrikes[] = {{8, 7, -2}, {12, 11, -3}, {16, 15, -4}};

// Glyph order: .notdef, 'A', 啊; codes as the file holds them.
constexpr unsigned kCodes[] = {0, 0x41, 0xB0A1};

std::vector<std::string> Rows(int width, int height, bool (*ink)(int x, int y, int ppem),
                              int ppem) {
  std::vector<std::string> rows(height, std::string(width, '_'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink(x, y, ppem)) rows[y][x] = 'X';
  return rows;
}

// Each strike draws its glyphs differently, so the file shows which strike drew it: 'A' from the
// cell's top to a row below the baseline, 啊 over the whole cell.
Strike StrikeOf(const StrikeSize& size) {
  const int cell = size.ascender - size.descender;
  const int aWidth = size.ppem / 2 + 1;
  auto frame = [](int x, int y, int ppem) {
    return x == 0 || y == 0 || x == ppem / 2 - 1 || (x + y) % ppem == 0;
  };
  auto pattern = [](int x, int y, int ppem) { return y == 0 || (x + 2 * y + ppem) % 5 < 2; };
  auto cellFrame = [](int x, int y, int ppem) {
    return x == 0 || y == 0 || x == ppem - 1 || y == ppem / 4 || (x == y);
  };
  Strike strike{size.ppem, size.ascender, size.descender, {}};
  strike.glyphs.push_back({Rows(size.ppem / 2, size.ascender - 1, frame, size.ppem), 1,
                           size.ascender - 1, size.ppem / 2 + 2});
  strike.glyphs.push_back(
      {Rows(aWidth, size.ascender + 1, pattern, size.ppem), 1, size.ascender, aWidth + 1});
  strike.glyphs.push_back(
      {Rows(size.ppem, cell, cellFrame, size.ppem), 0, size.ascender, size.ppem});
  return strike;
}

BitmapFontInfo StrikesFont() {
  BitmapFontInfo font{"Strikes", {0, U'A', U'啊'}, {}};
  for (const StrikeSize& size : kStrikes) font.strikes.push_back(StrikeOf(size));
  return font;
}

// The glyph's cell as the file stores it: its image placed under the strike's ascender, each row
// padded to whole bytes.
std::vector<std::string> ExpectedRows(const Strike& strike, const StrikeGlyph& glyph) {
  const int stored = (glyph.advance + 7) / 8 * 8;
  const int cell = strike.ascender - strike.descender;
  const int top = strike.ascender - glyph.bearingY;
  std::vector<std::string> rows(cell, std::string(stored, '_'));
  for (int y = 0; y < static_cast<int>(glyph.rows.size()); ++y) {
    for (int x = 0; x < static_cast<int>(glyph.rows[y].size()); ++x) {
      const int row = top + y, column = glyph.bearingX + x;
      if (row >= 0 && row < cell && column < glyph.advance) rows[row][column] = glyph.rows[y][x];
    }
  }
  return rows;
}

TEST(BitmapStrikeChoiceTest, TheNearestStrikeDrawsTheFileAndTheSummaryNamesIt) {
  ScratchFolder scratch;
  const BitmapFontInfo font = StrikesFont();
  const auto fontPath = scratch.path() / "strikes.ttf";
  WriteFile(fontPath, BitmapOnlyFont(font));
  const struct {
    const char* option;
    const char* value;
    int chosenPpem;
  } cases[] = {
      {"--size", "1", 8},            // below the smallest strike
      {"--size", "9", 8},            // one above it
      {"--size", "11", 12},          // one below the middle one
      {"--size", "15", 16},          // by cell height the 12 px strike (cell 14) would be nearer
      {"--cell-height", "16", 12},   // by pixels per em the 16 px strike would be nearer
      {"--cell-height", "18", 16},   // one below the largest cell
      {"--cell-height", "200", 16},  // far above it
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.option) + " " + c.value;
    const CommandOutcome run = RunGlyphwright(
        scratch.path(),
        {"--font", fontPath.string(), c.option, c.value, "--text", "A啊", "--name", "Strikes"});
    ASSERT_EQ(run.status, 0) << what << "\n" << run.err;
    EXPECT_NE(run.err.find("Strikes at " + std::to_string(c.chosenPpem) +
                           " px bitmap strike drew 2 glyph(s)"),
              std::string::npos)
        << what << "\n"
        << run.err;
    // The name carries the number asked for, whichever strike drew it.
    const std::string name = std::string("Strikes_") + c.value;
    const std::string file = (scratch.path() / (name + ".c")).string();
    ccheck::WalkedFont walked;
    std::string error;
    ASSERT_TRUE(ccheck::CompileAndWalk(file, name, &walked, &error)) << what << ": " << error;
    const Strike* strike = nullptr;
    for (const Strike& s : font.strikes) strike = s.ppem == c.chosenPpem ? &s : strike;
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(walked.ySize, static_cast<unsigned>(strike->ascender - strike->descender)) << what;
    ASSERT_EQ(walked.glyphs.size(), 2u) << what;
    for (std::size_t g = 1; g < std::size(kCodes); ++g) {
      const ccheck::WalkedGlyph& file = walked.glyphs.at(kCodes[g]);
      EXPECT_EQ(file.width, static_cast<unsigned>(strike->glyphs[g].advance))
          << what << std::hex << ", code " << kCodes[g];
      EXPECT_EQ(file.rows, ExpectedRows(*strike, strike->glyphs[g]))
          << what << std::hex << ", code " << kCodes[g];
    }
  }
}

}  // namespace
}  // namespace gw::test

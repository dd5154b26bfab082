// Outline glyphs land in the exported file where their outlines say: a TrueType font of boxes on
// the pixel grid is exported and its bits are compared with the boxes themselves, placed under the
// font's Windows ascent, not with anything the surface reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ccheck.h"
#include "command_runner.h"
#include "test_files.h"
#include "tiny_truetype.h"

namespace gw::test {
namespace {

// 16 units to the em: at 16 px a unit is a pixel, at 32 px two. The cell is the font's Windows
// ascent and descent; hhea says otherwise, so a cell taken from hhea shows.
constexpr int kUnitsPerEm = 16;
constexpr int kWinAscent = 13;
constexpr int kWinDescent = 3;

struct Rect {
  int x0, y0, x1, y1;  // font units, y up from the baseline
};

struct BoxGlyph {
  unsigned code;  // as the file holds it: 0x00XX or GBK 0xLLTT
  char32_t codePoint;
  int advance;
  std::vector<Rect> boxes;
};

// Glyphs touching the cell's top row ('|', 啊), its bottom row ('|', 'g'), one row alone ('_'),
// rows above the baseline only ('A') and boxes that overlap (中).
const std::vector<BoxGlyph>& Glyphs() {
  static const std::vector<BoxGlyph> glyphs = {
      {0x41, U'A', 9, {{1, 0, 3, 9}, {6, 0, 8, 9}, {3, 4, 6, 6}, {2, 9, 7, 11}}},
      {0x5F, U'_', 8, {{0, -2, 8, -1}}},
      {0x67, U'g', 8, {{1, -3, 7, -2}, {5, -2, 7, 7}, {1, 2, 5, 3}, {1, 3, 2, 7}, {2, 6, 5, 7}}},
      {0x7C, U'|', 6, {{2, -3, 4, 13}}},
      {0xB0A1, U'啊', 16, {{0, 12, 16, 13}, {1, -3, 3, 10}, {12, -1, 15, 5}, {5, 3, 10, 8}}},
      {0xD6D0, U'中', 16, {{7, -2, 9, 12}, {2, 4, 14, 9}}},
  };
  return glyphs;
}

const char* const kText = "A_g|啊中";

Bytes BoxFont() {
  std::vector<Outline> outlines = {{0, 8, {Box(1, 0, 7, 10)}}};
  for (const BoxGlyph& glyph : Glyphs()) {
    Outline outline{glyph.codePoint, glyph.advance, {}};
    for (const Rect& r : glyph.boxes) outline.contours.push_back(Box(r.x0, r.y0, r.x1, r.y1));
    outlines.push_back(outline);
  }
  OutlineFontInfo info;
  info.family = "Boxes";
  info.unitsPerEm = kUnitsPerEm;
  info.hheaAscender = info.typoAscender = 12;
  info.hheaDescender = info.typoDescender = -4;
  info.winAscent = kWinAscent;
  info.winDescent = kWinDescent;
  info.averageWidth = 10;
  info.bearingsFromOutlines = true;
  return TrueTypeFont(outlines, info);
}

// The glyph's cell at `scale` pixels per unit, as the file stores it ('X' ink, '_' background,
// each row padded to whole bytes): a pixel is ink when its centre lies inside one of the boxes,
// with the baseline kWinAscent units below the cell's top.
std::vector<std::string> ExpectedRows(const BoxGlyph& glyph, int scale) {
  const int width = glyph.advance * scale;
  const int stored = (width + 7) / 8 * 8;
  std::vector<std::string> rows;
  for (int row = 0; row < (kWinAscent + kWinDescent) * scale; ++row) {
    std::string line(stored, '_');
    for (int column = 0; column < width; ++column) {
      // The centre, in half pixels: x = 2 * column + 1, y = 2 * (ascent - row) - 1.
      const int x = 2 * column + 1, y = 2 * (kWinAscent * scale - row) - 1;
      for (const Rect& r : glyph.boxes) {
        if (x > 2 * r.x0 * scale && x < 2 * r.x1 * scale && y > 2 * r.y0 * scale &&
            y < 2 * r.y1 * scale)
          line[column] = 'X';
      }
    }
    rows.push_back(line);
  }
  return rows;
}

struct InkBox {
  int top = -1, bottom = -1, left = -1, right = -1;  // -1: no ink
  bool operator==(const InkBox&) const = default;
};

void PrintTo(const InkBox& box, std::ostream* out) {
  *out << "rows " << box.top << ".." << box.bottom << ", columns " << box.left << ".." << box.right;
}

InkBox InkBoxOf(const std::vector<std::string>& rows) {
  InkBox box;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    const std::size_t first = rows[y].find('X');
    if (first == std::string::npos) continue;
    const int last = static_cast<int>(rows[y].rfind('X'));
    if (box.top < 0) box.top = y, box.left = first, box.right = last;
    box.bottom = y;
    box.left = std::min(box.left, static_cast<int>(first));
    box.right = std::max(box.right, last);
  }
  return box;
}

std::string Shown(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

class OutlinePlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = scratch_.path() / "boxes.ttf";
    WriteFile(font_, BoxFont());
  }

  // Exports the text and walks the file as the target's driver does.
  void Export(const std::vector<std::string>& sizing, const std::string& hinting,
              ccheck::WalkedFont* walked) {
    std::vector<std::string> arguments = {"--font",    font_.string(), "--text", kText,
                                          "--hinting", hinting,        "--name", "Boxes"};
    arguments.insert(arguments.end(), sizing.begin(), sizing.end());
    arguments.push_back("--quiet");
    const CommandOutcome run = RunGlyphwright(scratch_.path(), arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string name = "Boxes_" + sizing[1];
    const std::string file = (scratch_.path() / (name + ".c")).string();
    std::string error;
    ASSERT_TRUE(ccheck::CompileAndWalk(file, name, walked, &error)) << error;
  }

  ScratchFolder scratch_;
  std::filesystem::path font_;
};

struct Sizing {
  std::vector<std::string> arguments;
  int scale;  // pixels per font unit
};

const Sizing kSizings[] = {
    {{"--size", "16"}, 1},
    {{"--size", "32"}, 2},
    {{"--cell-height", "48"}, 3},  // the cell is 16 units, as is the em: 48 px to the em
};

// Unhinted, and with the font's own hinting, the file holds exactly the boxes' pixels. (The font
// has no instructions to run; FreeType's autohinter stands in for them and finds every edge on the
// pixel grid already.)
TEST_F(OutlinePlacementTest, UnhintedGlyphsAreExactlyTheirOutlinesUnderTheWindowsAscent) {
  for (const std::string hinting : {"none", "font"}) {
    for (const Sizing& sizing : kSizings) {
      const std::string what = hinting + " " + sizing.arguments[0] + " " + sizing.arguments[1];
      ccheck::WalkedFont walked;
      Export(sizing.arguments, hinting, &walked);
      if (HasFatalFailure()) return;
      EXPECT_EQ(walked.ySize, static_cast<unsigned>((kWinAscent + kWinDescent) * sizing.scale))
          << what;
      ASSERT_EQ(walked.glyphs.size(), Glyphs().size()) << what;
      for (const BoxGlyph& glyph : Glyphs()) {
        const ccheck::WalkedGlyph& file = walked.glyphs.at(glyph.code);
        EXPECT_EQ(file.width, static_cast<unsigned>(glyph.advance * sizing.scale))
            << what << std::hex << ", code " << glyph.code;
        const std::vector<std::string> expected = ExpectedRows(glyph, sizing.scale);
        EXPECT_EQ(file.rows, expected) << what << std::hex << ", code " << glyph.code << "\nfile:\n"
                                       << Shown(file.rows) << "outline:\n"
                                       << Shown(expected);
      }
    }
  }
}

// The autohinter (light: vertical only; auto: both ways) moves edges onto the pixel grid. These
// edges lie on it already, so each glyph keeps its place: the same ink box, row for row and column
// for column, as its outline.
TEST_F(OutlinePlacementTest, HintedGlyphsKeepTheInkBoxOfTheirOutlines) {
  for (const std::string hinting : {"light", "auto"}) {
    for (const Sizing& sizing : kSizings) {
      const std::string what = hinting + " " + sizing.arguments[0] + " " + sizing.arguments[1];
      ccheck::WalkedFont walked;
      Export(sizing.arguments, hinting, &walked);
      if (HasFatalFailure()) return;
      EXPECT_EQ(walked.ySize, static_cast<unsigned>((kWinAscent + kWinDescent) * sizing.scale))
          << what;
      ASSERT_EQ(walked.glyphs.size(), Glyphs().size()) << what;
      for (const BoxGlyph& glyph : Glyphs()) {
        const ccheck::WalkedGlyph& file = walked.glyphs.at(glyph.code);
        const std::vector<std::string> expected = ExpectedRows(glyph, sizing.scale);
        const InkBox want = InkBoxOf(expected), got = InkBoxOf(file.rows);
        EXPECT_EQ(got, want) << what << std::hex << ", code " << glyph.code << "\nfile:\n"
                             << Shown(file.rows) << "outline:\n"
                             << Shown(expected);
      }
    }
  }
}

}  // namespace
}  // namespace gw::test

// Pixel fitting on fine coverage maps painted by the test: boxes, bars, stems and slanted strokes
// at the sizes where rasterisers drop, double and merge strokes.
#include "pixel_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gw {
namespace {

constexpr int kScale = 8;

// A fine map over a cell, painted in cell-pixel coordinates.
class Painter {
 public:
  Painter(int cellWidth, int cellRows, int pixelsPerEm = 12) : width_(cellWidth), rows_(cellRows) {
    fine_.scale = kScale;
    fine_.pixelsPerEm = pixelsPerEm;
    fine_.width = cellWidth * kScale;
    fine_.height = cellRows * kScale;
    fine_.coverage.assign(static_cast<std::size_t>(fine_.width) * fine_.height, 0);
  }
  // Fills the rectangle from (x0, y0) to (x1, y1).
  Painter& Rect(double x0, double y0, double x1, double y1) {
    return Fill([&](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
  }
  // A stroke of the given thickness from (x0, y0) to (x1, y1).
  Painter& Line(double x0, double y0, double x1, double y1, double thickness) {
    return Fill([&](double x, double y) {
      const double dx = x1 - x0, dy = y1 - y0;
      const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      return std::hypot(x - x0 - t * dx, y - y0 - t * dy) <= thickness / 2;
    });
  }
  // A box outline whose strokes are `thickness` thick, inside (x0, y0)..(x1, y1).
  Painter& Box(double x0, double y0, double x1, double y1, double thickness) {
    return Rect(x0, y0, x1, y0 + thickness)
        .Rect(x0, y1 - thickness, x1, y1)
        .Rect(x0, y0, x0 + thickness, y1)
        .Rect(x1 - thickness, y0, x1, y1);
  }
  std::vector<std::uint8_t> Fit() const { return PixelFit(fine_, width_, rows_); }

 private:
  template <typename Inside>
  Painter& Fill(Inside inside) {
    for (int y = 0; y < fine_.height; ++y) {
      for (int x = 0; x < fine_.width; ++x) {
        if (inside((x + 0.5) / kScale, (y + 0.5) / kScale))
          fine_.coverage[static_cast<std::size_t>(y) * fine_.width + x] = 255;
      }
    }
    return *this;
  }
  int width_;
  int rows_;
  FineCoverage fine_;
};

struct Cell {
  int width;
  int rows;
  std::vector<std::uint8_t> ink;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < rows && ink[y * width + x] != 0;
  }
  int RowInk(int y) const {
    int count = 0;
    for (int x = 0; x < width; ++x) count += at(x, y);
    return count;
  }
  int ColumnInk(int x) const {
    int count = 0;
    for (int y = 0; y < rows; ++y) count += at(x, y);
    return count;
  }
  std::string Picture() const {
    std::string text = "\n";
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) text += at(x, y) ? "#" : ".";
      text += "\n";
    }
    return text;
  }
};

Cell Fit(const Painter& painter, int width, int rows) { return Cell{width, rows, painter.Fit()}; }

TEST(PixelFitTest, ABlankMapDrawsABlankCellOfTheCellsSize) {
  const Cell cell = Fit(Painter(12, 14), 12, 14);
  ASSERT_EQ(cell.ink.size(), 12u * 14u);
  EXPECT_TRUE(std::all_of(cell.ink.begin(), cell.ink.end(), [](std::uint8_t p) { return !p; }));
}

// A box whose strokes are thinner and thicker than a pixel, at fractional places: one pixel wide
// all round, its counter open, its size the outline's rounded.
TEST(PixelFitTest, BoxesBecomeOnePixelOutlinesOfTheirOwnSize) {
  struct Case {
    double x0, y0, x1, y1, thickness;
  };
  for (const Case& c : {Case{2.3, 1.7, 10.1, 10.6, 0.7}, Case{1.6, 2.4, 9.5, 9.2, 1.6},
                        Case{3.1, 1.2, 8.4, 11.7, 0.45}}) {
    const Cell cell = Fit(Painter(12, 14).Box(c.x0, c.y0, c.x1, c.y1, c.thickness), 12, 14);
    int left = 12, right = -1, top = 14, bottom = -1;
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 12; ++x) {
        if (!cell.at(x, y)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_LE(left, right) << cell.Picture();
    EXPECT_EQ(right - left + 1, std::lround(c.x1 - c.x0)) << cell.Picture();
    EXPECT_EQ(bottom - top + 1, std::lround(c.y1 - c.y0)) << cell.Picture();
    EXPECT_LE(std::abs(top - c.y0), 1.0) << cell.Picture();
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const bool edge = x == left || x == right || y == top || y == bottom;
        EXPECT_EQ(cell.at(x, y), edge) << "(" << x << ", " << y << ")" << cell.Picture();
      }
    }
  }
}

// Ink that nearly fills the em is drawn in the em's square less one pixel, the pixel between
// neighbouring glyphs, whether its outline is a little smaller or larger; smaller ink keeps its
// own rounded size.
TEST(PixelFitTest, InkNearlyFillingTheEmFillsTheEmLessAPixel) {
  struct Case {
    double size;
    int drawn;
  };
  for (const Case& c : {Case{10.2, 11}, Case{11.6, 11}, Case{8.6, 9}}) {
    const Cell cell = Fit(Painter(14, 14).Box(1.2, 1.1, 1.2 + c.size, 1.1 + c.size, 0.7), 14, 14);
    int columns = 0, rows = 0;
    for (int x = 0; x < 14; ++x) columns += cell.ColumnInk(x) > 0;
    for (int y = 0; y < 14; ++y) rows += cell.RowInk(y) > 0;
    EXPECT_EQ(columns, c.drawn) << "outline " << c.size << cell.Picture();
    EXPECT_EQ(rows, c.drawn) << "outline " << c.size << cell.Picture();
  }
}

// Thin bars closer than two pixels apart, which rounding puts on neighbouring rows or drops: each
// gets a row of its own with a blank row between, and keeps its length.
TEST(PixelFitTest, StackedBarsGetRowsOfTheirOwnWithCountersBetween) {
  const Cell cell = Fit(Painter(12, 12)
                            .Rect(2.0, 3.1, 10.0, 3.55)
                            .Rect(2.0, 4.75, 10.0, 5.2)
                            .Rect(2.0, 6.35, 10.0, 6.8),
                        12, 12);
  std::vector<int> inked;
  for (int y = 0; y < 12; ++y) {
    if (cell.RowInk(y) == 0) continue;
    inked.push_back(y);
    EXPECT_EQ(cell.RowInk(y), 8) << "row " << y << cell.Picture();
  }
  ASSERT_EQ(inked.size(), 3u) << cell.Picture();
  EXPECT_GE(inked[1] - inked[0], 2) << cell.Picture();
  EXPECT_GE(inked[2] - inked[1], 2) << cell.Picture();
}

// More bars than rows for a counter between each: bars share rows, but never do two bars lie on
// neighbouring rows, and the glyph keeps its height.
TEST(PixelFitTest, TooManyBarsMergeRatherThanTouch) {
  Painter painter(12, 10);
  for (int i = 0; i < 7; ++i) painter.Rect(1.0, 0.6 + i * 1.35, 11.0, 1.0 + i * 1.35);
  const Cell cell = Fit(painter, 12, 10);
  std::vector<int> inked;
  for (int y = 0; y < 10; ++y) {
    if (cell.RowInk(y) == 0) continue;
    inked.push_back(y);
    EXPECT_EQ(cell.RowInk(y + 1), 0) << "rows " << y << " and " << y + 1 << cell.Picture();
  }
  ASSERT_GE(inked.size(), 4u) << cell.Picture();
  EXPECT_GE(inked.back() - inked.front(), 8) << cell.Picture();
}

// Bars the outline already puts close together meet at a joint: they may take neighbouring rows
// rather than merge, while bars further apart keep a counter between them.
TEST(PixelFitTest, BarsJoinedInTheOutlineMayTakeNeighbouringRows) {
  const Cell cell = Fit(Painter(12, 12)
                            .Rect(1.0, 2.0, 11.0, 2.5)
                            .Rect(3.0, 3.1, 9.0, 3.6)
                            .Rect(3.0, 6.0, 9.0, 6.5)
                            .Rect(3.0, 9.0, 9.0, 9.5),
                        12, 12);
  std::vector<int> inked;
  for (int y = 0; y < 12; ++y)
    if (cell.RowInk(y) > 1) inked.push_back(y);
  ASSERT_EQ(inked.size(), 4u) << cell.Picture();
  EXPECT_EQ(inked[1] - inked[0], 1) << cell.Picture();
  EXPECT_GE(inked[2] - inked[1], 2) << cell.Picture();
  EXPECT_GE(inked[3] - inked[2], 2) << cell.Picture();
}

// A bar whose halves step by about half a pixel where a stem crosses it, as outlines often draw
// one, is one stroke in two pieces: it comes out one pixel tall, whichever row its pieces fall on.
TEST(PixelFitTest, ABarSteppedAtACrossingStaysOnePixelTall) {
  struct Case {
    double top, step;
  };
  for (const Case& c : {Case{5.0, 0.45}, Case{5.5, 0.45}, Case{5.0, -0.45}}) {
    const Cell cell = Fit(Painter(12, 12)
                              .Rect(1.0, c.top, 6.0, c.top + 0.6)
                              .Rect(6.0, c.top + c.step, 11.0, c.top + c.step + 0.6)
                              .Rect(5.5, 1.0, 6.5, 11.0),
                          12, 12);
    int rows = 0;
    for (int y = 0; y < 12; ++y) rows += cell.RowInk(y) > 1;
    EXPECT_EQ(rows, 1) << "top " << c.top << ", step " << c.step << cell.Picture();
  }
}

// Stems from a third of a pixel to nearly two pixels wide become one pixel wide, crossed by a bar.
TEST(PixelFitTest, StemsOfAnyWidthBecomeOnePixelWide) {
  for (const double width : {0.35, 0.9, 1.3, 1.85}) {
    const Cell cell =
        Fit(Painter(12, 12).Rect(5.2, 1.0, 5.2 + width, 11.0).Rect(1.0, 5.3, 11.0, 5.8), 12, 12);
    int columns = 0;
    for (int x = 0; x < 12; ++x) columns += cell.ColumnInk(x) > 1;
    EXPECT_EQ(columns, 1) << "width " << width << cell.Picture();
    int rows = 0;
    for (int y = 0; y < 12; ++y) rows += cell.RowInk(y) > 1;
    EXPECT_EQ(rows, 1) << "width " << width << cell.Picture();
  }
}

// A slanted stroke is one connected path that steps diagonally: no pixel turns a square corner.
TEST(PixelFitTest, SlantedStrokesAreConnectedDiagonalPaths) {
  struct Case {
    double x0, y0, x1, y1, thickness;
  };
  for (const Case& c :
       {Case{2, 2, 10, 10, 0.9}, Case{10, 1.5, 2.5, 10.5, 1.2}, Case{2, 3, 10.5, 8, 0.8}}) {
    const Cell cell = Fit(Painter(12, 12).Line(c.x0, c.y0, c.x1, c.y1, c.thickness), 12, 12);
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        if (cell.at(x, y)) pixels.emplace_back(x, y);
    ASSERT_FALSE(pixels.empty());
    // Every pixel reachable from the first through neighbours, diagonals included.
    std::vector<std::pair<int, int>> reached = {pixels.front()};
    for (std::size_t i = 0; i < reached.size(); ++i) {
      for (const auto& p : pixels) {
        if (std::max(std::abs(p.first - reached[i].first),
                     std::abs(p.second - reached[i].second)) == 1 &&
            std::find(reached.begin(), reached.end(), p) == reached.end())
          reached.push_back(p);
      }
    }
    EXPECT_EQ(reached.size(), pixels.size()) << cell.Picture();
    for (const auto& [x, y] : pixels) {
      const bool square = (cell.at(x, y - 1) || cell.at(x, y + 1)) &&
                          (cell.at(x - 1, y) || cell.at(x + 1, y)) &&
                          !(cell.at(x - 1, y - 1) || cell.at(x + 1, y - 1) ||
                            cell.at(x - 1, y + 1) || cell.at(x + 1, y + 1));
      EXPECT_FALSE(square) << "(" << x << ", " << y << ")" << cell.Picture();
    }
  }
}

// A map finer than the cell that reaches beyond it (a glyph's overhang) draws only inside.
TEST(PixelFitTest, InkBeyondTheCellIsLeftOut) {
  FineCoverage fine;
  fine.scale = 4;
  fine.pixelsPerEm = 12;
  fine.left = -3;
  fine.top = -2;
  fine.width = 18 * 4;
  fine.height = 16 * 4;
  fine.coverage.assign(static_cast<std::size_t>(fine.width) * fine.height, 255);
  const std::vector<std::uint8_t> ink = PixelFit(fine, 12, 12);
  ASSERT_EQ(ink.size(), 144u);
  EXPECT_TRUE(std::all_of(ink.begin(), ink.end(), [](std::uint8_t p) { return p <= 1; }));
}

}  // namespace
}  // namespace gw

// Draws a glyph from a fine coverage map the way pixel fonts are drawn by hand: strokes one pixel
// wide, horizontal and vertical strokes on rows and columns of their own with open counters
// between them, slanted strokes and dots as connected one-pixel paths, proportions and baseline
// kept. Knows nothing of the rasteriser that made the map.
#pragma once

#include <cstdint>
#include <vector>

namespace gw {

// A glyph's coverage sampled `scale` times finer than the cell each way. Fine pixel (0,0) is the
// top-left corner of cell pixel (left, top).
struct FineCoverage {
  int scale = 8;
  int pixelsPerEm = 16;  // the size the glyph was drawn at, in cell pixels
  int left = 0;
  int top = 0;
  int width = 0;                       // in fine pixels, a multiple of scale
  int height = 0;                      // in fine pixels, a multiple of scale
  std::vector<std::uint8_t> coverage;  // 0 (none) to 255 (full), row by row
};

// Fine pixels per cell pixel for a glyph drawn at pixelsPerEm: about a hundred across the em, which
// measures strokes to an eighth of a pixel at 12 px and keeps large sizes cheap.
inline int PixelFitScale(int pixelsPerEm) {
  const int scale = (64 + pixelsPerEm / 2) / (pixelsPerEm > 0 ? pixelsPerEm : 1);
  return scale < 2 ? 2 : scale > 8 ? 8 : scale;
}

// The glyph's ink in a cell of cellWidth x cellRows pixels: ink[y * cellWidth + x] is 1 or 0.
std::vector<std::uint8_t> PixelFit(const FineCoverage& fine, int cellWidth, int cellRows);

}  // namespace gw

// Searches the ems around the proportional guess for the cell height asked for.
#include "cell_height.h"

#include <algorithm>
#include <cstdlib>

namespace gw::cli {

namespace {

// A cell grows by about the ratio of the font's cell to its em per pixel of em; that ratio stays
// under 2 in real fonts, so an em giving the cell lies within a few pixels of the guess.
constexpr int kSearchedEms = 4;

}  // namespace

CellFit FitCell(int rows, int guess, const std::function<int(int)>& cellAt) {
  CellFit best;
  int bestDistance = -1;
  // The guess first, then one below and one above, further out: the first exact em is the nearest.
  for (int step = 0; step <= 2 * kSearchedEms; ++step) {
    const int offset = (step + 1) / 2 * (step % 2 == 1 ? -1 : 1);
    const int em = guess + offset;
    if (em < 1) continue;
    const int cell = cellAt(em);
    if (cell == rows) return {em, cell, 0, 0};
    const int distance = std::abs(cell - rows);
    const bool better = bestDistance < 0 || distance < bestDistance ||
                        (distance == bestDistance && cell < rows && best.naturalCell > rows);
    if (better) {
      best.pixelsPerEm = em;
      best.naturalCell = cell;
      bestDistance = distance;
    }
  }
  if (best.pixelsPerEm == 0) return {std::max(guess, 1), rows, 0, 0};
  const int extra = rows - best.naturalCell;
  best.rowsAbove = extra / 2;
  best.rowsBelow = extra - best.rowsAbove;
  return best;
}

std::string CellFitNote(const std::string& family, int rows, const CellFit& fit) {
  if (fit.exact()) return {};
  return "no size of " + family + " has a cell of " + std::to_string(rows) + " rows; at " +
         std::to_string(fit.pixelsPerEm) + " px its own cell of " +
         std::to_string(fit.naturalCell) + " rows is " +
         (fit.naturalCell < rows ? "padded" : "cut") + " to " + std::to_string(rows);
}

}  // namespace gw::cli

// The em that gives an outline font the cell height asked for (--cell-height), on every platform.
#pragma once

#include <functional>
#include <string>

namespace gw::cli {

struct CellFit {
  int pixelsPerEm = 0;
  int naturalCell = 0;  // the rounded ascent + descent at that em
  // Rows the cell gains above and below the font's own (negative: loses) to hold the rows asked
  // for; both 0 when an em gives that cell itself.
  int rowsAbove = 0;
  int rowsBelow = 0;
  bool exact() const { return rowsAbove == 0 && rowsBelow == 0; }
};

// The em nearest the proportional guess whose cell (rounded ascent + rounded descent, as cellAt
// measures it) has `rows` rows. When no em near it gives that cell, the em whose cell is nearest,
// a smaller cell first (padded rather than cut), its cell made `rows` high around the font's own.
CellFit FitCell(int rows, int guess, const std::function<int(int pixelsPerEm)>& cellAt);

// What the user should know when the cell is not the font's own at any em ("the cell is 17 rows:
// ... at 16 px its own is 18"), or empty.
std::string CellFitNote(const std::string& family, int rows, const CellFit& fit);

}  // namespace gw::cli

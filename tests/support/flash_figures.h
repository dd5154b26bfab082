// The flash cost the command prints, and the same figures summed from a compiled font's symbols.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gw::test {

struct FlashFigures {
  unsigned long bitmaps = 0, table = 0, ranges = 0, descriptor = 0, total = 0;
};

// The figures of the command's "flash on a 32-bit target: ..." line; false when it printed none.
bool ParsePrintedCost(const std::string& out, FlashFigures* cost);

// The sizes of a font's symbols (by name, as nm -S gives them) grouped as the command prints
// them: glyph arrays, the character table, the range records and the descriptor. Symbols of no
// group go to `others`.
FlashFigures CostOfSymbols(const std::map<std::string, unsigned long>& sizes,
                           const std::string& fontName, std::vector<std::string>* others);

}  // namespace gw::test

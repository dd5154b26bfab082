// Reads the printed flash cost and groups symbol sizes by the generated file's naming.
#include "flash_figures.h"

#include <regex>

namespace gw::test {

// Gets the same five figures from two sources, the printed line and the symbol sizes, so that they
// can be compared. The entry and range counts in parentheses must match but are not captured, and
// a line that doesn't match leaves cost untouched.
bool ParsePrintedCost(const std::string& out, FlashFigures* cost) {
  static const std::regex line(
      "flash on a 32-bit target: bitmaps ([0-9]+) bytes, character table ([0-9]+) \\([0-9]+ "
      "entries\\), ranges ([0-9]+) \\([0-9]+\\), descriptor ([0-9]+); total ([0-9]+) bytes");
  std::smatch match;
  if (!std::regex_search(out, match, line)) return false;
  *cost = {std::stoul(match[1]), std::stoul(match[2]), std::stoul(match[3]), std::stoul(match[4]),
           std::stoul(match[5])};
  return true;
}

// For the font Tiny_3, acFontHZTiny_3_ starts a bitmap name and GUI_FontHZ_Tiny_3 is the
// descriptor. The underscore after the name keeps symbols of a font Tiny_30 out.
FlashFigures CostOfSymbols(const std::map<std::string, unsigned long>& sizes,
                           const std::string& fontName, std::vector<std::string>* others) {
  FlashFigures cost;
  for (const auto& [name, size] : sizes) {
    if (name.rfind("acFontHZ" + fontName + "_", 0) == 0) {
      cost.bitmaps += size;
    } else if (name == "GUI_FontHZ" + fontName + "_CharInfo") {
      cost.table += size;
    } else if (name.rfind("GUI_FontHZ" + fontName + "_Prop", 0) == 0) {
      cost.ranges += size;
    } else if (name == "GUI_FontHZ_" + fontName) {
      cost.descriptor += size;
    } else {
      others->push_back(name);
    }
  }
  cost.total = cost.bitmaps + cost.table + cost.ranges + cost.descriptor;
  return cost;
}

}  // namespace gw::test

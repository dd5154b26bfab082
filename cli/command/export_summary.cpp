// The summary's words, in one place.
#include "export_summary.h"

namespace gw::cli {

// The numbers in parentheses count entries and ranges, while the others are bytes. The total is
// the same sum that ExportWithCost compares with --max-bytes.
std::string FlashCostText(const FlashCost& cost) {
  return "flash on a 32-bit target: bitmaps " + std::to_string(cost.bitmapBytes) +
         " bytes, character table " + std::to_string(cost.charInfoBytes) + " (" +
         std::to_string(cost.glyphs) + " entries), ranges " + std::to_string(cost.rangeBytes) +
         " (" + std::to_string(cost.ranges) + "), descriptor " +
         std::to_string(cost.descriptorBytes) + "; total " + std::to_string(cost.total()) +
         " bytes (the descriptor as the usual target header declares GUI_FONT)";
}

// Valid only after a successful export: the first file must be the generated source, whereas a
// refusal may leave the report there or no file at all, and front() needs one.
std::string WrittenText(const ExportResult& result, bool leftUnchanged) {
  return std::string(leftUnchanged ? "unchanged " : "wrote ") +
         DescribedPath(result.files.front()) + " (font " + result.fontName + ", " +
         std::to_string(result.cost.glyphs) + " glyphs, cell height " +
         std::to_string(result.cellHeight) + ")";
}

}  // namespace gw::cli

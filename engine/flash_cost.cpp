// Counts the generated file's data the way the section writers lay it out.
#include "flash_cost.h"

#include <algorithm>

#include "export_state.h"
#include "range_plan.h"
#include "text_format.h"

namespace gw {

FlashCost EstimateFlashCost(const TargetLayout& layout) {
  FlashCost cost;
  const std::vector<GlyphCode> order = RenderingOrder();
  for (const GlyphCode& code : order) {
    const TextExtent extent = g_surface->MeasureText(CodeText(code));
    const int width = std::max(extent.width, 0);
    const int bytesPerLine = (width + 7) / 8;
    // A glyph without columns still gets one byte, so that its array is valid C.
    cost.bitmapBytes +=
        width == 0 ? 1 : static_cast<std::uint64_t>(std::max(extent.height, 0)) * bytesPerLine;
  }
  cost.glyphs = static_cast<int>(order.size());
  cost.ranges = static_cast<int>(PlanRanges(order).size());
  cost.charInfoBytes = static_cast<std::uint64_t>(cost.glyphs) * layout.charInfoBytes;
  cost.rangeBytes = static_cast<std::uint64_t>(cost.ranges) * layout.rangeBytes;
  cost.descriptorBytes = static_cast<std::uint64_t>(layout.descriptorBytes);
  return cost;
}

}  // namespace gw

// Range planning: runs never cross a lead byte, so a row's last code always closes its range.
#include "range_plan.h"

#include <algorithm>

namespace gw {

namespace {

// A code point below 0x100 shares the single-byte codes' lead 0: the driver compares whole codes.
int LeadOf(const GlyphCode& code) { return static_cast<int>(code.high()); }
int LowByteOf(const GlyphCode& code) { return static_cast<int>(code.low()); }

}  // namespace

std::vector<CodeRange> PlanRanges(const std::vector<GlyphCode>& renderingOrder) {
  std::vector<CodeRange> ranges;
  for (std::size_t entry = 0; entry < renderingOrder.size(); ++entry) {
    const GlyphCode& code = renderingOrder[entry];
    CodeRange* open = ranges.empty() ? nullptr : &ranges.back();
    if (open && open->lead == LeadOf(code) && open->high + 1 == LowByteOf(code)) {
      open->high = LowByteOf(code);
      continue;
    }
    ranges.push_back({LeadOf(code), LowByteOf(code), LowByteOf(code), static_cast<int>(entry)});
  }
  std::reverse(ranges.begin(), ranges.end());
  return ranges;
}

std::vector<CodeRange> PlanRanges() { return PlanRanges(RenderingOrder()); }

}  // namespace gw

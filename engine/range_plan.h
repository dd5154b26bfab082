// Which runs of selected codes form ranges, and where each starts in the character table.
#pragma once

#include <vector>

#include "rendering_order.h"

namespace gw {

struct CodeRange {
  int lead = 0;   // 0 for the single-byte range
  int low = 0;    // lowest code (trail byte, or the single byte)
  int high = 0;   // highest code
  int entry = 0;  // table entry of the lowest code

  bool operator==(const CodeRange&) const = default;
};

// Maximal runs of consecutive codes within one lead byte (or among the single-byte codes), highest
// first, each with the table entry of its lowest code. The codes come in rendering order, which is
// also the table's order, so a code's entry is its position in the list.
std::vector<CodeRange> PlanRanges(const std::vector<GlyphCode>& renderingOrder);
// The plan of the current selection.
std::vector<CodeRange> PlanRanges();

}  // namespace gw

// Which runs of selected codes form ranges, and where each starts in the character table.
#pragma once

#include <vector>

namespace gw {

struct CodeRange {
  int lead = 0;  // 0 for the single-byte range
  int low = 0;   // lowest code (trail byte, or the single byte)
  int high = 0;  // highest code
  int entry = 0;  // table entry of the lowest code

  bool operator==(const CodeRange&) const = default;
};

// Maximal runs of selected codes within one row (or the single-byte codes), highest first.
std::vector<CodeRange> PlanRanges();

}  // namespace gw

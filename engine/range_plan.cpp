// Range planning over the selection; rows are never joined and skipped rows take no part.
#include "range_plan.h"

#include "code_selection.h"

namespace gw {

namespace {

// Scans codes first..last downwards (first > last) and appends each maximal run.
template <typename IsSelected, typename EntryOf>
void AppendRuns(int lead, int highest, int lowest, IsSelected isSelected, EntryOf entryOf,
                std::vector<CodeRange>& ranges) {
  int runTop = 0;
  for (int code = highest; code >= lowest - 1; --code) {
    const bool selected = code >= lowest && isSelected(code);
    if (selected && !runTop) runTop = code;
    if (!selected && runTop) {
      ranges.push_back({lead, code + 1, runTop, entryOf(code + 1)});
      runTop = 0;
    }
  }
}

}  // namespace

std::vector<CodeRange> PlanRanges() {
  std::vector<CodeRange> ranges;
  const int correction = SkippedRowCorrection();
  for (int lead = kLastLead; lead >= kFirstLead; --lead) {
    if (IsSkippedRow(lead)) continue;
    AppendRuns(
        lead, kLastTrail, kFirstTrail, [lead](int trail) { return IsHzSelected(lead, trail); },
        [lead, correction](int low) {
          return GetCharOrdinal(lead, low) - (lead >= 0xB0 ? correction : 0);
        },
        ranges);
  }
  AppendRuns(
      0, kLastAscii, kFirstAscii, [](int code) { return IsAscSelected(code); },
      [](int low) { return GetCharOrdinal(low, 0); }, ranges);
  return ranges;
}

}  // namespace gw

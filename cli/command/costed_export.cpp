// Runs an export and counts its flash cost in the order that loads each glyph once.
#include "costed_export.h"

#include "export_run.h"

namespace gw::cli {

CostedExport ExportWithCost(std::optional<std::uint64_t> maxBytes,
                            const std::function<std::unique_ptr<OutputTarget>()>& makeTarget) {
  CostedExport result;
  if (maxBytes) {
    result.cost = EstimateFlashCost();
    if (result.cost.total() > *maxBytes) {
      result.outcome = CostedExport::Outcome::kOverBudget;
      return result;
    }
  }
  // The run's own output, so that a user who stops it leaves no temporary file in the folder.
  const auto target = makeTarget();
  result.engineOutcome = RunExportWithOutcome(*target);
  result.targetReason = target->FailureReason();
  result.unchanged = target->LeftUnchanged();
  if (result.engineOutcome != ExportOutcome::kExported) return result;
  if (!maxBytes) result.cost = EstimateFlashCost();
  result.outcome = CostedExport::Outcome::kExported;
  return result;
}

}  // namespace gw::cli

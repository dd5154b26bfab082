// An export run with the flash cost of its file, each glyph measured and drawn from one load.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "export_run.h"
#include "flash_cost.h"
#include "output_target.h"

namespace gw::cli {

struct CostedExport {
  enum class Outcome { kExported, kOverBudget, kFailed };
  Outcome outcome = Outcome::kFailed;
  FlashCost cost;
  ExportOutcome engineOutcome = ExportOutcome::kNotReady;  // how the engine's run ended, if it ran
  std::string targetReason;  // why the output file failed, when it did
  bool unchanged = false;    // the file at the path already held these bytes and was left as it was
};

// Exports the selection on the engine's surface and host into the target makeTarget gives. With a
// budget, every glyph is measured first so that an export over it is refused before anything is
// drawn or written; without one, the cost is counted afterwards from the widths the run measured,
// so no glyph is loaded twice.
CostedExport ExportWithCost(std::optional<std::uint64_t> maxBytes,
                            const std::function<std::unique_ptr<OutputTarget>()>& makeTarget);

}  // namespace gw::cli

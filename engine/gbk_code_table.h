// Where GBK assigns characters: the data behind IsGbkAssigned.
#pragma once

#include <cstdint>

namespace gw {

struct GbkRun {
  std::uint8_t lead;
  std::uint8_t firstTrail;
  std::uint8_t lastTrail;
};

inline constexpr int kGbkAssignedRunCount = 261;
// Ascending by lead byte, then by trail byte.
extern const GbkRun kGbkAssignedRuns[kGbkAssignedRunCount];

}  // namespace gw

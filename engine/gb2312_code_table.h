// Where GB2312 assigns characters: the data behind IsGb2312Assigned.
#pragma once

#include "gbk_code_table.h"

namespace gw {

inline constexpr int kGb2312AssignedRunCount = 86;
// Ascending by row (lead byte), then by trail byte.
extern const GbkRun kGb2312AssignedRuns[kGb2312AssignedRunCount];

}  // namespace gw

// The one routine through which every text of the generated file is written.
#pragma once

#include <string_view>

#include "output_target.h"

namespace gw {

// Starts buffering the run's lines for the target.
void BeginOutput(OutputTarget& target);
bool IsOutputOpen();
// Writes the text's bytes literally, then one LF.
void WriteLine(std::string_view text);
// True once any write to the target has failed; the rest of the run is then wasted work.
bool OutputFailed();
// Hands the remaining bytes to the target and stops; false when any write failed.
bool EndOutput();

}  // namespace gw

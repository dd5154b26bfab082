// The glyphwright command run inside the fuzzer's process, with the arguments a user would type.
#pragma once

#include <string>
#include <vector>

namespace gw::fuzz {

struct CommandOutcome {
  int status = -1;
  std::string messages;  // what it wrote to standard error
};

// Runs the command line (without the program's name) and comes back to the working folder the
// command may have left for its output folder.
CommandOutcome RunGlyphwright(const std::vector<std::string>& arguments);

}  // namespace gw::fuzz

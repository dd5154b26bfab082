// Room cli/command/: the glyphwright command on top of the others; may use every room of cli/,
// the engine, and on Windows the shared windows/ parts.
// The glyphwright command, the same on every platform: options in, exit status out.
#pragma once

#include "options.h"

namespace gw::cli {

inline constexpr int kExported = 0;
inline constexpr int kFailed = 1;
inline constexpr int kBadUsage = 2;

// Parses the UTF-8 arguments and runs the command they describe.
int RunCommandLine(int argc, const char* const* argv);
// Exports as the options say; every message has been written when it returns.
int RunCommand(const Options& options);

}  // namespace gw::cli

// The command line and the glyphwright_add_font() call that give the same export as the studio.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace gw::cli {

// The arguments (after the program's name) that export as the options say, with the edits file
// first in the stack when one is given.
std::vector<std::string> CommandArguments(const Options& options, const std::string& editsPath);

// The program and its arguments as a shell on this system reads them.
std::string ShellCommandLine(const std::string& program, const std::vector<std::string>& arguments);

// glyphwright_add_font(<target> NAME ... FONT <edits> ...) for a CMake build that exports the same
// file as `fontName` (SimSun_16); the folder of the build's own output and its depfile are the
// function's.
std::string AddFontCall(const Options& options, const std::string& editsPath,
                        const std::string& fontName);

}  // namespace gw::cli

// Room cli/system/: the console, whole-file reads and the output file's replacement, for every
// room of the command; may use the engine, the OS and windows/.
// Where the command's texts go: UTF-8 texts to standard output and standard error, whatever the
// platform's console wants.
#pragma once

#include <string_view>

namespace gw::cli {

void WriteOut(std::string_view utf8);
void WriteErr(std::string_view utf8);
// True when standard error is a terminal that can show a progress bar.
bool ErrIsTerminal();

}  // namespace gw::cli

// The console on POSIX systems: the bytes go out as they are, the terminal speaks UTF-8.
#include <unistd.h>

#include <cstdio>

#include "console.h"

namespace gw::cli {

void WriteOut(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void WriteErr(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

bool ErrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace gw::cli

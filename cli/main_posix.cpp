// glyphwright on Linux: the arguments arrive as UTF-8 already.
#include <cstring>

#include "command.h"
#include "studio.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "studio") == 0) return gw::cli::RunStudio(argc, argv);
  return gw::cli::RunCommandLine(argc, argv);
}

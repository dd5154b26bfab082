// glyphwright on Linux: the arguments arrive as UTF-8 already.
#include "command.h"

int main(int argc, char** argv) { return gw::cli::RunCommandLine(argc, argv); }

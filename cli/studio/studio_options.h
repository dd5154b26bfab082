// What `glyphwright studio` was started with: the export's options, and the studio's own.
#pragma once

#include <optional>
#include <string>

#include "options.h"

namespace gw::cli {

struct StudioOptions {
  Options exportOptions;
  int port = 0;  // 0: a free port the system chooses
  std::optional<std::string> editsPath;
  bool openBrowser = true;
  bool help = false;
};

// False with a one-line reason when the arguments (after "studio") are no valid studio command.
bool ParseStudioOptions(int argc, const char* const* argv, StudioOptions* options,
                        std::string* error);
const char* StudioUsageText();

}  // namespace gw::cli

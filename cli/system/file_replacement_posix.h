// Replacing a file on POSIX systems as editors and package managers do.
#pragma once

#include "output_target.h"

namespace gw::cli {

// Refuses a folder that takes no new file before anything is drawn, and gives the new file the
// old one's mode bits, and its owner and group where the process may set them, before the rename.
class PosixReplacement final : public FileReplacement {
 public:
  bool CanReplace(const std::string& path, std::string* reason) override;
  bool Replace(const std::string& temporary, const std::string& path) override;
};

}  // namespace gw::cli

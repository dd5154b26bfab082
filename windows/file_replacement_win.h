// Replacing a file on Windows the way the system's own tools do.
#pragma once

#include "output_target.h"

namespace gw::win {

// ReplaceFileW keeps the old file's attributes, security and creation time; a file another
// program holds open is found before anything is drawn; links are followed by the system.
class WindowsReplacement final : public FileReplacement {
 public:
  bool CanReplace(const std::string& path, std::string* reason) override;
  bool Replace(const std::string& temporary, const std::string& path) override;
  std::string Resolve(const std::string& path) override;
  std::FILE* OpenForWriting(const std::string& path) override;
};

// The one the library and the command use.
extern WindowsReplacement g_windowsReplacement;

}  // namespace gw::win

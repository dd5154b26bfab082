// The temporary file goes beside the file it replaces, so that folder must take new files.
#include "file_replacement_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace gw::cli {

bool PosixReplacement::CanReplace(const std::string& path, std::string* reason) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK | X_OK) == 0) return true;
  struct stat old;
  *reason = stat(path.c_str(), &old) == 0
                ? "the folder '" + folder.string() +
                      "' must be writable for a safe replacement of '" + path + "'"
                : "the folder '" + folder.string() + "' takes no new file";
  return false;
}

bool PosixReplacement::Replace(const std::string& temporary, const std::string& path) {
  struct stat old;
  if (stat(path.c_str(), &old) == 0) {
    // The owner first: changing it may clear the set-ID bits that the mode then puts back.
    if (chown(temporary.c_str(), old.st_uid, old.st_gid) != 0) {
      // A member of the old file's group may still give it that group.
      if (chown(temporary.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither is allowed to this process: the new file stays its own.
      }
    }
    if (chmod(temporary.c_str(), old.st_mode & 07777) != 0) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace gw::cli

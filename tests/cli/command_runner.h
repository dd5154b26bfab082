// Runs the glyphwright program in a scratch folder and keeps what it printed, for command tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gw::test {

struct CommandOutcome {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// A fresh scratch folder per fixture, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }
  // Names of the folder's entries, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

// Names of a folder's entries, sorted.
std::vector<std::string> ScratchEntries(const std::filesystem::path& folder);

// Runs the program with the arguments in the folder.
CommandOutcome RunGlyphwright(const std::filesystem::path& folder,
                              const std::vector<std::string>& arguments);

}  // namespace gw::test

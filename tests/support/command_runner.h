// Runs the glyphwright program in a scratch folder and keeps what it printed, for command tests.
#pragma once

#include <filesystem>
#include <functional>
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

// How a run in a child process ended, and what it wrote to standard error.
struct ChildOutcome {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // the exit status, or the signal
  std::string err;
};

// The child's own exit statuses when it can't get the program started.
constexpr int kChildNoNullDevice = 120;
constexpr int kChildNotStarted = 121;

// Runs the program in a forked child of the current folder: `prepare` runs in the child first
// (limits, rights), and an alarm set before exec ends a hang after `seconds`. Standard output goes
// to /dev/null; standard error comes back through a pipe, which a file-size limit doesn't cut
// short.
ChildOutcome RunGlyphwrightInChild(const std::vector<std::string>& arguments,
                                   const std::function<void()>& prepare, unsigned seconds);

}  // namespace gw::test

// Command tests run the real program through the shell, arguments quoted, output to files.
#include "command_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "test_files.h"

namespace gw::test {

namespace fs = std::filesystem;

namespace {

// Runs the program in two ways: through the shell with both outputs sent to files, or by fork and
// exec with standard error on a pipe. Quote serves the shell: inside single quotes only the quote
// itself is special, so each one closes the string, adds an escaped quote and reopens it, turning
// it's into 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "gw-command-XXXXXX").string();
  if (mkdtemp(pattern.data())) path_ = pattern;
}

// An empty path means mkdtemp failed, so there is nothing to remove.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Entries() const { return ScratchEntries(path_); }

std::vector<std::string> ScratchEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

CommandOutcome RunGlyphwright(const fs::path& folder, const std::vector<std::string>& arguments) {
  const fs::path logs = fs::temp_directory_path() / ("gw-command-logs-" + std::to_string(getpid()));
  fs::create_directories(logs);
  std::string command = "cd " + Quote(folder.string()) + " && " + Quote(GW_GLYPHWRIGHT);
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  const fs::path out = logs / "out", err = logs / "err";
  // The redirections bind to the program alone, not to the cd before it; when cd fails, the
  // program doesn't run and the shell's status is nonzero.
  const int raw = std::system((command + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
  CommandOutcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out.string()),
                         ReadFile(err.string())};
  fs::remove_all(logs);
  return outcome;
}

ChildOutcome RunGlyphwrightInChild(const std::vector<std::string>& arguments,
                                   const std::function<void()>& prepare, unsigned seconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0) _exit(kChildNoNullDevice);
    dup2(null, STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // Runs after the descriptors are in place, so limits or rights given up here cannot hinder
    // opening /dev/null.
    prepare();
    alarm(seconds);  // stays set across exec: a program that hangs ends by SIGALRM
    std::vector<std::string> args = {GW_GLYPHWRIGHT};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into args, so args must be complete before they are taken: growing it
    // could move the strings.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(GW_GLYPHWRIGHT, argv.data());
    _exit(kChildNotStarted);
  }
  // The read loop ends only when all write ends are closed; the parent's own copy would keep it
  // waiting forever.
  close(pipeEnds[1]);
  ChildOutcome outcome;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    outcome.err.append(buffer, got);
  close(pipeEnds[0]);
  int raw = 0;
  // Waits only after the pipe is drained, since a child blocked on a full pipe would never exit.
  waitpid(child, &raw, 0);
  outcome.exited = WIFEXITED(raw);
  outcome.status = outcome.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
  return outcome;
}

}  // namespace gw::test

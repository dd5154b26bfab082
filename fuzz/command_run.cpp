// Runs the command's own entry point with its messages kept for the checks.
#include "command_run.h"

#include <filesystem>

#include "command.h"
#include "fuzz_support.h"

namespace gw::fuzz {

// Calls the command in-process with an argv built from the strings in args, which must stay
// unchanged while argv points into them. The inner scope ends the stderr capture before the
// working folder, saved beforehand, is restored for the caller.
CommandOutcome RunGlyphwright(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {"glyphwright"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  CommandOutcome outcome;
  {
    StderrCapture capture;
    outcome.status = cli::RunCommandLine(static_cast<int>(args.size()), argv.data());
    outcome.messages = capture.Text();
  }
  std::filesystem::current_path(workingFolder);
  return outcome;
}

}  // namespace gw::fuzz

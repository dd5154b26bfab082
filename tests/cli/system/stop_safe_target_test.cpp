// The command's output target: a signal that stops the process removes the temporary file, and
// the signals' handling is the caller's again once the target is closed.
#include "stop_safe_target.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gw::cli {
namespace {

namespace fs = std::filesystem;

// Puts the output target through a killed write and through both ways of closing it, on a real
// file in a temporary folder. The fixture seeds Out_16.c with "before\n", so an untouched file can
// be told from a replaced one, and lists the folder so that a leftover temporary shows. A signal
// has to end a whole process, so that part runs in a forked child, while the parent reads the wait
// status and then inspects the folder both share.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class StopSafeTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the pattern is a mutable string and dir_ is taken from
    // it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "gw-stop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ / "Out_16.c";
    std::ofstream(path_) << "before\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  fs::path path_;
};

void CountSignal(int) {}

TEST_F(StopSafeTargetTest, ASignalWhileWritingRemovesTheTemporaryAndEndsTheProcessByIt) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = fork();
    if (child == 0) {
      // An ignored signal stays ignored across fork. Without this reset raise could return, and
      // the child would end with status 4.
      signal(signalNumber, SIG_DFL);
      StopSafeTarget target(path_.string());
      if (!target.Open() || !target.Write("half a file")) std::_Exit(3);
      raise(signalNumber);
      std::_Exit(4);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber)
        << "signal " << signalNumber << ", status " << status;
    EXPECT_EQ(Entries(), std::vector<std::string>{"Out_16.c"}) << "signal " << signalNumber;
    EXPECT_EQ(ReadAll(path_), "before\n");
  }
}

TEST_F(StopSafeTargetTest, TheCallersHandlingComesBackWhenTheTargetIsClosed) {
  struct sigaction own {};
  own.sa_handler = CountSignal;
  sigemptyset(&own.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &own, nullptr), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
  const auto handlerOf = [](int signalNumber) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
  };
  // The committing run goes first: the abandoned one must then find "whole\n" in the file, not
  // "before\n".
  for (const bool commit : {true, false}) {
    {
      StopSafeTarget target(path_.string());
      ASSERT_TRUE(target.Open());
      EXPECT_NE(handlerOf(SIGTERM), CountSignal);
      EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);  // ignored on purpose: left so
      ASSERT_TRUE(target.Write("whole\n"));
      if (commit) {
        EXPECT_TRUE(target.Commit());
      } else {
        target.Abandon();
      }
      // Checked while the target is still in scope, so Commit or Abandon itself must give the
      // handling back, not the destructor.
      EXPECT_EQ(handlerOf(SIGTERM), CountSignal) << commit;
      EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN) << commit;
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"Out_16.c"});
    EXPECT_EQ(ReadAll(path_), "whole\n");  // the committed content, kept by the abandoned run
  }
  sigaction(SIGHUP, &before, nullptr);
  signal(SIGTERM, SIG_DFL);
}

}  // namespace
}  // namespace gw::cli

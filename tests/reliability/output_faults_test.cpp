// Failures while an export writes its file: at any byte, at any write call, in a full folder, in
// places the user may not write, and at paths that cannot name a file. Each leaves the folder
// exactly as it was (the previous file byte for byte, no temporary file) and reports the failure.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "test_files.h"
#include "code_selection.h"
#include "export_fixture.h"
#include "export_run.h"
#include "export_state.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::ExportFixture;

const std::string kPrevious = "/* the previous export */\n";

using test::ReadFile;
using test::WriteFile;

// Every entry below the folder: its kind, and a file's bytes or a link's target.
using Snapshot = std::map<std::string, std::string>;
Snapshot Take(const fs::path& folder) {
  Snapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      snapshot[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      snapshot[name] = "folder";
    } else {
      snapshot[name] = "file: " + ReadFile(entry.path());
    }
  }
  return snapshot;
}

// Lets the real file target fail: from byte failAtByte on, or at the failAtCall-th write (1-based).
class FaultyFileTarget : public AtomicFileTarget {
 public:
  FaultyFileTarget(std::string path, long failAtByte, long failAtCall)
      : AtomicFileTarget(std::move(path)), failAtByte_(failAtByte), failAtCall_(failAtCall) {}
  bool Write(std::string_view bytes) override {
    ++calls_;
    if (calls_ == failAtCall_) return false;
    if (failAtByte_ >= 0 && written_ + static_cast<long>(bytes.size()) > failAtByte_) {
      AtomicFileTarget::Write(bytes.substr(0, failAtByte_ - written_));
      written_ = failAtByte_;
      return false;
    }
    written_ += bytes.size();
    return AtomicFileTarget::Write(bytes);
  }
  long calls() const { return calls_; }

 private:
  long failAtByte_;
  long failAtCall_;
  long written_ = 0;
  long calls_ = 0;
};

// How a run in a child process ended. Each outcome has an exit status of its own that neither a
// crash nor a library's exit gives, so that nothing else passes for the outcome a test expects.
enum ChildResult {
  kChildExported = 20,
  kChildWriteFailed = 21,
  kChildOpenFailed = 22,
  kChildOther = 23,            // the export failed with another message
  kChildUnlimited = 24,        // the file-size limit could not be set
  kChildStillPrivileged = 25,  // root's rights could not be given up
  kChildSignalled = 26,        // ended by a signal: what the parent sees, never an exit status
};

void PrintTo(ChildResult result, std::ostream* out) {
  static const std::map<ChildResult, const char*> kNames = {
      {kChildExported, "exported"},
      {kChildWriteFailed, "write failed"},
      {kChildOpenFailed, "open failed"},
      {kChildOther, "failed with another message"},
      {kChildUnlimited, "could not set the file-size limit"},
      {kChildStillPrivileged, "could not give up root's rights"},
      {kChildSignalled, "ended by a signal"},
  };
  const auto name = kNames.find(result);
  if (name != kNames.end()) {
    *out << name->second;
  } else {
    *out << "exit status " << static_cast<int>(result);
  }
}

class OutputFaultsTest : public ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "gw-reliability-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // Open to everyone, so that a child running as another user can reach into it.
    fs::permissions(folder, fs::perms::all);
    output = folder / "Tiny_3.c";
    g_outputPath = output.string();
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(folder, fs::perms::all, ignored);
    fs::remove_all(folder, ignored);
    ExportFixture::TearDown();
  }

  // The bytes a sound run writes at the path for the current selection (the banner names the path).
  std::string ReferenceExport(const fs::path& path) {
    g_outputPath = path.string();
    EXPECT_TRUE(GenAllFontHZ());
    g_outputPath = output.string();
    const std::string bytes = ReadFile(path);
    fs::remove(path);
    host.messages.clear();
    return bytes;
  }

  std::vector<std::string> Messages(const char* text) { return {std::string(kRunFailedCaption) + ": " + text}; }

  // Runs GenAllFontHZ in a child prepared by `prepare`; the exit status says how it ended.
  template <typename Prepare>
  ChildResult RunInChild(Prepare prepare) {
    const pid_t child = fork();
    if (child == 0) {
      prepare();
      host.messages.clear();
      const bool exported = GenAllFontHZ();
      if (exported && host.messages.empty()) _exit(kChildExported);
      if (!exported && host.messages == Messages(kWriteFailedMessage)) _exit(kChildWriteFailed);
      if (!exported && host.messages == Messages(kOpenFailedMessage)) _exit(kChildOpenFailed);
      _exit(kChildOther);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return kChildSignalled;
    return WIFEXITED(status) ? static_cast<ChildResult>(WEXITSTATUS(status)) : kChildOther;
  }

  fs::path folder;
  fs::path output;
};

void SelectSmallExport() { SetCharsFromText("AB\xB0\xA1"); }

TEST_F(OutputFaultsTest, AFailureAtEveryByteOfASmallExportKeepsThePreviousFile) {
  SelectSmallExport();
  const std::string reference = ReferenceExport(output);
  ASSERT_GT(reference.size(), 500u);
  WriteFile(output, kPrevious);
  const Snapshot before = Take(folder);
  for (long byte = 0; byte < static_cast<long>(reference.size()); ++byte) {
    host.messages.clear();
    FaultyFileTarget target(output.string(), byte, -1);
    ASSERT_FALSE(RunExport(target)) << "failing at byte " << byte;
    ASSERT_EQ(host.messages, Messages(kWriteFailedMessage)) << "failing at byte " << byte;
    ASSERT_EQ(Take(folder), before) << "failing at byte " << byte;
  }
  // With room for every byte the same target writes the whole file.
  FaultyFileTarget target(output.string(), static_cast<long>(reference.size()), -1);
  EXPECT_TRUE(RunExport(target));
  EXPECT_EQ(ReadFile(output), reference);
  EXPECT_EQ(Take(folder).size(), 1u);
}

TEST_F(OutputFaultsTest, AFailureAtEveryWriteCallOfAFullExportKeepsThePreviousFile) {
  SelectAll();
  WriteFile(output, kPrevious);
  const Snapshot before = Take(folder);
  long calls = 0;
  {
    FaultyFileTarget counting((folder / "counting.c").string(), -1, -1);
    ASSERT_TRUE(RunExport(counting));
    calls = counting.calls();
    fs::remove(folder / "counting.c");
  }
  ASSERT_GT(calls, 2) << "a full export should reach the target in several pieces";
  for (long call = 1; call <= calls; ++call) {
    host.messages.clear();
    FaultyFileTarget target(output.string(), -1, call);
    EXPECT_FALSE(RunExport(target)) << "failing write call " << call;
    EXPECT_EQ(host.messages, Messages(kWriteFailedMessage)) << "failing write call " << call;
    EXPECT_EQ(Take(folder), before) << "failing write call " << call;
  }
}

// The file-size limit stands in for a full disk: writes past it fail, in the engine's pieces or
// in the C library's buffer when the file is closed.
TEST_F(OutputFaultsTest, AFullFolderAtAnyPointKeepsThePreviousFile) {
  SelectAll();
  const std::string reference = ReferenceExport(output);
  const long size = static_cast<long>(reference.size());
  ASSERT_GT(size, 65536 * 2);
  WriteFile(output, kPrevious);
  const Snapshot before = Take(folder);
  for (long limit : {0L, 1L, 4095L, 4096L, 4097L, 65535L, 65536L, 65537L, size / 2, size - 1}) {
    const ChildResult result = RunInChild([limit] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit bytes{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      if (setrlimit(RLIMIT_FSIZE, &bytes) != 0) _exit(kChildUnlimited);
    });
    EXPECT_EQ(result, kChildWriteFailed) << "room for " << limit << " bytes";
    EXPECT_EQ(Take(folder), before) << "room for " << limit << " bytes";
  }
  const ChildResult result = RunInChild([size] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit bytes{static_cast<rlim_t>(size), static_cast<rlim_t>(size)};
    if (setrlimit(RLIMIT_FSIZE, &bytes) != 0) _exit(kChildUnlimited);
  });
  EXPECT_EQ(result, kChildExported) << "room for the whole file";
  EXPECT_EQ(ReadFile(output), reference);
}

// Root may write anywhere, so the child gives that up first.
void BecomeUnprivileged() {
  if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
    _exit(kChildStillPrivileged);
}

TEST_F(OutputFaultsTest, PlacesTheUserMayNotWriteAreRefusedAndKeepTheirContents) {
  SelectSmallExport();
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  struct Case {
    const char* what;
    bool previous;
    fs::perms folderPerms;
    fs::perms filePerms;
  };
  const Case cases[] = {
      {"read-only folder holding the previous file", true, readOnly, fs::perms::all},
      {"read-only folder without a previous file", false, readOnly, fs::perms::all},
      {"write-protected previous file", true, fs::perms::all,
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
  };
  for (const Case& c : cases) {
    fs::permissions(folder, fs::perms::all);
    fs::remove(output);
    if (c.previous) {
      WriteFile(output, kPrevious);
      fs::permissions(output, c.filePerms);
    }
    fs::permissions(folder, c.folderPerms);
    const Snapshot before = Take(folder);
    EXPECT_EQ(RunInChild(BecomeUnprivileged), kChildOpenFailed) << c.what;
    EXPECT_EQ(Take(folder), before) << c.what;
  }
}

TEST_F(OutputFaultsTest, PathsThatCannotNameTheFileAreRefusedAndTouchNothing) {
  SelectSmallExport();
  fs::create_directory(folder / "folder.c");
  WriteFile(folder / "folder.c" / "inside.txt", "kept\n");
  WriteFile(folder / "plain.txt", "kept too\n");
  const Snapshot before = Take(folder);
  const std::string paths[] = {
      (folder / "folder.c").string(),               // a folder stands at the path
      (folder / "missing" / "Tiny_3.c").string(),   // its parent does not exist
      (folder / "plain.txt" / "Tiny_3.c").string(), // its parent is a file
      (folder / "Tiny_3.c").string() + "/",         // a folder's name that nothing holds
  };
  for (const std::string& path : paths) {
    host.messages.clear();
    g_outputPath = path;
    EXPECT_FALSE(GenAllFontHZ()) << path;
    EXPECT_EQ(host.messages, Messages(kOpenFailedMessage)) << path;
    EXPECT_EQ(Take(folder), before) << path;
  }
}

// A link at the output path is followed, as editors do: the file it leads to takes the new
// content (a dangling link's target is created) and the link stays a link.
TEST_F(OutputFaultsTest, ALinkAtTheOutputPathIsFollowedAndStaysALink) {
  SelectSmallExport();
  const fs::path outside = folder / "outside";
  fs::create_directory(outside);
  WriteFile(outside / "target.c", kPrevious);
  fs::create_directory(folder / "out");
  struct Case {
    fs::path path;
    fs::path pointsTo;
  };
  const Case cases[] = {{folder / "out" / "Linked.c", outside / "target.c"},
                        {folder / "out" / "Dangling.c", outside / "absent.c"}};
  for (const Case& c : cases) {
    const std::string reference = ReferenceExport(c.path);
    fs::create_symlink(c.pointsTo, c.path);
    g_outputPath = c.path.string();
    ASSERT_TRUE(GenAllFontHZ()) << c.path;
    EXPECT_TRUE(fs::is_symlink(c.path)) << c.path;
    EXPECT_EQ(fs::read_symlink(c.path), c.pointsTo) << c.path;
    EXPECT_EQ(ReadFile(c.pointsTo), reference) << c.path;
  }
  // Nothing but the two targets, and no temporary file beside them.
  const Snapshot after = Take(outside);
  EXPECT_EQ(after.size(), 2u);
  EXPECT_EQ(after.count("target.c") + after.count("absent.c"), 2u);
}

}  // namespace
}  // namespace gw

// Replacing the output as editors and package managers do: links followed, the old file's mode,
// owner and group kept, a folder that takes no new file refused before anything is drawn, hard
// links parted, and a replacement that fails at the end reported with the old file kept. Through
// the engine's file target and through the command.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "code_selection.h"
#include "command_runner.h"
#include "export_fixture.h"
#include "export_run.h"
#include "export_state.h"
#include "file_replacement_posix.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr uid_t kNobody = 65534;
const std::string kOld = "/* the older file */\n";

// Runs `body` in a child process as an unprivileged user (root ignores folder permissions), a
// member of `groups` besides its own, and tells apart what happened there.
enum class ChildEnd { kAsExpected, kUnexpected, kCouldNotDropRoot, kSignal };
constexpr int kDropFailed = 90;

ChildEnd AsUnprivileged(const std::function<bool()>& body, const std::vector<gid_t>& groups = {}) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(kNobody) != 0 ||
        setuid(kNobody) != 0)
      _exit(kDropFailed);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return ChildEnd::kSignal;
  if (WEXITSTATUS(status) == kDropFailed) return ChildEnd::kCouldNotDropRoot;
  return WEXITSTATUS(status) == 0 ? ChildEnd::kAsExpected : ChildEnd::kUnexpected;
}

class FileReplacementTest : public test::ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    SetCharsFromText("AB");
    root_ = scratch_.path();
  }
  // Exports through the command line's replacement into the path.
  bool ExportTo(const fs::path& path) {
    cli::PosixReplacement replacement;
    AtomicFileTarget target(path.string(), &replacement);
    return RunExport(target);
  }
  // What the export writes, made once into a side file.
  std::string Expected() {
    const fs::path side = root_ / "expected.c";
    EXPECT_TRUE(ExportTo(side));
    const std::string content = ReadFile(side);
    fs::remove(side);
    return content;
  }
  test::ScratchFolder scratch_;
  fs::path root_;
};

TEST_F(FileReplacementTest, LinksAreFollowedToTheFileTheyLeadToAndStayLinks) {
  const std::string expected = Expected();
  fs::create_directories(root_ / "real" / "deep");
  fs::create_directories(root_ / "out");
  WriteFile(root_ / "real" / "deep" / "font.c", kOld);
  // out/Font.c -> ../real/link.c -> deep/font.c: relative links, resolved where each one lies.
  fs::create_symlink("deep/font.c", root_ / "real" / "link.c");
  fs::create_symlink("../real/link.c", root_ / "out" / "Font.c");
  ASSERT_TRUE(ExportTo(root_ / "out" / "Font.c"));
  EXPECT_TRUE(fs::is_symlink(root_ / "out" / "Font.c"));
  EXPECT_TRUE(fs::is_symlink(root_ / "real" / "link.c"));
  EXPECT_EQ(ReadFile(root_ / "real" / "deep" / "font.c"), expected);
  EXPECT_EQ(test::ScratchEntries(root_ / "real" / "deep"), std::vector<std::string>{"font.c"});

  // A loop of links is refused before anything is written, with its reason.
  fs::create_symlink("b.c", root_ / "out" / "a.c");
  fs::create_symlink("a.c", root_ / "out" / "b.c");
  cli::PosixReplacement replacement;
  AtomicFileTarget loop((root_ / "out" / "a.c").string(), &replacement);
  EXPECT_FALSE(loop.Open());
  EXPECT_NE(loop.FailureReason().find("loop of symbolic links"), std::string::npos);
}

TEST_F(FileReplacementTest, TheOldFilesModeOwnerAndGroupAreKept) {
  const fs::path path = root_ / "Font.c";
  const struct {
    mode_t mode;
    uid_t owner;
    gid_t group;
  } cases[] = {{0640, getuid(), getgid()},
               {0604, kNobody, kNobody},
               {0664, getuid(), kNobody},
               // The set-ID and sticky bits are the mode's too.
               {04755, kNobody, kNobody},
               {02750, getuid(), kNobody},
               {01644, getuid(), getgid()}};
  for (const auto& c : cases) {
    WriteFile(path, kOld);
    // The owner first: changing it clears the set-ID bits.
    ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    ASSERT_TRUE(ExportTo(path));
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(after.st_uid, c.owner) << std::oct << c.mode;
    EXPECT_EQ(after.st_gid, c.group) << std::oct << c.mode;
    EXPECT_NE(ReadFile(path), kOld);
  }
}

// A process that may not give the new file the old one's owner still gives it the old group when
// it is a member of that group.
TEST_F(FileReplacementTest, AMemberOfTheOldFilesGroupKeepsTheGroupWithoutTheOwner) {
  constexpr gid_t kShared = 4242;  // none of the unprivileged user's own groups
  const fs::path folder = root_ / "shared";
  fs::create_directory(folder);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  const fs::path path = folder / "Font.c";
  WriteFile(path, kOld);
  ASSERT_EQ(chown(path.c_str(), getuid(), kShared), 0);
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  EXPECT_EQ(AsUnprivileged([&] { return ExportTo(path); }, {kShared}), ChildEnd::kAsExpected);
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(ReadFile(path), kOld);
  EXPECT_EQ(after.st_uid, kNobody);
  EXPECT_EQ(after.st_gid, kShared);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
}

// The temporary file must lie beside the file it replaces; in a folder that takes no new file the
// export is refused before a glyph is drawn, and nothing changes.
TEST_F(FileReplacementTest, AWritableFileInAFolderThatIsNotWritableIsRefusedFirst) {
  const fs::path folder = root_ / "locked";
  fs::create_directory(folder);
  const fs::path path = folder / "Font.c";
  WriteFile(path, kOld);
  ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);  // the file is the user's to write
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);            // the folder is root's
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  const ChildEnd end = AsUnprivileged([&] {
    cli::PosixReplacement replacement;
    AtomicFileTarget target(path.string(), &replacement);
    return !target.Open() && target.FailureReason().find(
                                 "must be writable for a safe "
                                 "replacement") != std::string::npos;
  });
  EXPECT_EQ(end, ChildEnd::kAsExpected);
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(test::ScratchEntries(folder), std::vector<std::string>{"Font.c"});
}

TEST_F(FileReplacementTest, OtherHardLinksKeepTheOlderContent) {
  const fs::path path = root_ / "Font.c";
  WriteFile(path, kOld);
  fs::create_hard_link(path, root_ / "backup.c");
  ASSERT_TRUE(ExportTo(path));
  EXPECT_NE(ReadFile(path), kOld);
  EXPECT_EQ(ReadFile(root_ / "backup.c"), kOld);
  EXPECT_EQ(fs::hard_link_count(path), 1u);
}

// Refuses every replacement at the end, as a rename that fails would.
class FailingReplacement final : public FileReplacement {
 public:
  bool CanReplace(const std::string&, std::string*) override { return true; }
  bool Replace(const std::string&, const std::string&) override { return false; }
};

TEST_F(FileReplacementTest, AReplacementThatFailsAtTheEndIsReportedAndKeepsTheOldFile) {
  const fs::path path = root_ / "Font.c";
  WriteFile(path, kOld);
  FailingReplacement failing;
  AtomicFileTarget target(path.string(), &failing);
  EXPECT_FALSE(RunExport(target));
  EXPECT_EQ(host.messages, std::vector<std::string>{std::string("failed: ") + kWriteFailedMessage});
  EXPECT_NE(target.FailureReason().find("could not take the place of"), std::string::npos);
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(test::ScratchEntries(root_), std::vector<std::string>{"Font.c"});
}

// The replacements themselves say when their rename fails, so that the run can report it: a
// temporary file that is gone, or a folder with files standing at the path.
TEST_F(FileReplacementTest, EachReplacementReportsARenameThatFails) {
  cli::PosixReplacement posix;
  PortableReplacement portable;
  for (FileReplacement* replacement : std::initializer_list<FileReplacement*>{&posix, &portable}) {
    const fs::path path = root_ / "Font.c";
    WriteFile(path, kOld);
    EXPECT_FALSE(replacement->Replace((root_ / "gone.tmp").string(), path.string()));
    EXPECT_EQ(ReadFile(path), kOld);

    const fs::path temporary = root_ / "new.tmp";
    const fs::path folder = root_ / "Folder.c";
    WriteFile(temporary, "new");
    fs::create_directory(folder);
    WriteFile(folder / "inside.c", kOld);
    EXPECT_FALSE(replacement->Replace(temporary.string(), folder.string()));
    EXPECT_EQ(ReadFile(folder / "inside.c"), kOld);
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
}

// The same cases through the command: a followed link, a kept mode, and a refusal with status 1
// and a line that says why.
TEST(FileReplacementCommandTest, TheCommandReplacesAsTheFileTargetDoes) {
  test::ScratchFolder scratch;
  const fs::path root = scratch.path();
  const std::string tiny = test::WriteTinyBdf();
  fs::create_directories(root / "real");
  fs::create_directories(root / "out");
  WriteFile(root / "real" / "Tiny_16.c", kOld);
  ASSERT_EQ(chmod((root / "real" / "Tiny_16.c").c_str(), 0600), 0);
  fs::create_symlink("../real/Tiny_16.c", root / "out" / "Tiny_16.c");
  const std::vector<std::string> export_ = {
      "--font", tiny, "--text", "A啊", "--quiet", "--output-dir", (root / "out").string()};
  const test::CommandOutcome linked = test::RunGlyphwright(root, export_);
  ASSERT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(root / "out" / "Tiny_16.c"));
  EXPECT_NE(ReadFile(root / "real" / "Tiny_16.c"), kOld);
  struct stat after;
  ASSERT_EQ(stat((root / "real" / "Tiny_16.c").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0600u);

  // A writable file in a folder the user may not write to.
  const fs::path locked = root / "locked";
  fs::create_directory(locked);
  WriteFile(locked / "Tiny_16.c", kOld);
  ASSERT_EQ(chown((locked / "Tiny_16.c").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(chmod(tiny.c_str(), 0644), 0);
  fs::create_directory(root / "logs");
  ASSERT_EQ(chmod((root / "logs").c_str(), 0777), 0);
  const fs::path log = root / "logs" / "refused.log";
  const ChildEnd end = AsUnprivileged([&] {
    std::string command = std::string(GW_GLYPHWRIGHT) + " --font " + tiny +
                          " --text A --quiet --output-dir " + locked.string() + " 2>" +
                          log.string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
  });
  EXPECT_EQ(end, ChildEnd::kAsExpected);
  const std::string err = ReadFile(log);
  EXPECT_NE(err.find("failed: 找开文件失败"), std::string::npos) << err;
  EXPECT_NE(err.find("must be writable for a safe replacement"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(locked / "Tiny_16.c"), kOld);
  EXPECT_EQ(test::ScratchEntries(locked), std::vector<std::string>{"Tiny_16.c"});
  fs::remove(tiny);
}

}  // namespace
}  // namespace gw

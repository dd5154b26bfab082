// The export run: framing, progress, refusals and failures that must leave no partial file.
#include "export_run.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "code_selection.h"
#include "export_fixture.h"
#include "export_state.h"
#include "test_files.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::ExportFixture;
using test::MemoryTarget;
using test::ReadFile;
using test::WriteFile;

// Runs whole exports and checks the bytes produced, the messages the host receives and what is
// left on disk. RunExport writes to the target it is handed: a memory target that records commit
// or abandon, or a real file target with write failures injected. GenAllFontHZ takes its
// destination from g_outputPath instead. Selection, surface, host and font name are globals, so a
// test has to set them before the run. Files go to a folder named after the process id, whose
// listing reveals any leftover temporary.
class ExportRunTest : public ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    folder = fs::temp_directory_path() / ("gw_export_run_" + std::to_string(getpid()));
    // Process ids are reused, so a folder left by an earlier run that died is cleared first.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // One test takes the owner's write permission away; without it back, an ordinary user could
    // not delete the folder's files.
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
    ExportFixture::TearDown();
  }
  // Also points g_outputPath at the file, so some tests call it for that effect alone and ignore
  // the result.
  std::string OutputIn(const std::string& name) {
    g_outputPath = (folder / name).string();
    return g_outputPath;
  }
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename());
    // Directory iteration has no defined order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path folder;
};

// Lets the real file target fail its writes once a byte budget is spent.
class FailingFileTarget : public AtomicFileTarget {
 public:
  FailingFileTarget(std::string path, long budget)
      : AtomicFileTarget(std::move(path)), budget_(budget) {}
  // Passes writes on while they fit the budget. With 10 bytes, a write of 8 succeeds and leaves 2;
  // a following write of 5 stores 2 and fails. The budget is then 0, so every later write that is
  // not empty fails too.
  bool Write(std::string_view bytes) override {
    if (static_cast<long>(bytes.size()) > budget_) {
      // The part that fits still reaches the real file, as on a disk that fills up, so there is
      // partial output to clean up.
      AtomicFileTarget::Write(bytes.substr(0, budget_));
      budget_ = 0;
      return false;
    }
    budget_ -= bytes.size();
    return AtomicFileTarget::Write(bytes);
  }

 private:
  long budget_;
};

TEST_F(ExportRunTest, FullSelectionRendersEveryGridCodeAndReportsProgress) {
  SelectAll();
  MemoryTarget target;
  ASSERT_TRUE(RunExport(target));
  EXPECT_TRUE(target.committed);
  EXPECT_EQ(host.ranges, std::vector<int>{7710});
  ASSERT_EQ(host.positions.size(), 7710u);
  // Progress counts from 1 and advances by one for each rendered code, so the last position equals
  // the announced range.
  for (int k = 0; k < 7710; ++k) ASSERT_EQ(host.positions[k], k + 1);
  // The first glyph drawn is the space, 0x20, the lowest code of the selection.
  EXPECT_EQ(surface.calls.front(), "draw 20");
  std::size_t records = 0;
  // Stepping one past each match is what moves the search on; find would otherwise return the same
  // place forever.
  for (std::size_t at = 0;
       (at = target.bytes.find("const unsigned char acFontHZ", at)) != std::string::npos; ++at)
    ++records;
  EXPECT_EQ(records, 7710u);
  EXPECT_NE(target.bytes.find("acFontHZTiny_3_f7fe[4]"), std::string::npos);
  EXPECT_EQ(target.bytes.find("acFontHZTiny_3_aaa1"), std::string::npos);
  EXPECT_EQ(target.bytes.find('\r'), std::string::npos);
  EXPECT_EQ(target.bytes.substr(target.bytes.size() - 3), "};\n");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ExportRunTest, FileStartsWithBannerAndIncludeBlock) {
  UseNames("SimSun_16");
  SetCharsFromText("A");
  MemoryTarget target;
  ASSERT_TRUE(RunExport(target));
  const std::string& file = target.bytes;
  EXPECT_EQ(file.substr(0, file.find('\n') + 1),
            "/* SimSun_16.c - SimSun_16 font for TORVA font driver */ \n");
  const std::string include =
      "#include \"..\\core\\GUI.H\" \n#ifndef GUI_FLASH \n\t#define GUI_FLASH \n#endif \n"
      "extern GUI_FLASH const GUI_FONT GUI_FontHZ_SimSun_16;\n\n"
      "GUI_FLASH  const unsigned char acFontHZSimSun_16_0041";
  // Pins the place as well as the text: the include block follows the end of a comment after one
  // blank line, and the first glyph array follows the block directly. The blanks before the line
  // ends are part of the format.
  EXPECT_NE(file.find("*/\n\n" + include), std::string::npos);
}

// A front end may name the header its users' builds find; only the include line changes.
TEST_F(ExportRunTest, TheIncludeLineNamesTheHeaderTheFrontEndChose) {
  UseNames("SimSun_16");
  SetCharsFromText("A");
  // A run with the default header serves as the model. Swapping one line in its text gives the
  // expected file, so a change anywhere else shows up. The last header is the default again and
  // must reproduce the model exactly.
  MemoryTarget original;
  ASSERT_TRUE(RunExport(original));
  for (const std::string header : {"GUI.H", "lib/gui types.h", "..\\core\\GUI.H"}) {
    g_includeHeader = header;
    MemoryTarget target;
    ASSERT_TRUE(RunExport(target));
    std::string expected = original.bytes;
    const std::string line = "#include \"..\\core\\GUI.H\" \n";
    expected.replace(expected.find(line), line.size(), "#include \"" + header + "\" \n");
    EXPECT_EQ(target.bytes, expected) << header;
  }
}

TEST_F(ExportRunTest, NothingRenderableIsRefusedWithoutOpeningAFile) {
  // A selection can hold positions and still have nothing to render: AA A1 lies in the skipped
  // rows, and F8 A1 and FE FE lie beyond F7, the last row exported.
  for (const char* text : {"", "\xAA\xA1", "\xF8\xA1\xFE\xFE", "\r\n"}) {
    ClearAll();
    SetCharsFromText(text);
    MemoryTarget target;
    target.opens = false;  // opening would be a fault: show it as an open failure
    host.messages.clear();
    EXPECT_FALSE(RunExport(target));
    EXPECT_EQ(host.messages,
              std::vector<std::string>{std::string("failed: ") + kNothingSelectedMessage});
    EXPECT_TRUE(target.bytes.empty());
  }
  // The refusal comes before the progress range is announced.
  EXPECT_TRUE(host.ranges.empty());
}

TEST_F(ExportRunTest, OpenFailureShowsItsMessageAndTouchesNothing) {
  SetCharsFromText("A");
  MemoryTarget target;
  target.opens = false;
  EXPECT_FALSE(RunExport(target));
  EXPECT_EQ(host.messages, std::vector<std::string>{"failed: 找开文件失败"});
  EXPECT_TRUE(host.ranges.empty());
  EXPECT_TRUE(surface.calls.empty());
}

// Size of the full export through the fake surface, so failure points cover the whole file.
long FullExportSize() {
  // Exports whatever is selected at the moment, so the caller selects first. The output stays in
  // memory and leaves files on disk alone.
  MemoryTarget target;
  EXPECT_TRUE(RunExport(target));
  return static_cast<long>(target.bytes.size());
}

TEST_F(ExportRunTest, WriteFailureAtAnyPointIsReportedAndAbandoned) {
  SelectAll();
  const long size = FullExportSize();
  // The budgets fail the first byte, points along the way, both sides of 65536 and, with size - 1,
  // the very last byte. Even that last failure must prevent the commit.
  for (long budget : {0L, 1L, 700L, 65535L, 65536L, size / 2, size - 1}) {
    host.messages.clear();
    MemoryTarget target;
    target.failAfterBytes = budget;
    EXPECT_FALSE(RunExport(target)) << budget;
    EXPECT_TRUE(target.abandoned) << budget;
    EXPECT_FALSE(target.committed) << budget;
    EXPECT_EQ(host.messages, std::vector<std::string>{"failed: 写入文件失败"}) << budget;
  }
}

TEST_F(ExportRunTest, GlyphTheTargetCannotHoldRefusesTheRun) {
  // A height of 276 would pass for 20 if it were cut to one byte, so it has to be refused by its
  // full value, as the width of 300 is.
  const struct {
    TextExtent extent;
    const char* message;
  } cases[] = {{{300, 16}, kGlyphTooWideMessage},
               {{8, 0}, kGlyphHeightMessage},
               {{8, 276}, kGlyphHeightMessage}};
  for (const auto& c : cases) {
    surface.Script("\xB0\xA1", {c.extent.width, c.extent.height, {}});
    ClearAll();
    // A is an acceptable glyph with a lower code, so the run also has something valid to export
    // and must still be abandoned as a whole.
    SetCharsFromText("A\xB0\xA1");
    host.messages.clear();
    MemoryTarget target;
    EXPECT_FALSE(RunExport(target));
    EXPECT_TRUE(target.abandoned);
    EXPECT_FALSE(target.committed);
    EXPECT_EQ(host.messages, std::vector<std::string>{std::string("failed: ") + c.message});
  }
}

// Fails the n-th measurement of one code, as a platform's text measurement can fail.
class FailingMeasureSurface : public test::FakeSurface {
 public:
  FailingMeasureSurface(std::string code, int failingCall)
      : code_(std::move(code)), failingCall_(failingCall) {}
  // Only the measured flag is cleared and the size stays plausible, so the export has to look at
  // the flag to notice.
  TextExtent MeasureText(std::string_view text) override {
    TextExtent extent = FakeSurface::MeasureText(text);
    // The count advances only for the chosen code, because && skips the increment for other texts.
    // With failingCall 2, its first measurement succeeds and the second fails.
    if (text == code_ && ++calls_ == failingCall_) extent.measured = false;
    return extent;
  }

 private:
  std::string code_;
  int failingCall_;
  int calls_ = 0;
};

TEST_F(ExportRunTest, CodeThePlatformCannotMeasureRefusesTheRun) {
  // The glyph pass measures each code first; the table measures it again.
  for (const int failingCall : {1, 2}) {
    FailingMeasureSurface failing("\xB0\xA1", failingCall);
    g_surface = &failing;
    ClearAll();
    SetCharsFromText("A\xB0\xA1");
    host.messages.clear();
    MemoryTarget target;
    EXPECT_FALSE(RunExport(target)) << "failing call " << failingCall;
    EXPECT_TRUE(target.abandoned);
    EXPECT_FALSE(target.committed);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{std::string("failed: ") + kNotMeasuredMessage});
  }
  // The failing surface lived inside the loop, so the global must stop pointing at it before
  // anything else uses the surface.
  g_surface = &surface;
}

TEST_F(ExportRunTest, RefusesWithoutFrontEndState) {
  SetCharsFromText("A");
  MemoryTarget target;
  // One piece of state is missing at a time and the earlier ones are put back, so each refusal has
  // a single cause. The host goes last; without it there is nobody to show a message to.
  g_surface = nullptr;
  EXPECT_FALSE(RunExport(target));
  g_surface = &surface;
  g_fontName.clear();
  EXPECT_FALSE(RunExport(target));
  UseNames("Tiny_3");
  g_host = nullptr;
  EXPECT_FALSE(RunExport(target));
  EXPECT_TRUE(target.bytes.empty());
  EXPECT_TRUE(surface.calls.empty());
}

TEST_F(ExportRunTest, SuccessfulRunReplacesTheFileAndLeavesNoTemporary) {
  SetCharsFromText("AB");
  const std::string path = OutputIn("Tiny_3.c");
  WriteFile(path, "old content");
  ASSERT_TRUE(GenAllFontHZ());
  const std::string written = ReadFile(path);
  EXPECT_EQ(written.rfind("/* ", 0), 0u);
  // The banner at the start and the closing brace at the end together show that the file was
  // written through to its end.
  EXPECT_EQ(written.substr(written.size() - 3), "};\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tiny_3.c"});
}

// A build that regenerates an unchanged font must not make everything built from it rebuild.
TEST_F(ExportRunTest, AnUnchangedFileKeepsItsTimeStampAndAChangedOneIsReplaced) {
  SetCharsFromText("AB");
  const std::string path = OutputIn("Tiny_3.c");
  ASSERT_TRUE(GenAllFontHZ());
  const std::string first = ReadFile(path);
  // A day back is far enough that a rewrite could not land on the same stamp by chance, even where
  // file times are coarse.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(path, old);
  ASSERT_TRUE(GenAllFontHZ());
  EXPECT_EQ(fs::last_write_time(path), old);
  EXPECT_EQ(ReadFile(path), first);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tiny_3.c"});

  // C joins A and B in the selection, so the content differs and the file has to be replaced.
  SetCharsFromText("C");
  ASSERT_TRUE(GenAllFontHZ());
  EXPECT_NE(fs::last_write_time(path), old);
  EXPECT_NE(ReadFile(path), first);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tiny_3.c"});
}

TEST_F(ExportRunTest, FailedWritesKeepThePreviousFileByteForByte) {
  SelectAll();
  const std::string path = OutputIn("Tiny_3.c");
  WriteFile(path, "previous export\n");
  const long size = FullExportSize();
  for (long budget : {0L, 10L, 65536L, size - 1}) {
    FailingFileTarget target(path, budget);
    EXPECT_FALSE(RunExport(target)) << budget;
    // The target is still alive here, so the failed run itself must have removed the temporary;
    // the destructor has not run yet.
    EXPECT_EQ(ReadFile(path), "previous export\n") << budget;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tiny_3.c"}) << budget;
  }
}

TEST_F(ExportRunTest, OutputPathThatIsAFolderCannotBeOpened) {
  SetCharsFromText("A");
  // OutputIn sets the output path and the folder is then created at that very path, so the
  // destination exists but is no file.
  fs::create_directory(OutputIn("Tiny_3.c"));
  EXPECT_FALSE(GenAllFontHZ());
  EXPECT_EQ(host.messages, std::vector<std::string>{"failed: 找开文件失败"});
  EXPECT_TRUE(fs::is_directory(g_outputPath));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tiny_3.c"});
}

TEST_F(ExportRunTest, MissingParentFolderCannotBeOpened) {
  SetCharsFromText("A");
  // Only the path is set; the parent folder is never created, and the export must not create it
  // either.
  OutputIn("missing/Tiny_3.c");
  EXPECT_FALSE(GenAllFontHZ());
  EXPECT_EQ(host.messages, std::vector<std::string>{"failed: 找开文件失败"});
  EXPECT_TRUE(FolderEntries().empty());
}

// How an export ran in a child that gave up root's right to write anywhere. Each way it can end
// has its own exit status, so a child that could not give up root's rights, or that crashed, is
// not taken for a refusal.
enum UnprivilegedStatus {
  kRefused = 10,
  kExported = 11,
  kFailedOtherwise = 12,
  kStillPrivileged = 13,
};
const std::string kRefusedAsExpected = "refused: 找开文件失败";

std::string ExportAsUnprivilegedUser(test::RecordingHost& host) {
  const pid_t child = fork();
  if (child == 0) {
    // Groups are given up before the user id, since a process that is no longer root may not
    // change them. A process that was not root to begin with skips this and is already bound by
    // the folder's permissions.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(kStillPrivileged);
    // The child works on its own copy of the host, so its messages never reach the parent; the
    // exit status carries the outcome instead.
    host.messages.clear();
    // _exit skips exit handlers and the flushing of buffers, so test output the parent had
    // buffered before the fork is not printed twice.
    if (GenAllFontHZ()) _exit(kExported);
    _exit(host.messages == std::vector<std::string>{"failed: 找开文件失败"} ? kRefused
                                                                            : kFailedOtherwise);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "not waited for";
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
    case kRefused:
      return kRefusedAsExpected;
    case kExported:
      return "exported";
    case kFailedOtherwise:
      return "failed with another message";
    case kStillPrivileged:
      return "could not give up root's rights";
    default:
      return "ended with status " + std::to_string(WEXITSTATUS(status));
  }
}

TEST_F(ExportRunTest, ReadOnlyFolderKeepsItsFileAndGetsNoTemporary) {
  SetCharsFromText("A");
  const std::string path = OutputIn("Tiny_3.c");
  WriteFile(path, "previous export\n");
  // Reading and entering stay allowed for others, because a child that gave up root no longer owns
  // the folder and must still reach the file in it. Root could write here despite the mode, hence
  // the unprivileged child.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  EXPECT_EQ(ExportAsUnprivilegedUser(host), kRefusedAsExpected);
  EXPECT_EQ(ReadFile(path), "previous export\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tiny_3.c"});
}

}  // namespace
}  // namespace gw

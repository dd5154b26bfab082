// The glyphwright command against failing output folders and broken fonts: it ends with exit
// status 1 and a message, or with 0 and a file the target compiles; never with a signal, and a
// failed run leaves the previous file at the output path as it was and no temporary file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ccheck.h"
#include "command_runner.h"
#include "test_files.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

const std::string kPrevious = "/* the previous export */\n";
const fs::path kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// No command of these tests needs more than a few seconds, even in a sanitizer build.
constexpr unsigned kCommandSeconds = 60;

using test::ReadFile;
using test::WriteFile;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Caps the child's memory at about 1 GB, so a command that asks for far more fails fast instead
// of taking the machine's memory. A sanitizer build keeps its shadow memory and caps allocations.
void CapMemory() {
#if defined(__SANITIZE_ADDRESS__)
  setenv("ASAN_OPTIONS", "allocator_may_return_null=1:max_allocation_size_mb=1024", 1);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  setenv("ASAN_OPTIONS", "allocator_may_return_null=1:max_allocation_size_mb=1024", 1);
#else
  const rlimit oneGigabyte{rlim_t{1} << 30, rlim_t{1} << 30};
  setrlimit(RLIMIT_AS, &oneGigabyte);
#endif
#else
  const rlimit oneGigabyte{rlim_t{1} << 30, rlim_t{1} << 30};
  setrlimit(RLIMIT_AS, &oneGigabyte);
#endif
}

using Outcome = test::ChildOutcome;

// The child's own exit statuses when it can't get the command started as the case wants, apart
// from the command's 0, 1 and 2.
constexpr int kUnlimited = 122;
constexpr int kStillPrivileged = 123;

// How the run ended, for failure messages: a child that could not set itself up, or one that
// crashed, must not read as the command's refusal.
std::string Described(const Outcome& outcome) {
  if (!outcome.exited) return "ended by signal " + std::to_string(outcome.status);
  switch (outcome.status) {
    case 0:
      return "exported (status 0)";
    case 1:
      return "refused (status 1)";
    case test::kChildNoNullDevice:
      return "could not open /dev/null";
    case test::kChildNotStarted:
      return "could not start the command";
    case kUnlimited:
      return "could not set the file-size limit";
    case kStillPrivileged:
      return "could not give up root's rights";
    default:
      return "status " + std::to_string(outcome.status);
  }
}

class CommandFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gw-command-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work = pattern;
    out = work / "out";
    fs::create_directory(out);
    fs::permissions(work, fs::perms::all);
    fs::permissions(out, fs::perms::all);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(out, fs::perms::all, ignored);
    fs::remove_all(work, ignored);
  }

  // Runs glyphwright with the arguments in a child that `prepare` sets up first.
  Outcome Run(
      const std::vector<std::string>& arguments, const std::function<void()>& prepare = [] {}) {
    return test::RunGlyphwrightInChild(arguments, prepare, kCommandSeconds);
  }

  // A small custom export of the font into the output folder, named Fault_16.
  std::vector<std::string> ExportArguments(const fs::path& font, const std::string& size = "16") {
    return {"--font",       font.string(), "--size", size,
            "--name",       "Fault",       "--text", "Az\xE5\x95\x8A\xE4\xB8\xAD",
            "--output-dir", out.string(),  "--quiet"};
  }

  // Exit status 1 with a message, or 0 with a whole file that compiles and walks; never a signal.
  void ExpectClearErrorOrCorrectExport(const std::vector<std::string>& arguments,
                                       const std::string& fontName, const std::string& what) {
    for (const std::string& name : Entries(out)) fs::remove_all(out / name);
    const fs::path written = out / (fontName + ".c");
    WriteFile(written, kPrevious);
    const Outcome outcome = Run(arguments);
    ASSERT_TRUE(outcome.exited) << what << ": ended by signal " << outcome.status;
    ASSERT_TRUE(outcome.status == 0 || outcome.status == 1)
        << what << ": status " << outcome.status;
    EXPECT_EQ(Entries(out), std::vector<std::string>{written.filename()}) << what;
    if (outcome.status == 1) {
      EXPECT_FALSE(outcome.err.empty()) << what << ": no message";
      EXPECT_EQ(ReadFile(written), kPrevious) << what;
      return;
    }
    ccheck::WalkedFont font;
    std::string error;
    EXPECT_TRUE(ccheck::CompileAndWalk(written.string(), fontName, &font, &error))
        << what << ": " << error;
  }

  fs::path work;
  fs::path out;
};

TEST_F(CommandFaultsTest, FailingOutputFoldersEndWithStatusOneAndKeepThePreviousFile) {
  if (!fs::exists(kZenHei)) GTEST_SKIP() << kZenHei << " is not installed";
  const fs::path written = out / "Fault_16.c";
  struct Case {
    const char* what;
    std::function<void()> before;   // in this process, before the run
    std::function<void()> prepare;  // in the child, before the command starts
    const char* message;
  };
  const auto fileSizeLimit = [](rlim_t bytes) {
    return [bytes] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kUnlimited);
    };
  };
  const Case cases[] = {
      {"full folder, nothing fits", [] {}, fileSizeLimit(0), "写入文件失败"},
      {"full folder, part of the file fits", [] {}, fileSizeLimit(700), "写入文件失败"},
      {"read-only folder",
       [this] {
         fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
       },
       [] {
         if (geteuid() == 0 &&
             (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
           _exit(kStillPrivileged);
       },
       "找开文件失败"},
  };
  for (const Case& c : cases) {
    fs::permissions(out, fs::perms::all);
    for (const std::string& name : Entries(out)) fs::remove_all(out / name);
    WriteFile(written, kPrevious);
    c.before();
    const Outcome outcome = Run(ExportArguments(kZenHei), c.prepare);
    EXPECT_TRUE(outcome.exited && outcome.status == 1) << c.what << ": " << Described(outcome);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.what << ": " << outcome.err;
    EXPECT_EQ(ReadFile(written), kPrevious) << c.what;
    EXPECT_EQ(Entries(out), std::vector<std::string>{"Fault_16.c"}) << c.what;
  }
  // The same command with room to write replaces the file.
  fs::permissions(out, fs::perms::all);
  const Outcome outcome = Run(ExportArguments(kZenHei));
  EXPECT_TRUE(outcome.exited && outcome.status == 0) << outcome.err;
  EXPECT_NE(ReadFile(written), kPrevious);
}

TEST_F(CommandFaultsTest, UnusableOutputPlacesEndWithStatusOneAndTouchNothing) {
  if (!fs::exists(kZenHei)) GTEST_SKIP() << kZenHei << " is not installed";
  fs::create_directory(out / "Fault_16.c");
  WriteFile(out / "Fault_16.c" / "inside.txt", "kept\n");
  WriteFile(work / "plain.txt", "kept too\n");
  const struct {
    const char* what;
    fs::path folder;
  } cases[] = {
      {"a folder stands at the output path", out},
      {"the output folder can't be made: a file stands where a folder above it would",
       work / "plain.txt" / "missing"},
      {"the output folder is a file", work / "plain.txt"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = ExportArguments(kZenHei);
    arguments[arguments.size() - 2] = c.folder.string();
    const Outcome outcome = Run(arguments);
    EXPECT_TRUE(outcome.exited && outcome.status == 1) << c.what << ": status " << outcome.status;
    EXPECT_FALSE(outcome.err.empty()) << c.what << ": no message";
    EXPECT_EQ(Entries(out), std::vector<std::string>{"Fault_16.c"}) << c.what;
    EXPECT_EQ(ReadFile(out / "Fault_16.c" / "inside.txt"), "kept\n") << c.what;
    EXPECT_EQ(ReadFile(work / "plain.txt"), "kept too\n") << c.what;
  }
}

// Installed fonts cut short at every kind of boundary: the header, the table directory, the
// tables themselves.
TEST_F(CommandFaultsTest, TruncatedFontsGiveAClearErrorOrAWholeExport) {
  int tried = 0;
  for (const fs::path& font : {kZenHei, kDejaVu}) {
    if (!fs::exists(font)) continue;
    const std::string bytes = ReadFile(font);
    for (std::size_t size :
         {std::size_t{0}, std::size_t{3}, std::size_t{12}, std::size_t{100}, std::size_t{400},
          std::size_t{4096}, std::size_t{65536}, bytes.size() / 2, bytes.size() - 1}) {
      const fs::path cut = work / ("cut" + font.extension().string());
      WriteFile(cut, bytes.substr(0, size));
      ExpectClearErrorOrCorrectExport(
          ExportArguments(cut), "Fault_16",
          font.filename().string() + " cut to " + std::to_string(size) + " bytes");
      ++tried;
    }
  }
  if (tried == 0) GTEST_SKIP() << "no installed TrueType font to cut";
}

// Fonts the font-file fuzzer turned out: a cell taller than the target's one-byte height field
// (an OS/2 table with a huge ascent), and a cell no pixel high. Both used to export with status 0
// and a file the target cannot use: a height of 276 does not compile into the font's U8 field,
// and a height of 0 leaves every glyph's bitmap unread.
TEST_F(CommandFaultsTest, FontsTheFuzzerFoundGiveAClearErrorOrAWholeExport) {
  for (const char* name : {"tall_cell.ttf", "zero_cell.ttf"}) {
    ExpectClearErrorOrCorrectExport(ExportArguments(fs::path(GW_TEST_DATA_DIR) / name), "Fault_16",
                                    name);
  }
}

// The same fault with an installed font: at 230 pixels DejaVu Sans's cell is 267 pixels high.
TEST_F(CommandFaultsTest, ASizeWhoseCellOutgrowsTheHeightFieldGivesAClearErrorOrAWholeExport) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  ExpectClearErrorOrCorrectExport(ExportArguments(kDejaVu, "230"), "Fault_230",
                                  "DejaVu Sans at 230 pixels");
}

// A font of 732 bytes (the project's own seed with 16 units to the em and an advance of 65535
// units) asks for a glyph a million pixels wide in a cell of 17531 rows. The command used to draw
// that cell before measuring it: 18 GB of memory and a minute of work before it refused the
// glyph as too wide. Under a memory cap that shows as running out of memory; a sound command
// refuses the font or the glyph without drawing it.
TEST_F(CommandFaultsTest, AHugeAdvanceIsRefusedWithoutDrawingIt) {
  const fs::path written = out / "Fault_255.c";
  WriteFile(written, kPrevious);
  const Outcome outcome =
      Run(ExportArguments(fs::path(GW_TEST_DATA_DIR) / "huge_advance.ttf", "255"), CapMemory);
  ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_FALSE(outcome.err.empty());
  EXPECT_EQ(outcome.err.find("内存不足"), std::string::npos) << outcome.err;
  EXPECT_EQ(ReadFile(written), kPrevious);
}

// A user who stops a long export (Ctrl-C, or the system ending the process) keeps the previous
// file, and the folder gets no half-written temporary file either. An interrupted export used to
// leave its temporary (16 MB of a size-64 export) beside the output.
TEST_F(CommandFaultsTest, AStoppedExportLeavesNoTemporaryFileBehind) {
  if (!fs::exists(kZenHei)) GTEST_SKIP() << kZenHei << " is not installed";
  const fs::path written = out / "Stopped_64.c";
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    for (const std::string& name : Entries(out)) fs::remove_all(out / name);
    WriteFile(written, kPrevious);
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      signal(signalNumber, SIG_DFL);
      alarm(kCommandSeconds);
      const std::string outDir = out.string();
      const std::string font = kZenHei.string();
      execl(GW_GLYPHWRIGHT, GW_GLYPHWRIGHT, "--font", font.c_str(), "--size", "64", "--name",
            "Stopped", "--output-dir", outDir.c_str(), "--quiet", static_cast<char*>(nullptr));
      _exit(121);
    }
    // Stop it once its temporary file is being written.
    bool writing = false;
    for (int wait = 0; wait < 6000 && !writing; ++wait) {
      for (const std::string& name : Entries(out)) writing = writing || name != written.filename();
      if (!writing) usleep(5000);
    }
    kill(child, signalNumber);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(writing) << "the export never started writing";
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "signal " << signalNumber << " did not stop it";
    EXPECT_EQ(ReadFile(written), kPrevious) << "signal " << signalNumber;
    EXPECT_EQ(Entries(out), std::vector<std::string>{written.filename()})
        << "signal " << signalNumber;
  }
}

// A text file without end (or one of gigabytes, picked by mistake) holds no more codes than the
// 7806 an export can select. The command used to read it whole: under the memory cap it died of
// an uncaught std::bad_alloc (status 134), without the cap it takes every byte of memory.
TEST_F(CommandFaultsTest, AnEndlessTextFileEndsWithAMessage) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  std::vector<std::string> arguments = ExportArguments(kDejaVu);
  arguments[6] = "--text-file";
  arguments[7] = "/dev/zero";
  const Outcome outcome = Run(arguments, CapMemory);
  ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
  EXPECT_TRUE(outcome.status == 1 || outcome.status == 2) << outcome.status;
  EXPECT_FALSE(outcome.err.empty());
  EXPECT_TRUE(Entries(out).empty());
}

// Texts the command-text fuzzer turned out. In code page 936 the euro sign is the single byte 0x80;
// the warning about characters outside GB2312 took it for the lead byte of a pair, so "€中" was
// reported as two garbled characters left out although 中 is exported. And a four-byte sequence
// above U+10FFFF is no UTF-8 at all, yet it was taken as a character GBK lacks.
TEST_F(CommandFaultsTest, TheEuroSignIsReportedAloneAndTheCharacterAfterItIsKept) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  std::vector<std::string> arguments = ExportArguments(kDejaVu);
  arguments[7] = "\xE2\x82\xAC\xE4\xB8\xAD";  // €中
  const Outcome outcome = Run(arguments);
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.err;
  EXPECT_NE(outcome.err.find("1 character(s) lie outside GB2312"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("\"\xE2\x82\xAC\""), std::string::npos) << outcome.err;
  ccheck::WalkedFont font;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk((out / "Fault_16.c").string(), "Fault_16", &font, &error))
      << error;
  EXPECT_EQ(font.glyphs.count(0xD6D0), 1u);
}

TEST_F(CommandFaultsTest, SequencesBeyondUnicodeAreRefusedAsBrokenUtf8) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  for (const std::string& text :
       {std::string("A\xF4\x90\x80\x80"), std::string("A\xF4\x9F\x98\x80"),
        std::string("A\xED\xA0\x80"), std::string("A\xE0\x80\xAF")}) {
    for (const std::string& name : Entries(out)) fs::remove_all(out / name);
    WriteFile(work / "text.txt", text);
    std::vector<std::string> arguments = ExportArguments(kDejaVu);
    arguments[6] = "--text-file";
    arguments[7] = (work / "text.txt").string();
    const Outcome outcome = Run(arguments);
    EXPECT_TRUE(outcome.exited && outcome.status == 2) << outcome.status << " " << outcome.err;
    EXPECT_NE(outcome.err.find("not valid UTF-8"), std::string::npos) << outcome.err;
    EXPECT_TRUE(Entries(out).empty());
  }
}

// Inputs the source-text fuzzer turned out: a string literal holding a C1 control character
// (U+0085, NEXT LINE) gave it to the export as text, and the command then warned that GBK has no
// code for it, naming an invisible character. Controls of either range are no text to export.
TEST_F(CommandFaultsTest, AControlCharacterInASourceLiteralIsNoCharacterToExport) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  std::vector<std::string> arguments = ExportArguments(kDejaVu);
  arguments[6] = "--text-from";
  arguments[7] = (fs::path(GW_TEST_DATA_DIR) / "c1_control_literal.c").string();
  const Outcome outcome = Run(arguments);
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.err;
  EXPECT_EQ(outcome.err.find("have no GBK code"), std::string::npos) << outcome.err;
  ccheck::WalkedFont font;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk((out / "Fault_16.c").string(), "Fault_16", &font, &error))
      << error;
  EXPECT_EQ(font.glyphs.size(), 1u);
  EXPECT_EQ(font.glyphs.count(0xD6D0), 1u);
}

// The preview fuzzer's input: an empty --preview-text-file drew the sheet of every glyph, where
// --preview-text "" draws the text picture. A text of no lines is a picture of its margins only:
// 8 x 8 pixels, twice as large for a 16-pixel font.
TEST_F(CommandFaultsTest, AnEmptyPreviewTextFileDrawsNoTextRatherThanEveryGlyph) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  std::vector<std::string> arguments = ExportArguments(kDejaVu);
  const fs::path picture = work / "preview.png";
  arguments.insert(arguments.end(),
                   {"--preview", picture.string(), "--preview-text-file",
                    (fs::path(GW_TEST_DATA_DIR) / "empty_preview_text.txt").string()});
  const Outcome outcome = Run(arguments);
  ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.err;
  const std::string png = ReadFile(picture);
  ASSERT_GE(png.size(), 24u);
  ASSERT_EQ(png.substr(12, 4), "IHDR");
  const auto be32 = [&png](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<unsigned char>(png[at + 1]) << 16 |
           static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 16u);
  EXPECT_EQ(be32(20), 16u);
}

}  // namespace
}  // namespace gw

// Characters taken from a firmware's own sources through the command: exactly what its literals
// and translations hold, from GBK and UTF-8 files alike, and clear refusals for bad paths and, when
// asked, for text left out.
#include <gtest/gtest.h>

#include <set>

#include "ccheck.h"
#include "command_runner.h"
#include "source_checks.h"
#include "test_files.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const char* const kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

class TextFromTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path src = sources_.path() / "src";
    fs::create_directories(src / "ui");
    fs::create_directories(src / "build");
    fs::create_directories(src / "po");
    // UTF-8: a literal with an escape, a comment and an identifier holding other characters.
    WriteFile(src / "ui" / "menu.c",
              "// 注释里的字不导出\n"
              "static const char* kTitle = \"温度\\x20设置\";  /* 也不导出 */\n"
              "const char* kUnit = u8\"\\u2103\";\n");
    // GBK: 确定 as raw bytes and 取消 as byte escapes of a plain literal, joined across a line.
    WriteFile(
        src / "ui" / "dialog_gbk.h",
        "#define OK \"\xC8\xB7\xB6\xA8\"\n#define CANCEL \"\\xC8\\xA1\" \n  \"\\xCF\\xFB\"\n");
    WriteFile(src / "po" / "zh_CN.po",
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgid \"Back\"\nmsgstr \"返回\"\n");
    // Generated files in a build folder are not the firmware's sources.
    WriteFile(src / "build" / "generated.c", "const char* k = \"不要\";\n");
  }
  ScratchFolder sources_;
  ScratchFolder out_;
};

TEST_F(TextFromTest, ExportsExactlyTheCharactersOfTheLiteralsAndTranslations) {
  const CommandOutcome run = RunGlyphwright(
      out_.path(), {"--font", kZenHei, "--text-from", (sources_.path() / "src").string(), "--name",
                    "Ui", "--charset", "gbk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("read 3 source file(s): 12 distinct character(s)"), std::string::npos)
      << run.err;
  // 温度 设置 ℃ 确定 取消 返回 and the space of "\x20".
  const std::set<unsigned> expected = {0x20,   0xCEC2, 0xB6C8, 0xC9E8, 0xD6C3, 0xA1E6,
                                       0xC8B7, 0xB6A8, 0xC8A1, 0xCFFB, 0xB7B5, 0xBBD8};
  EXPECT_EQ(CodesOfFile(out_.path() / "Ui_16.c", "Ui_16"), expected);
}

TEST_F(TextFromTest, BadPathsAndFilesAreRefusedAndNothingIsWritten) {
  const fs::path src = sources_.path() / "src";
  WriteFile(sources_.path() / "blob.bin", std::string("ab\0cd", 5));
  WriteFile(sources_.path() / "latin1.c", "const char* k = \"caf\xE9\";\n");
  fs::create_directories(sources_.path() / "empty");
  WriteFile(sources_.path() / "empty" / "notes.txt", "文字\n");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string inErr;
  } cases[] = {
      {{"--text-from", (sources_.path() / "missing").string()}, 1, "missing"},
      {{"--text-from", (sources_.path() / "blob.bin").string()}, 1, "blob.bin"},
      // Text that is no character fails the export only when asked to, naming its place.
      {{"--text-from", (sources_.path() / "latin1.c").string(), "--strict"},
       1,
       "0xE9 (" + (sources_.path() / "latin1.c").string() + ":1)"},
      {{"--text-from", (sources_.path() / "empty").string()},
       1,
       "glyphwright: nothing to export: --text-from read no file"},
      {{"--text-from", src.string(), "--source-encoding", "utf-8", "--strict"},
       1,
       "dialog_gbk.h:1)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--font", kZenHei, "--name", "Bad"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandOutcome run = RunGlyphwright(out_.path(), arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[1] << "\n" << run.err;
    EXPECT_NE(run.err.find(c.inErr), std::string::npos) << c.arguments[1] << "\n" << run.err;
    EXPECT_TRUE(out_.Entries().empty()) << c.arguments[1];
  }
}

TEST_F(TextFromTest, AnUnterminatedLiteralIsReadToTheEndOfItsLineAndNamed) {
  WriteFile(sources_.path() / "cut.c", "const char* a = \"开始\nconst char* b = \"结束\";\n");
  const CommandOutcome run = RunGlyphwright(
      out_.path(),
      {"--font", kZenHei, "--name", "Cut", "--text-from", (sources_.path() / "cut.c").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("cut.c:1: "), std::string::npos) << run.err;
  EXPECT_EQ(CodesOfFile(out_.path() / "Cut_16.c", "Cut_16"),
            (std::set<unsigned>{0xBFAA, 0xCABC, 0xBDE1, 0xCAF8}));
}

// The number after a phrase in a text ("read 7774 source file(s): 98 distinct character(s)").
std::size_t NumberAfter(const std::string& text, const std::string& phrase) {
  const std::size_t at = text.find(phrase);
  return at == std::string::npos ? 0 : std::stoul(text.substr(at + phrase.size()));
}

// A real tree nobody here wrote: the walk over /usr/include finishes, the file is written, and
// every character the walk found is either in the file or in the report.
TEST_F(TextFromTest, AWalkOverUsrIncludeLeavesOutOnlyWhatItReports) {
  if (!fs::is_directory("/usr/include")) GTEST_SKIP() << "no /usr/include";
  const fs::path report = out_.path() / "left_out.txt";
  const CommandOutcome run =
      RunGlyphwright(out_.path(), {"--font", kZenHei, "--text-from", "/usr/include", "--name",
                                   "Inc", "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t found = NumberAfter(run.err, " source file(s): ");
  const std::size_t exported = NumberAfter(run.out, "(font Inc_16, ");
  const std::string listed = ReadFile(report);
  std::size_t reported = 0;
  for (std::size_t at = 0; (at = listed.find("\nU+", at)) != std::string::npos; ++at) ++reported;
  EXPECT_GT(NumberAfter(run.err, "glyphwright: read "), 1000u) << run.err;
  EXPECT_GT(exported, 90u) << run.out;
  EXPECT_EQ(found, exported + reported) << run.err << listed;
  EXPECT_EQ(CodesOfFile(out_.path() / "Inc_16.c", "Inc_16").size(), exported);
}

}  // namespace
}  // namespace gw::test

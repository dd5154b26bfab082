// What the command says: its own English summary ("wrote", or "unchanged" when the file was left
// as it was), the engine's message only as the reason an export failed, status 2 for any bad
// usage, choice values in any case, the closest option to a mistyped one, what a text left out
// (all of it with --verbose), and no word about DEL, which no text draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_runner.h"
#include "options.h"
#include "tiny_bdf.h"

namespace gw::cli {
namespace {

using test::CommandOutcome;
using test::RunGlyphwright;

// Runs the real program in a scratch folder and searches its output for exact wording, or, for the
// OptionsTest cases, calls the option parser and the suggestion lookup directly with no process.
// The fixture gives a test its own folder and its own small font, so nothing carries over between
// tests. Messages are matched as prefixes or substrings, which leaves the rest of a line free to
// change.
struct Parsed {
  bool ok = false;
  Options options;
  std::string error;
};

// Puts the program name in front because parsing expects it at argv[0]. The pointers are collected
// only after that insertion, which may move the strings.
Parsed Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "glyphwright");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  Parsed parsed;
  parsed.ok =
      ParseOptions(static_cast<int>(argv.size()), argv.data(), &parsed.options, &parsed.error);
  return parsed;
}

class MessagesTest : public ::testing::Test {
 protected:
  // The font must be written outside scratch_: the bad-usage test expects that folder to be empty
  // while the font exists.
  void SetUp() override { font_ = test::WriteTinyBdf(); }
  void TearDown() override { std::filesystem::remove(font_); }
  test::ScratchFolder scratch_;
  std::string font_;
};

TEST_F(MessagesTest, TheSummaryIsTheCommandsOwnAndSaysWhenTheFileWasLeftAsItWas) {
  const std::string file = (scratch_.path() / "Menu_16.c").string();
  const std::vector<std::string> arguments = {"--font", font_, "--text", "A", "--name", "Menu"};
  const CommandOutcome first = RunGlyphwright(scratch_.path(), arguments);
  ASSERT_EQ(first.status, 0) << first.err;
  // rfind with position 0 can match only at the start, so a result of 0 means the output begins
  // with this text.
  EXPECT_EQ(first.out.rfind("glyphwright: wrote " + file + " (font Menu_16, 1 glyphs", 0), 0u)
      << first.out;
  // Taken between the two runs. An equal time after the second one shows that the file was not
  // even rewritten with the same bytes.
  const auto written = std::filesystem::last_write_time(file);
  const CommandOutcome again = RunGlyphwright(scratch_.path(), arguments);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out.rfind("glyphwright: unchanged " + file + " (font Menu_16, 1 glyphs", 0), 0u)
      << again.out;
  EXPECT_EQ(std::filesystem::last_write_time(file), written);
  // The same name with one more character gives different contents for the same file, so the
  // summary has to go back to "wrote".
  const CommandOutcome changed =
      RunGlyphwright(scratch_.path(), {"--font", font_, "--text", "Ag", "--name", "Menu"});
  EXPECT_EQ(changed.out.rfind("glyphwright: wrote " + file, 0), 0u) << changed.out;
  // The dialog's Chinese success text is no part of it; the engine's text is a failure's reason.
  for (const CommandOutcome* run : {&first, &again, &changed}) {
    EXPECT_EQ((run->out + run->err).find("成功"), std::string::npos) << run->out << run->err;
  }
  // The only character is left out, so nothing remains to export. That is status 1, a failed
  // export, and not the 2 of bad usage.
  const CommandOutcome failed = RunGlyphwright(scratch_.path(), {"--font", font_, "--text", "😀"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("glyphwright: nothing to export: --text gave no character; 1 "
                            "character(s) or byte sequence(s) were left out"),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(failed.err.find("没有可导出的字符"), std::string::npos) << failed.err;
}

TEST_F(MessagesTest, BadUsageIsStatusTwoWhateverTheOption) {
  const struct {
    std::vector<std::string> arguments;
    std::string inErr;
  } rows[] = {
      {{"--name", "菜单"}, "--name must hold letters, digits and '_'"},
      {{"--name", "한글"}, "the name \"한글\" has characters GBK cannot hold"},
      {{"--name", std::string(50, 'n')}, "字体名太长"},
      {{"--chaset", "gbk"}, "unknown option --chaset; did you mean --charset?"},
      {{"--sourse-encoding", "gbk"},
       "unknown option --sourse-encoding; did you mean "
       "--source-encoding?"},
      {{"-charset", "gbk"}, "unknown option -charset; did you mean --charset?"},
      {{"--Ascii"}, "unknown option --Ascii; did you mean --ascii?"},
      {{"--verb"}, "unknown option --verb; did you mean --verbose?"},
      {{"--exclude-dir", "x"}, "unknown option --exclude-dir; did you mean --exclude?"},
      {{"--strict=yes"}, "--strict takes no value"},
      {{"--report"}, "--report needs a value"},
      {{"--exec-charset", "latin1"}, "--exec-charset must be gbk, utf-8, big5, sjis or euc-kr"},
      {{"--source-encoding", "klingon"}, "--source-encoding: no encoding is called 'klingon'"},
      {{"--source-encoding", "=big5"}, "has no pattern before the '='"},
      {{"--hinting", "LIGHTER"}, "--hinting must be font, light, auto, none or pixel-fit"},
  };
  for (const auto& row : rows) {
    // The row's arguments go after a valid command line, so the row alone is at fault. Coming last
    // also matters to --report, which would otherwise take the next argument as its value.
    std::vector<std::string> arguments = {"--font", font_, "--text", "A"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const CommandOutcome run = RunGlyphwright(scratch_.path(), arguments);
    EXPECT_EQ(run.status, 2) << row.arguments[0] << "\n" << run.err;
    EXPECT_NE(run.err.find(row.inErr), std::string::npos) << row.arguments[0] << "\n" << run.err;
    // Bad usage has to be refused before anything is written.
    EXPECT_TRUE(scratch_.Entries().empty()) << row.arguments[0];
  }
}

TEST(OptionsTest, ChoiceValuesTakeAnyCase) {
  // --source-encoding is given twice on purpose: without '=' it sets the general encoding, while
  // "pattern=encoding" adds an entry to the list. Both keep the encoding as typed, so "BIG5" stays
  // in capitals, whereas the other choices become enum values or a flag.
  const Parsed parsed =
      Parse({"--charset", "GBK", "--hinting", "LIGHT", "--strikes", "Ignore", "--exec-charset",
             "UTF-8", "--source-encoding", "UTF-8", "--source-encoding", "lang/*_tw.h=BIG5"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.charset, CharsetOption::kGbk);
  EXPECT_EQ(parsed.options.hinting, Hinting::kLight);
  EXPECT_FALSE(parsed.options.useStrikes);
  EXPECT_EQ(parsed.options.execCharset, ExecCharset::kUtf8);
  EXPECT_EQ(parsed.options.sourceEncoding, "UTF-8");
  ASSERT_EQ(parsed.options.sourceEncodings.size(), 1u);
  EXPECT_EQ(parsed.options.sourceEncodings[0].pattern, "lang/*_tw.h");
  EXPECT_EQ(parsed.options.sourceEncodings[0].encoding, "BIG5");
}

TEST(OptionsTest, AMistypedOptionGetsTheClosestOne) {
  // An empty second value means that no option is close enough to suggest. A typed name may be
  // longer than the option, as --report-file is, or only its beginning, as --cell is.
  const std::pair<const char*, const char*> rows[] = {
      {"--chraset", "--charset"},
      {"--Charset", "--charset"},
      {"--txt-from", "--text-from"},
      {"--exlude", "--exclude"},
      {"--preview-txt", "--preview-text"},
      {"--stric", "--strict"},
      {"--report-file", "--report"},
      {"--cell", "--cell-height"},
      {"--bogus", ""},
      {"--x", ""},
      {"--", ""},
  };
  for (const auto& [typed, closest] : rows) EXPECT_EQ(ClosestOption(typed), closest) << typed;
}

// Without --verbose the warning names the first ten and counts the rest; with it, every one.
TEST_F(MessagesTest, AWarningOfCharactersLeftOutNamesEveryOneWhenVerbose) {
  const std::string text = "龘龖龗龔龕龓龒龑龐龏龎龍";  // twelve hanzi GB2312 lacks
  // The added "A" keeps the export from being empty, so the status is 0. Of twelve characters ten
  // are named and two counted, and the warning appears despite --quiet.
  const CommandOutcome brief = RunGlyphwright(
      scratch_.path(), {"--font", font_, "--text", text + "A", "--name", "Brief", "--quiet"});
  ASSERT_EQ(brief.status, 0) << brief.err;
  EXPECT_NE(brief.err.find("12 character(s) lie outside GB2312 and printable ASCII and are left "
                           "out: \"龘\" \"龖\" \"龗\" \"龔\" \"龕\" \"龓\" \"龒\" \"龑\" \"龐\" "
                           "\"龏\" and 2 more\n"),
            std::string::npos)
      << brief.err;
  const CommandOutcome all = RunGlyphwright(
      scratch_.path(),
      {"--font", font_, "--text", text + "A", "--name", "All", "--quiet", "--verbose"});
  // The tenth character is followed by the two that the brief run only counted, and then by the
  // line's end, so no "and more" can follow.
  EXPECT_NE(all.err.find("\"龏\" \"龎\" \"龍\"\n"), std::string::npos) << all.err;
}

// AR PL UMing CN, which stands in for 宋体, has no glyph for DEL; an --ascii export says nothing
// of it.
TEST_F(MessagesTest, NoWarningForDel) {
  // No --font is given, so the default face is used. The warning is looked for by its wording and
  // by the code of DEL.
  const CommandOutcome run =
      RunGlyphwright(scratch_.path(), {"--ascii", "--text", "温度", "--name", "Del", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("no glyph"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("0x007f"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace gw::cli

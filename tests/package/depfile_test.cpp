// The dependency file --depfile writes: what Make and Ninja read from it, and that both rerun
// the export when a file it lists changes or goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "command_runner.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct Rule {
  std::string target;
  std::vector<std::string> inputs;
};

// Reads the first rule the way Make does: backslash-newline joins lines, "\ " and "\#" are a space
// and a
// '#' inside a word, "$$" is a '$'; words are split at other blanks. Rules after it (a
// file's own empty rule, as gcc -MP writes them) are not read.
Rule ParseRule(const std::string& text) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\\' && next == '\n') {
      ++i;
    } else if (c == '\\' && (next == ' ' || next == '#')) {
      words.back() += next;
      ++i;
    } else if (c == '$' && next == '$') {
      words.back() += '$';
      ++i;
    } else if (c == '\n') {
      break;
    } else if (c == ' ' || c == '\t') {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty()) words.pop_back();
  Rule rule;
  if (words.empty() || words.front().back() != ':') return rule;
  rule.target = words.front().substr(0, words.front().size() - 1);
  rule.inputs.assign(words.begin() + 1, words.end());
  std::sort(rule.inputs.begin(), rule.inputs.end());
  return rule;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A scratch folder whose own name holds the characters Make escapes.
class DepfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.path() / "firm ware #1 $x";
    fs::create_directories(root_ / "texts dir" / "sub");
    fs::create_directories(root_ / "texts dir" / ".hidden");
    fs::create_directories(root_ / "texts dir" / "build");
    fs::create_directories(root_ / "out");
    const std::string tiny = WriteTinyBdf();
    fs::copy_file(tiny, root_ / "tiny font.bdf");
    fs::remove(tiny);
    WriteFile(root_ / "texts dir" / "menu.c", "const char *s = \"啊\";\n");
    WriteFile(root_ / "texts dir" / "sub" / "zh.po", "msgid \"A\"\nmsgstr \"啊\"\n");
    WriteFile(root_ / "texts dir" / "sub" / "texts.json", "{\"a\": \"A\"}\n");
    WriteFile(root_ / "texts dir" / "notes.txt", "not a source\n");
    WriteFile(root_ / "texts dir" / ".hidden" / "old.c", "const char *s = \"A\";\n");
    WriteFile(root_ / "texts dir" / "build" / "gen.c", "const char *s = \"A\";\n");
    WriteFile(root_ / "text file.txt", "啊A");
  }
  std::string In(const std::string& relative) const { return (root_ / relative).string(); }

  ScratchFolder folder_;
  fs::path root_;
};

struct DepfileCase {
  const char* what;
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  std::string depfile;                 // as given, relative to the folder the command runs in
  std::string output;                  // relative to the scratch folder
  std::vector<std::string> inputs;     // relative to the scratch folder, or absolute
};

std::vector<std::string> Expand(const std::vector<std::string>& arguments, const fs::path& root) {
  std::vector<std::string> expanded;
  for (std::string argument : arguments) {
    if (const auto at = argument.find('@'); at != std::string::npos)
      argument.replace(at, 1, root.string());
    expanded.push_back(argument);
  }
  return expanded;
}

TEST_F(DepfileTest, ListsTheOutputAndEveryFontAndTextFileReadAsAbsoluteEscapedPaths) {
  const DepfileCase cases[] = {
      {"a font file and a text file",
       {"--font", "@/tiny font.bdf", "--text-file", "@/text file.txt", "--name", "T"},
       "deps.d",
       "T_16.c",
       {"tiny font.bdf", "text file.txt"}},
      {"a walked folder: its C, gettext and JSON files, no other file, no hidden or build folder",
       {"--font", "@/tiny font.bdf", "--text-from", "@/texts dir", "--name", "T"},
       "deps.d",
       "T_16.c",
       {"tiny font.bdf", "texts dir/menu.c", "texts dir/sub/texts.json", "texts dir/sub/zh.po"}},
      // The tiny font draws every character (a BDF font draws only in a cell of its own height),
      // yet both fonts are read.
      {"a stack of two fonts and a file named directly",
       {"--font", "@/tiny font.bdf", "--font", kMono, "--text-from", "@/texts dir/menu.c", "--name",
        "T"},
       "deps.d",
       "T_16.c",
       {"tiny font.bdf", kMono, "texts dir/menu.c"}},
      {"a relative dependency file and output folder",
       {"--font", "@/tiny font.bdf", "--text", "A", "--name", "T", "--output-dir", "out", "--size",
        "8"},
       "out/T_8.c.d",
       "out/T_8.c",
       {"tiny font.bdf"}},
      // Inputs named relative to the folder the command starts in, not to the output folder.
      {"relative inputs and an output folder",
       {"--font", "tiny font.bdf", "--text-file", "text file.txt", "--name", "T", "--output-dir",
        "out"},
       "deps.d",
       "out/T_16.c",
       {"tiny font.bdf", "text file.txt"}},
  };
  for (const DepfileCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = Expand(c.arguments, root_);
    arguments.insert(arguments.end(), {"--quiet", "--depfile", c.depfile});
    fs::create_directories((root_ / c.depfile).parent_path());
    const CommandOutcome run = RunGlyphwright(root_, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadFile(root_ / c.depfile);
    const Rule rule = ParseRule(text);
    EXPECT_EQ(rule.target, In(c.output)) << text;
    std::vector<std::string> expected;
    for (const std::string& input : c.inputs)
      expected.push_back(fs::path(input).is_absolute() ? input : In(input));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rule.inputs, expected) << text;
    EXPECT_NE(text.find("firm\\ ware\\ \\#1\\ $$x"), std::string::npos) << text;
  }
}

// The face fontconfig chose is listed as the file it read.
TEST_F(DepfileTest, ListsTheFileOfAFaceFoundThroughFontconfig) {
  const CommandOutcome run = RunGlyphwright(
      root_, {"--face", "DejaVu Sans Mono", "--text", "A", "--quiet", "--depfile", "deps.d"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Rule rule = ParseRule(ReadFile(root_ / "deps.d"));
  ASSERT_EQ(rule.inputs.size(), 1u);
  EXPECT_TRUE(fs::path(rule.inputs[0]).is_absolute()) << rule.inputs[0];
  EXPECT_TRUE(fs::equivalent(rule.inputs[0], kMono)) << rule.inputs[0];
}

// A build file for each tool with one rule: export from the text folder, with a dependency file.
class RerunTest : public DepfileTest {
 protected:
  // As a build file holds it: both tools read "$$" as a "$".
  std::string ExportCommand() const {
    const std::string command = Quote(GW_GLYPHWRIGHT) + " --quiet --font " +
                                Quote(In("tiny font.bdf")) + " --text-from " +
                                Quote(In("texts dir")) + " --name T --output-dir " +
                                Quote(In("out")) + " --depfile " + Quote(In("out/T_16.c.d"));
    return std::regex_replace(command, std::regex(R"(\$)"), "$$$$");
  }
  void WriteBuildFiles() const {
    const std::string output = In("out/T_16.c");
    // Ninja reads "$" and ":" specially in paths; Make reads " ", "#" and "$".
    std::string ninjaOutput;
    for (char c : output)
      ninjaOutput +=
          (c == '$' || c == ' ' || c == ':') ? "$" + std::string(1, c) : std::string(1, c);
    WriteFile(root_ / "build.ninja", "rule export\n  command = " + ExportCommand() +
                                         "\n  depfile = $out.d\n  restat = 1\nbuild " +
                                         ninjaOutput + ": export\n");
    std::string makeOutput;
    for (char c : output) {
      if (c == ' ' || c == '#') makeOutput += '\\';
      makeOutput += c == '$' ? std::string("$$") : std::string(1, c);
    }
    WriteFile(root_ / "Makefile",
              makeOutput + ":\n\t" + ExportCommand() + "\n-include out/T_16.c.d\n");
  }
  // Runs the tool in the folder; true when it ran the export (the tools echo the command).
  bool BuildRanExport(const std::string& tool, std::string* log) const {
    const fs::path logPath = folder_.path() / "tool.log";
    const std::string command =
        "cd " + Quote(root_.string()) + " && " + tool + " >" + Quote(logPath.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    *log = ReadFile(logPath);
    if (status != 0) *log = "the tool failed:\n" + *log;
    return status == 0 && log->find("--depfile") != std::string::npos;
  }
};

// Each edit changes the exported characters, so the export rewrites its file: Make, unlike Ninja
// with restat, would otherwise rerun it on every build. The pauses keep every write's time stamp
// apart from the one before it on file systems with coarse clocks.
TEST_F(RerunTest, MakeAndNinjaRerunTheExportWhenAListedFileChangesOrGoesAway) {
  WriteBuildFiles();
  const struct {
    const char* name;
    std::string build;
    std::string clean;
  } tools[] = {{"ninja", std::string(GW_NINJA) + " -v", "rm -f .ninja_log out/T_16.c*"},
               {"make", std::string(GW_MAKE), "rm -f out/T_16.c*"}};
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
  const fs::path po = root_ / "texts dir" / "sub" / "zh.po";
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.name);
    std::string log;
    ASSERT_EQ(std::system(("cd " + Quote(root_.string()) + " && " + tool.clean).c_str()), 0);
    ASSERT_TRUE(BuildRanExport(tool.build, &log)) << log;
    EXPECT_FALSE(BuildRanExport(tool.build, &log)) << "ran with nothing changed:\n" << log;

    pause();
    WriteFile(po, "msgid \"A\"\nmsgstr \"g\"\n");
    pause();
    EXPECT_TRUE(BuildRanExport(tool.build, &log)) << "an edited file:\n" << log;
    EXPECT_FALSE(BuildRanExport(tool.build, &log)) << "ran again after the edit:\n" << log;

    pause();
    fs::rename(root_ / "texts dir" / "menu.c", root_ / "menu.c.away");
    pause();
    EXPECT_TRUE(BuildRanExport(tool.build, &log)) << "a listed file gone:\n" << log;
    EXPECT_EQ(ReadFile(root_ / "out" / "T_16.c.d").find("menu.c"), std::string::npos)
        << "the dependency file still lists the file that went away";
    EXPECT_FALSE(BuildRanExport(tool.build, &log)) << "ran again after the rerun:\n" << log;

    fs::rename(root_ / "menu.c.away", root_ / "texts dir" / "menu.c");
    WriteFile(po, "msgid \"A\"\nmsgstr \"啊\"\n");
  }
}

}  // namespace
}  // namespace gw::test

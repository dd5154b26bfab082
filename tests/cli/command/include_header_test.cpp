// --include-header: the file includes the header the user's build finds, and no value can put
// anything but a header name between the quotes of the include line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_runner.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const char* const kLibraryLine = "#include \"..\\core\\GUI.H\" \n";

class IncludeHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override { font_ = WriteTinyBdf(); }
  void TearDown() override { fs::remove(font_); }

  CommandOutcome Export(const fs::path& folder, const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"--font", font_, "--text", "A啊", "--quiet"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunGlyphwright(folder, arguments);
  }

  // Compiles the file as a user's build does: the target's header on the include path.
  static CommandOutcome Compile(const char* compiler, const fs::path& cFile) {
    const fs::path log = cFile.parent_path() / "compile.log";
    const std::string command =
        std::string(compiler) +
        " -std=c99 -Wall -Wextra -pedantic -Werror -I'" GW_TARGET_HEADERS "' -c '" +
        cFile.string() + "' -o '" + cFile.string() + ".o' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    CommandOutcome outcome{status == 0 ? 0 : 1, "", ReadFile(log)};
    fs::remove(log);
    return outcome;
  }

  ScratchFolder library_;
  ScratchFolder named_;
  std::string font_;
};

TEST_F(IncludeHeaderTest, TheFileIncludesTheNamedHeaderAndCompilesWhereTheBuildFindsIt) {
  ASSERT_EQ(Export(library_.path(), {}).status, 0);
  const CommandOutcome run = Export(named_.path(), {"--include-header", "GUI.H"});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path plain = library_.path() / "Tiny_16.c", named = named_.path() / "Tiny_16.c";

  std::string expected = ReadFile(plain);
  const std::size_t line = expected.find(kLibraryLine);
  ASSERT_NE(line, std::string::npos);
  expected.replace(line, std::string(kLibraryLine).size(), "#include \"GUI.H\" \n");
  EXPECT_EQ(ReadFile(named), expected);

  // Outside the library's Windows layout the default line finds nothing; the named header does.
  for (const char* compiler : {GW_TEST_GCC, GW_TEST_CLANG}) {
    const CommandOutcome library = Compile(compiler, plain);
    EXPECT_NE(library.status, 0) << compiler;
    EXPECT_NE(library.err.find("..\\core\\GUI.H"), std::string::npos) << library.err;
    const CommandOutcome found = Compile(compiler, named);
    EXPECT_EQ(found.status, 0) << compiler << "\n" << found.err;
  }
}

// A folder or header named in Chinese is a name like any other: its bytes beyond ASCII are no
// control characters.
TEST_F(IncludeHeaderTest, NamesBeyondAsciiAreTaken) {
  const CommandOutcome run = Export(named_.path(), {"--include-header", "gui/界面.h"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(named_.path() / "Tiny_16.c").find("#include \"gui/界面.h\" \n"),
            std::string::npos);
}

TEST_F(IncludeHeaderTest, NamesThatCannotStandBetweenTheQuotesAreRefused) {
  const struct {
    std::string name;
    const char* message;
  } cases[] = {
      {"", "--include-header needs a value"},
      {"GUI.H\" \nint injected;\n#include \"GUI.H", "--include-header cannot hold a double quote"},
      {"GUI.H\n#define GUI_FLASH volatile", "cannot hold a line break or other control character"},
      {"GUI\r.H", "cannot hold a line break or other control character"},
      {"GUI\t.H", "cannot hold a line break or other control character"},
      {"GUI\x7F.H", "cannot hold a line break or other control character"},
      {"core\\", "--include-header cannot end in a backslash"},
  };
  for (const auto& c : cases) {
    const CommandOutcome run = Export(named_.path(), {"--include-header", c.name});
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << "\n" << run.err;
    EXPECT_TRUE(named_.Entries().empty()) << c.name;
  }
  // The same names given as --include-header=NAME.
  const CommandOutcome joined = Export(named_.path(), {"--include-header=a\"b"});
  EXPECT_EQ(joined.status, 2);
  EXPECT_NE(joined.err.find("cannot hold a double quote"), std::string::npos) << joined.err;
}

}  // namespace
}  // namespace gw::test

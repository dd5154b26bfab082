// The .deb as a user gets it: its name and control fields, its files, and the command, the CMake
// package and the manual page it installs, unpacked into a scratch root.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ccheck.h"
#include "command_runner.h"
#include "test_files.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the pipe can't be opened or the shell is ended by a signal, so a check
// against 0 catches both.
struct Captured {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// The command goes through the shell, so callers quote their paths. The redirection is appended to
// the end and covers the last command of a pipeline: for "gzip | groff" it catches groff's
// messages, not gzip's.
Captured Capture(const std::string& command) {
  Captured captured;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return captured;
  char buffer[4096];
  std::size_t got;
  // Reads to the end of the output before pclose, since closing the pipe early could end a command
  // that is still writing.
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    captured.output.append(buffer, got);
  const int raw = pclose(pipe);
  captured.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return captured;
}

// Single quotes stop the shell from reading anything inside them, so a quote in the text has to
// close the string, add an escaped quote and open it again: it's becomes 'it'\''s'. An empty text
// still gives one empty argument.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The command as a user without this build runs it: the system's libraries, no extra variables.
std::string Clean(const std::string& command) {
  // env -i drops variables such as LD_LIBRARY_PATH that could lead the loader to libraries of the
  // build. env starts a program rather than reading shell syntax, so a command with "cd" or "&&"
  // has to be wrapped in sh -c by the caller.
  return "env -i HOME=" + Quote(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") +
         " PATH=/usr/bin:/bin LANG=C.UTF-8 " + command;
}

// The package is unpacked once for the suite, and the tests share the result through static
// members because gtest makes a new fixture object for each test. They read control fields from
// the .deb itself and files from the unpacked root.
class DebTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* folder = std::getenv("GW_DEB_DIR");
    // Checked before the loop, as a null pointer can't be made into a path.
    ASSERT_NE(folder, nullptr) << "GW_DEB_DIR names the folder the package was made in";
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".deb") debs_.push_back(entry.path());
    }
    // The helpers and tests use debs_[0], so a second package left in the folder would make it
    // unclear which one is tested.
    ASSERT_EQ(debs_.size(), 1u) << "one package in " << folder;
    root_ = std::make_unique<ScratchFolder>();
    // dpkg -x extracts the file tree without registering the package or running its maintainer
    // scripts, so the system's own packages stay as they are.
    const Captured unpacked = Capture("dpkg -x " + Quote(debs_[0]) + " " + Quote(root_->path()));
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  }
  static void TearDownTestSuite() { root_.reset(); }

  // The path must not start with a slash: joining an absolute path would discard the root and name
  // a file of the running system instead.
  static fs::path Installed(const std::string& relative) { return root_->path() / relative; }
  static std::string Field(const std::string& name) {
    return Trimmed(Capture("dpkg-deb -f " + Quote(debs_[0]) + " " + name).output);
  }

  static inline std::vector<fs::path> debs_;
  static inline std::unique_ptr<ScratchFolder> root_;
};

TEST_F(DebTest, IsNamedAndDescribedTheDebianWay) {
  const std::string arch = Trimmed(Capture("dpkg --print-architecture").output);
  EXPECT_EQ(debs_[0].filename(), std::string("glyphwright_") + GW_VERSION + "_" + arch + ".deb");
  EXPECT_EQ(Field("Package"), "glyphwright");
  EXPECT_EQ(Field("Version"), GW_VERSION);
  EXPECT_EQ(Field("Architecture"), arch);
  // Just the start of each version bound is compared, so the minimum version may differ between
  // build systems.
  const std::string depends = Field("Depends");
  for (const char* library : {"libfreetype6 (>=", "libfontconfig1 (>=", "libc6 (>="})
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  EXPECT_EQ(Field("Recommends"), "fonts-arphic-uming, fonts-arphic-ukai, fonts-wqy-zenhei");
}

TEST_F(DebTest, HoldsTheCommandTheCMakePackageTheManualAndTheReadmeOnly) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root_->path())) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root_->path()).string());
  }
  const std::string cmake = "usr/lib/cmake/Glyphwright/";
  std::string exportFile;  // named after the build's configuration
  for (const std::string& file : files) {
    // The hyphen keeps GlyphwrightTargets.cmake from matching. A second file of this kind would be
    // missing from the expected set and fail the comparison below.
    if (file.starts_with(cmake + "GlyphwrightTargets-")) exportFile = file;
  }
  EXPECT_FALSE(exportFile.empty());
  const std::set<std::string> expected = {"usr/bin/glyphwright",
                                          cmake + "GlyphwrightConfig.cmake",
                                          cmake + "GlyphwrightConfigVersion.cmake",
                                          cmake + "GlyphwrightFunctions.cmake",
                                          cmake + "GlyphwrightTargets.cmake",
                                          exportFile,
                                          "usr/share/man/man1/glyphwright.1.gz",
                                          "usr/share/doc/glyphwright/README.md"};
  EXPECT_EQ(files, expected);
}

TEST_F(DebTest, TheCommandRunsOnSystemLibrariesAndNamesItsVersionAndRevision) {
  const std::string command = Installed("usr/bin/glyphwright").string();
  const Captured version = Capture(Clean(Quote(command) + " --version"));
  ASSERT_EQ(version.status, 0) << version.output;
  EXPECT_TRUE(std::regex_match(Trimmed(version.output),
                               std::regex(std::string("glyphwright ") + GW_VERSION +
                                          " \\(FreeType [0-9.]+, source revision [^ )]+\\)")))
      << version.output;
  // The build's own command must print the same line, including the source revision, so a package
  // left from an earlier revision is noticed.
  EXPECT_EQ(version.output, Capture(Quote(GW_GLYPHWRIGHT) + " --version").output)
      << "the package holds another build than this one";
  const Captured dynamic = Capture("readelf -d " + Quote(command));
  EXPECT_EQ(dynamic.output.find("RPATH"), std::string::npos) << dynamic.output;
  // This needs its own search, because the text RUNPATH does not contain RPATH. Either entry would
  // add folders to the loader's search.
  EXPECT_EQ(dynamic.output.find("RUNPATH"), std::string::npos) << dynamic.output;
  const Captured libraries = Capture("ldd " + Quote(command));
  EXPECT_EQ(libraries.output.find("not found"), std::string::npos) << libraries.output;
}

TEST_F(DebTest, TheCommandExportsAFileThatCompilesAndWalks) {
  ScratchFolder work;
  // The inner quotes are for the shell that sh -c starts, the outer ones for the shell Capture
  // starts. The command runs inside the scratch folder because no output folder is given, and
  // Deb_16.c is expected there.
  const Captured run =
      Capture(Clean("sh -c " + Quote("cd " + Quote(work.path()) + " && " +
                                     Quote(Installed("usr/bin/glyphwright")) +
                                     " --face 宋体 --text 温度设置 --ascii --name Deb --quiet")));
  ASSERT_EQ(run.status, 0) << run.output;
  ccheck::WalkedFont font;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk((work.path() / "Deb_16.c").string(), "Deb_16", &font, &error))
      << error;
  std::set<unsigned> codes;
  for (const auto& [code, glyph] : font.glyphs) codes.insert(code);
  // The GBK codes of the four characters, in their order. With the 96 codes that --ascii adds, the
  // font must hold exactly 100 glyphs.
  std::set<unsigned> expected = {0xCEC2, 0xB6C8, 0xC9E8, 0xD6C3};  // 温度设置
  for (unsigned code = 0x20; code <= 0x7F; ++code) expected.insert(code);
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(font.ySize, 16u);
}

// groff reports what it cannot format; every option of --help must be described.
TEST_F(DebTest, TheManualPageFormatsCleanlyAndDescribesEveryOption) {
  const std::string page = Installed("usr/share/man/man1/glyphwright.1.gz").string();
  // -z suppresses the formatted page and -ww turns on all warnings, so whatever is captured is a
  // complaint and the output must be empty.
  const Captured formatted = Capture("gzip -dc " + Quote(page) + " | groff -man -k -Tutf8 -ww -z");
  EXPECT_EQ(formatted.status, 0);
  EXPECT_EQ(formatted.output, "") << "groff warnings";
  const std::string source = Capture("gzip -dc " + Quote(page)).output;
  const std::string help =
      Capture(Clean(Quote(Installed("usr/bin/glyphwright").string()) + " --help")).output;
  const std::regex option("--[a-z][a-z-]*");
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  // If --help failed or printed nothing, the loop at the end would have no names to check and
  // would pass.
  EXPECT_GT(options.size(), 1u) << help;
  // Each option heads an item of the OPTIONS section: ".BI \-\-size \" PX\"", or ".BR \-q \", \"
  // \-\-quiet".
  std::istringstream lines(source);
  std::set<std::string> described;
  // Group 3 is the long option with its escaped hyphens, after an optional short one. From ".BR
  // \-q ", " \-\-quiet" it takes "\-\-quiet", which becomes --quiet once the backslashes are
  // removed.
  const std::regex item(R"(\.(B|BI|BR) (\\-[a-z] ", " )?((\\-)+[a-z][a-z\\-]*)( .*)?)");
  bool inOptions = false;
  for (std::string line; std::getline(lines, line);) {
    // A heading switches the flag on or off, so an option mentioned in another section does not
    // count as described.
    if (line.starts_with(".SH ")) inOptions = line == ".SH OPTIONS";
    std::smatch match;
    if (inOptions && std::regex_match(line, match, item))
      described.insert(std::regex_replace(match[3].str(), std::regex(R"(\\-)"), "-"));
  }
  for (const std::string& name : options)
    EXPECT_TRUE(described.count(name)) << name << " is not described in the manual page";
}

// The package config finds the command where the package was unpacked, not where it was built.
TEST_F(DebTest, TheCMakePackageIsFoundWhereverItIsUnpacked) {
  ScratchFolder project;
  // LANGUAGES NONE lets the project configure without a compiler. A package that isn't found, or
  // one that lacks the function, ends the configuration with an error and a nonzero status.
  WriteFile(project.path() / "CMakeLists.txt",
            "cmake_minimum_required(VERSION 3.20)\nproject(p LANGUAGES NONE)\n"
            "find_package(Glyphwright 1.1 REQUIRED)\n"
            "get_target_property(command Glyphwright::glyphwright LOCATION)\n"
            "message(STATUS \"version ${Glyphwright_VERSION} command ${command}\")\n"
            "if(NOT COMMAND glyphwright_add_font)\n  message(FATAL_ERROR \"no function\")\n"
            "endif()\n");
  const Captured configured =
      Capture(Quote(GW_CMAKE) + " -S " + Quote(project.path()) + " -B " +
              Quote(project.path() / "build") + " -DCMAKE_PREFIX_PATH=" + Quote(Installed("usr")));
  ASSERT_EQ(configured.status, 0) << configured.output;
  // The printed location must lie under the scratch root. A path fixed at build time, or another
  // installed copy, would show up here even though configuring succeeded.
  EXPECT_NE(configured.output.find(std::string("version ") + GW_VERSION + " command " +
                                   Installed("usr/bin/glyphwright").string()),
            std::string::npos)
      << configured.output;
}

}  // namespace
}  // namespace gw::test

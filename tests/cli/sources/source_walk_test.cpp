// Reading a source tree: the files a walk takes, their paths, notes, warnings and failures.
#include "source_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace gw::cli {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const std::vector<char32_t>& characters) {
  std::string out;
  for (const char32_t cp : characters) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {  // the tree's characters are all in the Basic Multilingual Plane
      out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    }
  }
  return out;
}

std::string Sorted(std::u32string characters) {
  std::sort(characters.begin(), characters.end());
  return Utf8(std::vector<char32_t>(characters.begin(), characters.end()));
}

class SourceWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("gw-source-walk-" + std::to_string(std::random_device{}()));
    tree_ = (root_ / "tree").string();
    Write("tree/menu.c", "const char* t = \"温度\"; // 注释\n");
    Write("tree/gbk_menu.c", "const char* t = \"\xb0\xa1\";\n");
    Write("tree/lang/zh.po", "msgid \"Set\"\nmsgstr \"设置\"\n");
    Write("tree/data.json", "{\"键\": \"值\"}");
    Write("tree/notes.txt", "文本");
    Write("tree/image.h", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    Write("tree/.hidden/h.c", "s = \"隐\";");
    for (const char* build : {"build", "build-arm", "build_x", "cmake-build-debug", "_build", "out",
                              "CMakeFiles", "node_modules"}) {
      Write(std::string("tree/") + build + "/x.c", "s = \"建\";");
    }
    Write("tree/gen/CMakeCache.txt", "");
    Write("tree/gen/g.c", "s = \"生\";");
    Write("tree/vendor/v.c", "s = \"外\";");
    fs::create_directory_symlink(".", root_ / "tree/loop");
    fs::create_directory_symlink("..", root_ / "tree/vendor/up");
    fs::create_symlink("vendor/v.c", root_ / "tree/link.c");
    fs::create_symlink("missing.c", root_ / "tree/broken.c");
    fs::create_symlink("cycle.c", root_ / "tree/cycle.c");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& relative, const std::string& content) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  SourceText Read(std::vector<std::string> paths, std::vector<std::string> includes = {},
                  std::vector<std::string> excludes = {},
                  SourceEncoding encoding = SourceEncoding::kDetect) {
    return ReadSourceText({std::move(paths), std::move(includes), std::move(excludes), encoding},
                          gbk_);
  }

  std::vector<std::string> InTree(const std::vector<std::string>& relatives) const {
    std::vector<std::string> paths;
    for (const std::string& relative : relatives) paths.push_back(tree_ + "/" + relative);
    return paths;
  }

  GbkDecoder gbk_;
  fs::path root_;
  std::string tree_;
};

TEST_F(SourceWalkTest, AWalkTakesTheSourceKindsInSortedOrder) {
  const SourceText text = Read({tree_});
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(text.files,
            InTree({"data.json", "gbk_menu.c", "lang/zh.po", "link.c", "menu.c", "vendor/v.c"}));
  EXPECT_EQ(Utf8(text.characters), Sorted(U"值外设置温度啊"));
  EXPECT_EQ(text.notes,
            (std::vector<std::string>{tree_ + "/broken.c: skipped, a broken link",
                                      tree_ + "/cycle.c: skipped, a broken link",
                                      tree_ + "/image.h: skipped, binary (holds a NUL byte)"}));
  EXPECT_TRUE(text.warnings.empty());
}

TEST_F(SourceWalkTest, GlobsChooseTheFilesOfAWalk) {
  const struct {
    std::vector<std::string> includes, excludes, files;
  } rows[] = {
      {{"*.txt"}, {}, {"notes.txt"}},
      {{"*.txt", "*.json"}, {}, {"data.json", "notes.txt"}},
      {{"**/*.po"}, {}, {"lang/zh.po"}},
      {{"vendor/*"}, {}, {"vendor/v.c"}},
      {{}, {"vendor"}, {"data.json", "gbk_menu.c", "lang/zh.po", "link.c", "menu.c"}},
      {{}, {"lang/*.po", "gbk_*", "*.json"}, {"link.c", "menu.c", "vendor/v.c"}},
      {{"*.[ch]"},
       {"broken.c", "cycle.c", "link.c", "image.h"},
       {"gbk_menu.c", "menu.c", "vendor/v.c"}},
  };
  for (const auto& row : rows) {
    const SourceText text = Read({tree_}, row.includes, row.excludes);
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ(text.files, InTree(row.files))
        << testing::PrintToString(row.includes) << " " << testing::PrintToString(row.excludes);
  }
}

TEST_F(SourceWalkTest, FilesNamedDirectlyAreTakenWhateverTheirNameOrPlace) {
  const SourceText text =
      Read(InTree({".hidden/h.c", "notes.txt", "build/x.c", "menu.c"}), {"*.json"}, {"*.c"});
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(text.files, InTree({".hidden/h.c", "notes.txt", "build/x.c", "menu.c"}));
  EXPECT_EQ(Utf8(text.characters), Sorted(U"建文本温度隐"));
}

TEST_F(SourceWalkTest, EachFileIsReadOnceAndNamedAsGiven) {
  const SourceText text = Read({tree_ + "/vendor/", tree_ + "/vendor/v.c", tree_ + "/link.c"});
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(text.files, (std::vector<std::string>{tree_ + "/vendor/v.c", tree_ + "/link.c"}));
}

TEST_F(SourceWalkTest, FailuresNameThePath) {
  Write("bad/ok.c", "s = \"a\";");
  Write("bad/worse.c", "s = \"\xff\";");
  Write("utf8/menu.c", "s = \"温\";");
  const fs::path large = root_ / "large.c";
  std::ofstream(large).put('a');
  fs::resize_file(large, kMaxSourceFileBytes + 1);
  const std::string root = root_.string();
  const struct {
    std::vector<std::string> paths;
    SourceEncoding encoding;
    std::string error;
  } rows[] = {
      {{tree_ + "/nothing.c"},
       SourceEncoding::kDetect,
       tree_ + "/nothing.c: no such file or folder"},
      {{tree_ + "/image.h"},
       SourceEncoding::kDetect,
       tree_ + "/image.h holds NUL bytes: it is not a text file"},
      {{root + "/bad"},
       SourceEncoding::kDetect,
       root + "/bad/worse.c is neither UTF-8 nor GBK (first bad byte at offset 5)"},
      {{tree_},
       SourceEncoding::kUtf8,
       tree_ + "/gbk_menu.c is not valid UTF-8 (first bad byte at offset 17)"},
      {{root + "/utf8"},
       SourceEncoding::kGbk,
       root + "/utf8/menu.c is not valid GBK (first bad byte at offset 7)"},
      {{large.string()},
       SourceEncoding::kDetect,
       large.string() + " is larger than 64 MiB, too large for a source file"},
  };
  for (const auto& row : rows) {
    const SourceText text = Read(row.paths, {}, {}, row.encoding);
    EXPECT_FALSE(text.ok) << row.error;
    EXPECT_EQ(text.error, row.error);
  }
}

TEST_F(SourceWalkTest, AFolderWithNothingToReadGivesAWarning) {
  const SourceText text = Read({tree_ + "/lang", tree_ + "/vendor"}, {"*.json"});
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_TRUE(text.files.empty());
  EXPECT_EQ(text.warnings, (std::vector<std::string>{
                               tree_ + "/lang: the folder holds no file to read texts from",
                               tree_ + "/vendor: the folder holds no file to read texts from"}));
}

TEST(GlobTest, MatchesNamesAndRelativePaths) {
  const std::string manyA(60, 'a');
  const struct {
    const char* glob;
    const char* path;
    bool matches;
  } rows[] = {
      {"*.c", "menu.c", true},
      {"*.c", "menu.h", false},
      {"*.c", "a/b.c", false},
      {"*/b", "a/b", true},
      {"*/b", "a/c/b", false},
      {"**", "a/b", true},
      {"a**b", "a/x/b", true},
      {"**/*.c", "b.c", true},
      {"**/*.c", "a/b/c.c", true},
      {"src/**/x.c", "src/x.c", true},
      {"src/**/x.c", "src/a/b/x.c", true},
      {"src/**/x.c", "src/ax.c", false},
      {"src/**", "lib/a", false},
      {"?.c", "a.c", true},
      {"?.c", "ab.c", false},
      {"a?b", "a/b", false},
      {"?.c", "温.c", true},
      {"[温度].c", "度.c", true},
      {"[abc].c", "b.c", true},
      {"[!abc].c", "b.c", false},
      {"[^abc].c", "d.c", true},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[]]", "]", true},
      {"a[", "a[", true},
      {"a[/]b", "a/b", false},
      {"*", "", true},
      {"", "a", false},
      {"*.[ch]", "a.h", true},
      {"a*a*a*a*a*a*a*a*b", manyA.c_str(), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(GlobMatches(row.glob, row.path), row.matches) << row.glob << " " << row.path;
  }
}

}  // namespace
}  // namespace gw::cli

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

// Code points below 0x80 become one byte and the rest three, so a character passed in must be
// ASCII or lie from U+0800 to U+FFFF. An empty list gives an empty string.
std::string Utf8(const std::vector<char32_t>& characters) {
  std::string out;
  for (const char32_t cp : characters) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {  // the tree's characters are all in the Basic Multilingual Plane
      // The shifts bind tighter than the |, so each byte takes its own six or four bits. 温,
      // U+6E29, splits into 6, 0x38 and 0x29 and comes out as E6 B8 A9.
      out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    }
  }
  return out;
}

// Puts an expected set into code point order, the order the read characters are compared in, so a
// test may list them freely. Duplicates are kept, so a character listed twice would make the
// comparison fail.
std::string Sorted(std::u32string characters) {
  std::sort(characters.begin(), characters.end());
  return Utf8(std::vector<char32_t>(characters.begin(), characters.end()));
}

class SourceWalkTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the tree is written afresh each time. The
  // random suffix keeps test processes running side by side out of one another's folders.
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("gw-source-walk-" + std::to_string(std::random_device{}()));
    tree_ = (root_ / "tree").string();
    // 温度 stands in a literal and 注释 in a comment; the expected characters hold the first pair and
    // lack the second.
    Write("tree/menu.c", "const char* t = \"温度\"; // 注释\n");
    // The two bytes are 啊 in GBK and are no valid UTF-8, so this file shows whether the encoding
    // is told apart file by file.
    Write("tree/gbk_menu.c", "const char* t = \"\xb0\xa1\";\n");
    Write("tree/lang/zh.po", "msgid \"Set\"\nmsgstr \"设置\"\n");
    // The key 键 must not turn up among the characters, while the value 值 must.
    Write("tree/data.json", "{\"键\": \"值\"}");
    // A walk without includes passes this file by. It is read when a pattern asks for *.txt or
    // when its path is named.
    Write("tree/notes.txt", "文本");
    // The length is given because a string built from a plain literal would end at the first NUL,
    // and the NUL bytes are what make this file binary.
    Write("tree/image.h", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    Write("tree/.hidden/h.c", "s = \"隐\";");
    for (const char* build : {"build", "build-arm", "build_x", "cmake-build-debug", "_build", "out",
                              "CMakeFiles", "node_modules"}) {
      Write(std::string("tree/") + build + "/x.c", "s = \"建\";");
    }
    // The folder's name, gen, is not among the build names above, so the cache file has to be what
    // keeps gen/g.c out of the walk.
    Write("tree/gen/CMakeCache.txt", "");
    Write("tree/gen/g.c", "s = \"生\";");
    Write("tree/vendor/v.c", "s = \"外\";");
    // Both folder links lead back to the tree itself. A walk that followed them would list the
    // same files again under longer and longer paths.
    fs::create_directory_symlink(".", root_ / "tree/loop");
    fs::create_directory_symlink("..", root_ / "tree/vendor/up");
    // A link's target is resolved from the folder holding the link, so this reaches
    // tree/vendor/v.c, while broken.c points at nothing and cycle.c at itself.
    fs::create_symlink("vendor/v.c", root_ / "tree/link.c");
    fs::create_symlink("missing.c", root_ / "tree/broken.c");
    fs::create_symlink("cycle.c", root_ / "tree/cycle.c");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Parent folders are made first because ofstream creates none. Binary mode keeps the bytes as
  // given, and the temporary stream closes at the end of the statement, so the file is complete
  // before a test reads or resizes it.
  void Write(const std::string& relative, const std::string& content) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // Fills a request from the arguments, so a test spells out just the parts it varies. With an
  // empty encoding and no rules, the tests expect the encoding to be detected.
  SourceText Read(std::vector<std::string> paths, std::vector<std::string> includes = {},
                  std::vector<std::string> excludes = {}, std::string encoding = "",
                  std::vector<EncodingRule> encodings = {}) {
    SourceRequest request;
    request.paths = std::move(paths);
    request.includes = std::move(includes);
    request.excludes = std::move(excludes);
    request.encoding = std::move(encoding);
    request.encodings = std::move(encodings);
    return ReadSourceText(request, gbk_);
  }

  // Joins with a single '/', the form in which a walk reports its files: the folder as given, then
  // the path below it.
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
  // 外 is read twice, through link.c and vendor/v.c, and is expected once.
  EXPECT_EQ(Utf8(text.characters), Sorted(U"值外设置温度啊"));
  // The full list is compared, so it also checks that hidden folders, build folders and folder
  // links are passed over without a note.
  EXPECT_EQ(text.notes,
            (std::vector<std::string>{tree_ + "/broken.c: skipped, a broken link",
                                      tree_ + "/cycle.c: skipped, a broken link",
                                      tree_ + "/image.h: skipped, binary (holds a NUL byte)"}));
  EXPECT_TRUE(text.warnings.empty());
}

TEST_F(SourceWalkTest, GlobsChooseTheFilesOfAWalk) {
  // Includes replace the default kinds, and an exclude wins over an include. Excluding vendor
  // leaves link.c in, since its own path is what is matched and not its target's. The last row
  // also shows that *.[ch] does not bring back sources in hidden or build folders.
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
  // The include matches none of these files and the exclude matches three of them, yet all four
  // are read: patterns apply to what a walk finds, not to paths named outright.
  const SourceText text =
      Read(InTree({".hidden/h.c", "notes.txt", "build/x.c", "menu.c"}), {"*.json"}, {"*.c"});
  ASSERT_TRUE(text.ok) << text.error;
  // Named files keep the order they were given in; sorting would put build/x.c before notes.txt.
  EXPECT_EQ(text.files, InTree({".hidden/h.c", "notes.txt", "build/x.c", "menu.c"}));
  // notes.txt holds no quotes, so 文本 shows that plain text counts as a whole.
  EXPECT_EQ(Utf8(text.characters), Sorted(U"建文本温度隐"));
}

TEST_F(SourceWalkTest, EachFileIsReadOnceAndNamedAsGiven) {
  // The slash after vendor must not be doubled in the reported path, or the second argument would
  // not be recognised as the same file. link.c reaches the same content by another path and stays
  // in the list.
  const SourceText text = Read({tree_ + "/vendor/", tree_ + "/vendor/v.c", tree_ + "/link.c"});
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(text.files, (std::vector<std::string>{tree_ + "/vendor/v.c", tree_ + "/link.c"}));
}

TEST_F(SourceWalkTest, FailuresNameThePath) {
  const fs::path large = root_ / "large.c";
  std::ofstream(large).put('a');
  // One byte over the limit is the smallest size refused. Growing the file fills it with NUL
  // bytes, so the error expected below also shows that the size is checked before the content.
  fs::resize_file(large, kMaxSourceFileBytes + 1);
  const struct {
    std::vector<std::string> paths;
    std::string error;
  } rows[] = {
      {{tree_ + "/nothing.c"}, tree_ + "/nothing.c: no such file or folder"},
      {{tree_ + "/image.h"}, tree_ + "/image.h holds NUL bytes: it is not a text file"},
      {{large.string()}, large.string() + " is larger than 64 MiB, too large for a source file"},
  };
  for (const auto& row : rows) {
    const SourceText text = Read(row.paths);
    // A binary file fails the read when it is named, while a walk that meets the same image.h
    // leaves a note and goes on.
    EXPECT_FALSE(text.ok) << row.error;
    EXPECT_EQ(text.error, row.error);
  }
}

// No file stops a walk for its bytes: text that is no character is left out where it stands, and
// a file too large or binary is skipped and named.
TEST_F(SourceWalkTest, AWalkGoesOnPastWhatItCannotRead) {
  Write("bad/ok.c", "s = \"a\";");
  Write("bad/worse.c", "s = \"\xff\";");
  // Read as GBK, the three bytes of 温, E6 B8 A9, give one character from E6 B8 in column 6 and
  // leave A9 without a partner. The expected place is therefore column 7, as columns count
  // characters and not bytes.
  Write("utf8/menu.c", "s = \"温\";");
  Write("big/huge.c", "");
  // The file is written empty and then grown, so no content of that size has to be built in
  // memory.
  fs::resize_file(root_ / "big/huge.c", kMaxSourceFileBytes + 1);
  const std::string root = root_.string();
  // Bytes that cannot be decoded are reported singly: the two GBK bytes of gbk_menu.c, read as
  // UTF-8, follow 17 ASCII characters and give columns 18 and 19.
  const struct {
    std::vector<std::string> paths;
    std::string encoding;
    std::vector<std::string> undecodable;  // "file:line:column"
    std::vector<std::string> skipped;
  } rows[] = {
      {{root + "/bad"}, "", {root + "/bad/worse.c:1:6"}, {}},
      {{tree_},
       "utf-8",
       {tree_ + "/gbk_menu.c:1:18", tree_ + "/gbk_menu.c:1:19"},
       {tree_ + "/broken.c: a broken link", tree_ + "/cycle.c: a broken link",
        tree_ + "/image.h: binary (holds a NUL byte)"}},
      {{root + "/utf8"}, "gbk", {root + "/utf8/menu.c:1:7"}, {}},
      {{root + "/big"},
       "",
       {},
       {root + "/big/huge.c: larger than 64 MiB, too large for a source file"}},
  };
  for (const auto& row : rows) {
    const SourceText text = Read(row.paths, {}, {}, row.encoding);
    ASSERT_TRUE(text.ok) << text.error;
    std::vector<std::string> undecodable;
    for (const FoundText& found : text.undecodable) {
      // A find carries an index into the list of files read, not a path, so it has to be resolved
      // against the same result.
      undecodable.push_back(text.files[found.file] + ":" + std::to_string(found.place.line) + ":" +
                            std::to_string(found.place.column));
    }
    EXPECT_EQ(undecodable, row.undecodable) << row.paths[0];
    EXPECT_EQ(text.skipped, row.skipped) << row.paths[0];
  }
}

TEST_F(SourceWalkTest, AFolderWithNothingToReadGivesAWarning) {
  // Neither folder holds a JSON file. Each folder gets its own warning, and the pattern gets one
  // for the whole read, after those of the folders.
  const SourceText text = Read({tree_ + "/lang", tree_ + "/vendor"}, {"*.json"});
  // Reading nothing is still a success here; it is left to the caller to decide whether an empty
  // result is an error.
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_TRUE(text.files.empty());
  EXPECT_EQ(text.warnings,
            (std::vector<std::string>{
                tree_ + "/lang: no file of the folder matches an --include pattern",
                tree_ + "/vendor: no file of the folder matches an --include pattern",
                "--include '*.json' matched no file or folder of the folders "
                "walked"}));
}

// A firmware's tree as vendors ship it: the project's code, a vendor library in a folder of its
// own, an Arduino sketch and template bodies, language files in other encodings.
class ProjectWalkTest : public SourceWalkTest {
 protected:
  void SetUp() override {
    // The base has to run first, because it chooses root_, and both project_ and Write build their
    // paths on it.
    SourceWalkTest::SetUp();
    project_ = (root_ / "proj").string();
    Write("proj/USER/main.c", "s = \"主\";");
    Write("proj/HARDWARE/LCD/lcd.c", "s = \"屏\";");
    Write("proj/HARDWARE/U8G2/u8g2.c", "s = \"库\";");
    Write("proj/HARDWARE/U8G2/src/font.c", "s = \"字\";");
    Write("proj/sketch/sketch.ino", "void loop() { print(\"草\"); }");
    Write("proj/sketch/list.tpp", "s = \"模\";");
    // The bytes are 啟動失敗 in Big5, but they also form valid GBK pairs, 币笆ア毖, so decoding alone
    // cannot tell which was meant.
    Write("proj/lang/zh_tw.h", "s = \"USB\xb1\xd2\xb0\xca\xa5\xa2\xb1\xd1\";");
    // FF FE is the byte-order mark of UTF-16LE, and 29 6E is 温, U+6E29, low byte first. The length
    // of 12 keeps the NUL halves of the ASCII characters.
    Write("proj/lang/zh_utf16.h", std::string("\xFF\xFEs\0=\0\"\0\x29\x6e\"\0", 12));
    // The same layout without the mark, holding 度, U+5EA6. With nothing to announce UTF-16, its
    // NUL bytes make it look binary.
    Write("proj/lang/bare_utf16.h", std::string("s\0=\0\"\0\xa6\x5e\"\0", 10));
    Write("proj/boot.c", "b = \"\\xEB\\xFE\\x90\" \"OK\";\n#define X \"\\x80\"\n");
  }
  std::vector<std::string> InProject(const std::vector<std::string>& relatives) const {
    std::vector<std::string> paths;
    for (const std::string& relative : relatives) paths.push_back(project_ + "/" + relative);
    return paths;
  }
  std::string project_;
};

TEST_F(ProjectWalkTest, PatternsChooseFilesAsGitignoreDoes) {
  // Capitals sort before small letters, so USER precedes boot.c. lang/bare_utf16.h is absent
  // because, with no encoding rule, it is skipped as binary.
  const std::vector<std::string> all = {"HARDWARE/LCD/lcd.c",
                                        "HARDWARE/U8G2/src/font.c",
                                        "HARDWARE/U8G2/u8g2.c",
                                        "USER/main.c",
                                        "boot.c",
                                        "lang/zh_tw.h",
                                        "lang/zh_utf16.h",
                                        "sketch/list.tpp",
                                        "sketch/sketch.ino"};
  const std::vector<std::string> withoutU8g2 = {
      "HARDWARE/LCD/lcd.c", "USER/main.c",     "boot.c",           "lang/zh_tw.h",
      "lang/zh_utf16.h",    "sketch/list.tpp", "sketch/sketch.ino"};
  // The rows that expect withoutU8g2 are different spellings of one exclusion. The pair u8g2.c and
  // src/ gets there in two steps, the first dropping a file by name and the second the folder
  // holding font.c.
  const struct {
    std::vector<std::string> includes, excludes, files;
  } rows[] = {
      {{}, {}, all},
      {{}, {"HARDWARE/U8G2"}, withoutU8g2},
      {{}, {"/HARDWARE/U8G2/"}, withoutU8g2},
      {{}, {"*/U8G2/*"}, withoutU8g2},
      {{}, {"U8G2/"}, withoutU8g2},
      {{}, {"**/U8G2"}, withoutU8g2},
      {{}, {"proj/HARDWARE/U8G2"}, withoutU8g2},  // the path as the folder was given
      {{}, {"u8g2.c", "src/"}, withoutU8g2},
      {{},
       {"HARDWARE/"},
       {"USER/main.c", "boot.c", "lang/zh_tw.h", "lang/zh_utf16.h", "sketch/list.tpp",
        "sketch/sketch.ino"}},
      {{"*.ino"}, {}, {"sketch/sketch.ino"}},
      {{"sketch/"}, {}, {"sketch/list.tpp", "sketch/sketch.ino"}},
      {{"HARDWARE/**/*.c"}, {"U8G2"}, {"HARDWARE/LCD/lcd.c"}},
  };
  for (const auto& row : rows) {
    // Given as the user in the project's parent folder would give it.
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process, and the pattern starting with proj/ needs
    // the walk to be given a relative path. It is put back before the assertions, since a failed
    // ASSERT returns at once and would leave the process in a folder that TearDown removes.
    fs::current_path(root_);
    const SourceText text = Read({"proj"}, row.includes, row.excludes);
    fs::current_path(before);
    ASSERT_TRUE(text.ok) << text.error;
    std::vector<std::string> expected;
    for (const std::string& file : row.files) expected.push_back("proj/" + file);
    EXPECT_EQ(text.files, expected)
        << testing::PrintToString(row.includes) << " " << testing::PrintToString(row.excludes);
  }
}

TEST_F(ProjectWalkTest, APatternThatMatchedNothingIsNamed) {
  // HARDWARE/U8G2 and U8G2/ exclude the same folder, and neither may be reported as unmatched. A
  // check that stopped at the first matching pattern would wrongly name the second.
  const SourceText text = Read({project_ + "/HARDWARE"}, {}, {"HARDWARE/U8G2", "U8G2/", "nothing*"},
                               "", {{"*_tw.c", "big5"}});
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(text.files, InProject({"HARDWARE/LCD/lcd.c"}));
  EXPECT_EQ(text.warnings,
            (std::vector<std::string>{
                "--exclude 'nothing*' matched no file or folder of the folders walked",
                "--source-encoding '*_tw.c=big5' matched no file read"}));
  // LCD lies beside the walked USER folder, so the pattern finds nothing. It holds a '/', which is
  // why the warning explains where such patterns start; the one for 'nothing*' above has no such
  // hint.
  const SourceText fromWithin = Read({project_ + "/USER"}, {}, {"LCD/lcd.c"});
  EXPECT_EQ(fromWithin.warnings,
            (std::vector<std::string>{
                "--exclude 'LCD/lcd.c' matched no file or folder of the folders walked (a pattern "
                "with a '/' is matched from a walked folder, or a folder above it; '**/LCD/lcd.c' "
                "matches at any depth)"}));
}

TEST_F(ProjectWalkTest, EachFileIsReadInItsOwnEncoding) {
  const SourceText detected = Read({project_ + "/lang"});
  ASSERT_TRUE(detected.ok) << detected.error;
  EXPECT_EQ(detected.files, InProject({"lang/zh_tw.h", "lang/zh_utf16.h"}));
  // The encodings run parallel to the files, one entry for each file read, so a skipped file has
  // no place in either list.
  EXPECT_EQ(detected.encodings, (std::vector<std::string>{"GBK", "UTF-16LE"}));
  EXPECT_EQ(Utf8(detected.characters), Sorted(U"USB币笆ア毖温"));
  // Detection settles on GBK and keeps that reading, but the kana and rarer hanzi it yields raise
  // a doubt, and the warning spells out the rule that would change it.
  EXPECT_EQ(detected.warnings,
            (std::vector<std::string>{
                project_ +
                "/lang/zh_tw.h: read as GBK, its text looks like Big5 (kana and hanzi "
                "GB2312 lacks); --source-encoding '" +
                project_ +
                "/lang/zh_tw.h=big5' reads it as Big5, and if the target's strings are Big5, "
                "--charset big5 exports Big5 codes and reads such files as Big5"}));
  EXPECT_EQ(detected.skipped,
            (std::vector<std::string>{
                project_ +
                "/lang/bare_utf16.h: binary (holds a NUL byte); it reads as utf-16le "
                "text without a byte-order mark: --source-encoding '" +
                project_ + "/lang/bare_utf16.h=utf-16le' reads it"}));

  // The second rule starts with lang/ although lang is the walked folder itself, so rules are
  // matched from a folder above as excludes are. zh_utf16.h has no rule and is still recognised by
  // its byte-order mark.
  const SourceText told =
      Read({project_ + "/lang"}, {}, {}, "", {{"*_tw.h", "big5"}, {"lang/bare_*", "utf-16le"}});
  ASSERT_TRUE(told.ok) << told.error;
  EXPECT_EQ(told.files, InProject({"lang/bare_utf16.h", "lang/zh_tw.h", "lang/zh_utf16.h"}));
  EXPECT_EQ(told.encodings, (std::vector<std::string>{"UTF-16LE", "BIG5", "UTF-16LE"}));
  EXPECT_EQ(Utf8(told.characters), Sorted(U"USB啟動失敗温度"));
  // Both rules matched a file and Big5 was asked for outright, so neither the unmatched-rule
  // warning nor the doubt about GBK may appear.
  EXPECT_TRUE(told.warnings.empty()) << testing::PrintToString(told.warnings);
}

// Binary data in literals gives no characters and one note for the file, however many runs.
TEST_F(ProjectWalkTest, BinaryDataGivesOneNoteAFile) {
  const SourceText text = Read({project_ + "/boot.c"});
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(Utf8(text.characters), "KO");
  // The finds are kept one for each run, here one on each line, while the note folds them into a
  // single line with their count and the first place.
  EXPECT_EQ(text.binary.size(), 2u);
  EXPECT_EQ(
      text.notes,
      (std::vector<std::string>{project_ + "/boot.c:1: escaped bytes that are no GBK text (binary "
                                           "data) give no characters: 2 run(s) in this file, the "
                                           "first here"}));
}

TEST(PathPatternTest, MatchesAsGitignoreDoes) {
  // A pattern with a '/' may also start at a folder above the walked one: with above fw/src,
  // a/menu.c is tried as src/a/menu.c and fw/src/a/menu.c too. It must begin at such a folder, so
  // fw/HW does not match src/fw/HW below fw. A leading '/' rules out the folders above.
  const struct {
    const char* pattern;
    const char* relative;  // from the walked folder; the name is its last part
    const char* above;     // the walked folder's absolute path
    bool folder;
    bool matches;
  } rows[] = {
      {"*.c", "a/b/menu.c", "fw/src", false, true},  // no '/': a name at any depth
      {"menu.c", "a/menu.c", "fw/src", false, true},
      {"a/menu.c", "a/menu.c", "fw/src", false, true},  // a '/': the path from the folder
      {"a/menu.c", "x/a/menu.c", "fw/src", false, false},
      {"src/a/menu.c", "a/menu.c", "fw/src", false, true},  // or from one above it
      {"fw/src/a/*.c", "a/menu.c", "fw/src", false, true},
      {"HW/U8G2", "U8G2", "fw/HW", true, true},
      {"fw/HW", "src/fw/HW", "fw", true, false},
      {"/a", "a", "fw/src", true, true},  // a leading '/': the walked folder's own
      {"/a", "x/a", "fw/src", true, false},
      {"/src/a", "a", "fw/src", true, false},
      {"build/", "x/build", "fw/src", true, true},  // a trailing '/': folders only
      {"build/", "x/build", "fw/src", false, false},
      {"**/U8G2", "HW/U8G2", "fw/src", true, true},
      {"*/U8G2/*", "HW/U8G2/src", "fw/src", true, true},
      {"*/U8G2/*", "U8G2/src", "fw/HW", true, true},
      {"*/U8G2/*", "U8G2", "fw/HW", true, false},
      {"HW/**", "HW/a/b.c", "fw/src", false, true},
      {"./a.c", "a.c", "fw/src", false, true},
  };
  for (const auto& row : rows) {
    const std::string_view relative = row.relative;
    // For a path without a '/', rfind gives npos, and adding 1 wraps it to 0, so the name is the
    // whole path.
    const std::string_view name = relative.substr(relative.rfind('/') + 1);
    EXPECT_EQ(PathPattern(row.pattern).Matches({name, relative, row.above, row.folder}),
              row.matches)
        << row.pattern << " " << row.relative;
  }
}

TEST(GlobTest, MatchesNamesAndRelativePaths) {
  // The last row's glob has eight a's and then a b that the path lacks. Trying each placement of
  // those a's would mean over 300 million attempts, so a matcher that backtracks without bound
  // would seem to hang here. The string is declared before the rows because they keep a pointer
  // into it.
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
    // The glob is held against the whole path, so *.c fails on a/b.c here; matching a bare name at
    // any depth is what PathPattern adds.
    EXPECT_EQ(GlobMatches(row.glob, row.path), row.matches) << row.glob << " " << row.path;
  }
}

}  // namespace
}  // namespace gw::cli

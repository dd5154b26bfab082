// A firmware's tree with the faults real projects hold (data/firmware): a vendor's Latin-1 byte in
// a comment, a Latin-1 byte in a literal, texts as GBK escapes in an ASCII file, Big5 that reads
// as GBK, UTF-16 with a byte-order mark, an Arduino sketch and a template body, a vendor library to
// leave out, a FAT boot sector and "\x80" defines, a fuzzy catalogue entry. Through the command:
// the exact characters exported, what was left out with its places, warnings and exit statuses.
#include <gtest/gtest.h>

#include <set>

#include "ccheck.h"
#include "command_runner.h"
#include "gbk.h"
#include "source_checks.h"
#include "test_files.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const char* const kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
const std::string kTree = std::string(GW_TEST_DATA_DIR) + "/firmware";

// The GBK codes of a text's characters.
std::set<unsigned> CodesOfText(const std::string& utf8) {
  std::string gbk;
  EXPECT_TRUE(cli::Utf8ToGbk(utf8, &gbk)) << utf8;
  std::set<unsigned> codes;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    codes.insert(byte < 0x80 ? byte : byte << 8 | static_cast<unsigned char>(gbk[++i]));
  }
  return codes;
}

// Every file's texts but the vendor library's; zh_TW.h is Big5 read as GBK.
const std::string kDefaultTexts =
    "设置MSDOS5.0"
    "温度Caf"
    "ProFont"
    "开始朱基一二"
    "USB币笆ア毖"
    "返回"
    "草图"
    "模板"
    "就绪"
    "确定%d 个文件"
    "值";

// The report lists characters first, then bytes that are no character, then binary data.
const std::string kLeftCharacters =
    "U+9555 \"镕\" outside GB2312 (--charset gbk holds it)\n"
    "  " +
    kTree +
    "/lang/zh_CN.h:2:16\n"
    "U+2028 no GBK code\n"
    "  " +
    kTree + "/lang/zh_CN.h:3:17\n";
const std::string kLeftBytes =
    "0xE9 not valid UTF-8\n"
    "  " +
    kTree + "/Core/Src/clang_texts.c:3:25\n";
const std::string kLeftOutByDefault = kLeftCharacters + kLeftBytes;

const std::string kBinaryData =
    "binary data: runs of escaped bytes that are no text in the execution charset, giving no "
    "character\n"
    "  " +
    kTree +
    "/Core/Src/main.c:3:15\n"
    "  " +
    kTree +
    "/Core/Src/main.c:4:14\n"
    "  " +
    kTree + "/Core/Src/main.c:6:23\n";

class FirmwareTreeTest : public ::testing::Test {
 protected:
  CommandOutcome Export(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--font", kZenHei, "--name", "Fw", "--text-from", kTree,
                                         "--report", (out_.path() / "left_out.txt").string()});
    return RunGlyphwright(out_.path(), arguments);
  }
  // The report without its first line, which says what it is.
  std::string Report() const {
    const std::string text = ReadFile(out_.path() / "left_out.txt");
    return text.substr(text.find('\n') + 1);
  }
  ScratchFolder out_;
};

TEST_F(FirmwareTreeTest, EveryFileIsReadAndWhatIsLeftOutIsReportedWithItsPlaces) {
  const CommandOutcome run = Export({"--exclude", "HARDWARE/U8G2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CodesOfFile(out_.path() / "Fw_16.c", "Fw_16"), CodesOfText(kDefaultTexts));
  EXPECT_EQ(Report(), kLeftOutByDefault + kBinaryData);
  for (const std::string& said :
       {"glyphwright: warning: " + kTree +
            "/lang/zh_TW.h: read as GBK, its text looks like Big5 (kana and hanzi GB2312 "
            "lacks); --source-encoding '" +
            kTree +
            "/lang/zh_TW.h=big5' reads it as Big5, and if the target's strings are Big5, "
            "--charset big5 exports Big5 codes and reads such files as Big5\n",
        "glyphwright: " + kTree +
            "/Core/Src/main.c:3: escaped bytes that are no GBK text (binary data) give no "
            "characters: 3 run(s) in this file, the first here\n",
        "glyphwright: warning: 1 character(s) have no GBK code and are left out: U+2028 (" + kTree +
            "/lang/zh_CN.h:3)\n",
        "glyphwright: warning: 1 character(s) lie outside GB2312 and printable ASCII and are "
        "left out: \"镕\" (" +
            kTree + "/lang/zh_CN.h:2)\nglyphwright: warning: --charset gbk holds it\n",
        "glyphwright: warning: 1 byte sequence(s) of text are no character in their file's "
        "encoding and are left out: 0xE9 (" +
            kTree + "/Core/Src/clang_texts.c:3)\n",
        "glyphwright: warning: each with every place it comes from: " +
            (out_.path() / "left_out.txt").string() + "\n",
        std::string("glyphwright: read 11 source file(s): ")}) {
    EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n---\n" << run.err;
  }
}

TEST_F(FirmwareTreeTest, PatternsEncodingsAndCharsetsChangeWhatIsRead) {
  const struct {
    std::vector<std::string> arguments;
    std::string texts;
    std::string report;
    std::string inErr;
  } rows[] = {
      // A path pattern as .gitignore has it, matched from the walked folder or one above it.
      {{"--exclude", "*/U8G2/*"}, kDefaultTexts, kLeftOutByDefault + kBinaryData, ""},
      {{"--exclude", "firmware/HARDWARE/U8G2/"},
       kDefaultTexts,
       kLeftOutByDefault + kBinaryData,
       ""},
      {{"--exclude", "HARDWARE/U8G2/missing.c"},
       kDefaultTexts + "排除",
       kLeftOutByDefault + kBinaryData,
       "--exclude 'HARDWARE/U8G2/missing.c' matched no file or folder of the folders walked"},
      // A sketch is C++: its comments and code give nothing.
      {{"--include", "*.ino"}, "草图", "", "read 1 source file(s)"},
      // Told its encoding, the Big5 file gives its own characters; three of them GB2312 lacks.
      {{"--exclude", "U8G2", "--source-encoding", "lang/zh_TW.h=BIG5"},
       "设置MSDOS5.0温度CafProFont开始朱基一二USB失返回草图模板就绪确定%d 个文件值",
       kLeftCharacters + "U+555F \"啟\" outside GB2312 (--charset gbk holds it)\n  " + kTree +
           "/lang/zh_TW.h:1:25\nU+52D5 \"動\" outside GB2312 (--charset gbk holds it)\n  " + kTree +
           "/lang/zh_TW.h:1:26\nU+6557 \"敗\" outside GB2312 (--charset gbk holds it)\n  " + kTree +
           "/lang/zh_TW.h:1:28\n" + kLeftBytes + kBinaryData,
       "4 character(s) lie outside GB2312 and printable ASCII and are left out: \"镕\" (" + kTree +
           "/lang/zh_CN.h:2) \"啟\" (" + kTree + "/lang/zh_TW.h:1) \"動\" (" + kTree +
           "/lang/zh_TW.h:1) \"敗\" (" + kTree +
           "/lang/zh_TW.h:1)\n"
           "glyphwright: warning: --charset gbk holds them all\n"},
      {{"--exclude", "U8G2", "--charset", "GBK"},
       kDefaultTexts + "镕",
       "U+2028 no GBK code\n  " + kTree + "/lang/zh_CN.h:3:17\n0xE9 not valid UTF-8\n  " + kTree +
           "/Core/Src/clang_texts.c:3:25\n" + kBinaryData,
       ""},
      // Escapes as the compiler reads them with -fexec-charset=UTF-8: the GBK ones are binary.
      {{"--exclude", "U8G2", "--exec-charset", "UTF-8"},
       "设置MSDOS5.0CafProFont开始朱基一二USB币笆ア毖返回草图模板就绪确定%d 个文件值",
       kLeftOutByDefault +
           "binary data: runs of escaped bytes that are no text in the execution charset, giving "
           "no character\n  " +
           kTree + "/Core/Src/clang_texts.c:2:29\n  " + kTree + "/Core/Src/main.c:3:15\n  " +
           kTree + "/Core/Src/main.c:4:14\n  " + kTree + "/Core/Src/main.c:6:23\n",
       ""},
  };
  for (const auto& row : rows) {
    for (const std::string& name : out_.Entries()) fs::remove(out_.path() / name);
    const CommandOutcome run = Export(row.arguments);
    const std::string shown = testing::PrintToString(row.arguments);
    ASSERT_EQ(run.status, 0) << shown << "\n" << run.err;
    EXPECT_EQ(CodesOfFile(out_.path() / "Fw_16.c", "Fw_16"), CodesOfText(row.texts)) << shown;
    EXPECT_EQ(Report(), row.report) << shown;
    EXPECT_NE(run.err.find(row.inErr), std::string::npos) << shown << "\n" << run.err;
  }
}

// A build can fail on what was left out: nothing is written, the older file stays, and the report
// says why.
TEST_F(FirmwareTreeTest, StrictRefusesTheExportWhenAnythingIsLeftOut) {
  ASSERT_EQ(Export({"--exclude", "U8G2"}).status, 0);
  const std::string older = ReadFile(out_.path() / "Fw_16.c");
  const CommandOutcome strict = Export({"--exclude", "U8G2", "--text", "镕", "--strict"});
  EXPECT_EQ(strict.status, 1) << strict.err;
  EXPECT_NE(strict.err.find("glyphwright: --strict: 3 character(s) or byte sequence(s) of the "
                            "texts are left out (listed above); nothing written\n"),
            std::string::npos)
      << strict.err;
  EXPECT_EQ(ReadFile(out_.path() / "Fw_16.c"), older);
  EXPECT_EQ(Report(), "U+9555 \"镕\" outside GB2312 (--charset gbk holds it)\n  --text\n  " +
                          kTree + "/lang/zh_CN.h:2:16\n" +
                          kLeftOutByDefault.substr(kLeftOutByDefault.find("U+2028")) + kBinaryData);
  EXPECT_EQ(out_.Entries(), (std::vector<std::string>{"Fw_16.c", "left_out.txt"}));
  // With nothing left out, --strict exports: binary data is no text left out.
  const CommandOutcome held = Export({"--exclude", "U8G2", "--charset", "gbk", "--exclude",
                                      "clang_texts.c", "--exclude", "zh_CN.h", "--strict"});
  EXPECT_EQ(held.status, 0) << held.err;
  EXPECT_EQ(Report(), kBinaryData);
}

}  // namespace
}  // namespace gw::test

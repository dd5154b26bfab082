// The source scan's encodings as tables: how a file's encoding is chosen, text that is no character
// left out at its place, byte escapes as bytes of the execution charset, binary data, the places
// of characters an export lacks, and Big5 taken for GBK.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "source_checks.h"
#include "source_scan.h"

namespace gw::cli {
namespace {

using test::Distinct;
using test::Utf8;

constexpr auto kC = SourceKind::kCSource;
constexpr auto kText = SourceKind::kPlainText;
constexpr auto kGbkExec = ExecCharset::kGbk;
constexpr auto kUtf8Exec = ExecCharset::kUtf8;

// "line:column bytes-in-hex" or "line:column U+XXXX", so that a failing row prints readably.
std::string Shown(const PlacedText& found) {
  std::string text = std::to_string(found.place.line) + ":" + std::to_string(found.place.column);
  char hex[16];
  if (found.bytes.empty()) {
    std::snprintf(hex, sizeof hex, " U+%04X", static_cast<unsigned>(found.character));
    return text + hex;
  }
  for (const char byte : found.bytes) {
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(byte));
    text += hex;
  }
  return text;
}

std::vector<std::string> Shown(const std::vector<PlacedText>& found) {
  std::vector<std::string> shown;
  for (const PlacedText& one : found) shown.push_back(Shown(one));
  return shown;
}

std::vector<std::string> Shown(const std::vector<SourcePlace>& places) {
  std::vector<std::string> shown;
  for (const SourcePlace& place : places) {
    shown.push_back(std::to_string(place.line) + ":" + std::to_string(place.column));
  }
  return shown;
}

class SourceEncodingTest : public ::testing::Test {
 protected:
  ScanResult Scan(std::string_view bytes, SourceKind kind, const std::string& encoding = "",
                  ExecCharset exec = kGbkExec, const CharacterSet* kept = nullptr) {
    return ScanSource(bytes, {kind, encoding, exec, kept}, gbk_);
  }
  GbkDecoder gbk_;
};

TEST_F(SourceEncodingTest, ChoosesTheEncodingOfEachFile) {
  const struct {
    SourceKind kind;
    std::string bytes;
    std::string given;  // empty: detected
    std::string used;
    std::u32string expected;
  } rows[] = {
      {kText, "温度", "", "UTF-8", U"温度"},
      {kText, "\xce\xc2\xb6\xc8", "", "GBK", U"温度"},
      {kText, "\xEF\xBB\xBF温", "", "UTF-8", U"温"},
      {kText, "\xEF\xBB\xBF温", "utf-8", "UTF-8", U"温"},
      {kText, "abc", "GBK", "GBK", U"abc"},
      {kText, "\xe6\xb8\xa9\xe5", "gbk", "GBK", U"娓╁"},  // UTF-8 bytes that happen to be GBK
      {kText, "\xce\xc2", "cp936", "GBK", U"温"},
      {kText, "\xce\xc2", "GB2312", "GBK", U"温"},
      // UTF-16 with a byte-order mark, or named.
      {kText, std::string("\xFF\xFE\x29\x6e\xa6\x5e", 6), "", "UTF-16LE", U"温度"},
      {kText, std::string("\xFE\xFF\x6e\x29\x5e\xa6", 6), "", "UTF-16BE", U"温度"},
      {kText, std::string("\x29\x6e\x41\0", 4), "utf-16le", "UTF-16LE", U"温A"},
      {kText, std::string("\xFF\xFE\x29\x6e", 4), "UTF-16", "UTF-16LE", U"温"},
      {kText, std::string("\x6e\x29", 2), "utf-16", "UTF-16BE", U"温"},
      {kC, std::string("\xFF\xFEs\0=\0\"\0\x29\x6e\"\0;\0", 14), "", "UTF-16LE", U"温"},
      // Any encoding iconv knows, in any case.
      {kText, "USB\xb1\xd2\xb0\xca\xa5\xa2\xb1\xd1", "big5", "BIG5", U"USB啟動失敗"},
      {kText, "\xb1\xd2", "Big5", "BIG5", U"啟"},
      {kC, "s = \"\xb3\x5c\";", "big5", "BIG5", U"許"},  // a Big5 trail byte 0x5C is no escape
      {kText, "\x94\x39\xfc\x36\xa2\xe3", "gb18030", "GB18030", U"😀€"},
      // Neither UTF-8 nor GBK: the one broken less often reads it.
      {kC, "/* \xa9 ProFont */ s = \"\xce\xc2\";", "", "GBK", U"温"},
      {kC, "// caf\xe9 \xa9\ns = \"温度\";", "", "UTF-8", U"温度"},
      {kC, "// \xa9 2020\ns = \"ok\";", "", "UTF-8", U"ok"},  // a tie
  };
  for (const auto& row : rows) {
    const ScanResult result = Scan(row.bytes, row.kind, row.given);
    EXPECT_EQ(result.encoding, row.used) << row.bytes;
    EXPECT_EQ(Utf8(result.characters), Distinct(row.expected)) << row.bytes;
    EXPECT_TRUE(result.undecodable.empty()) << row.bytes;
  }
}

// A file is never refused for its bytes: what is no character is left out where it stands, and
// the rest of the file is read.
TEST_F(SourceEncodingTest, TextThatIsNoCharacterIsLeftOutAtItsPlace) {
  const struct {
    SourceKind kind;
    std::string bytes;
    std::string given;
    std::u32string expected;
    std::vector<std::string> undecodable;  // "line:column bytes"
  } rows[] = {
      {kC, "s = \"ab\xff\";\nt = \"cd\";", "", U"abcd", {"1:8 FF"}},
      {kC, "s = \"caf\xe9\";", "", U"caf", {"1:9 E9"}},
      {kC, "s = \"\xce\xc2\";", "utf-8", U"", {"1:6 CE", "1:7 C2"}},
      {kC, "s = \"温\";", "gbk", U"娓", {"1:7 A9"}},
      {kC, "s = \"a\xa2\xe3\";", "gbk", U"a", {"1:7 A2 E3"}},  // a pair GBK leaves unassigned
      {kC, "x = 1;\n  s = \"\xce\xc2\xff\";", "gbk", U"温", {"2:9 FF"}},
      {kC, "s = \"\xb1\xd2\xff\";", "big5", U"啟", {"1:7 FF"}},
      {kC, std::string("\xFF\xFEs\0\"\0\x00\xD8\"\0", 10), "", U"", {"1:3 FF"}},
      {kText,
       "ab\xff"
       "cd",
       "",
       U"abcd",
       {"1:3 FF"}},
      {kText, "x\n温\xff度", "", U"x温度", {"2:2 FF"}},
      // Keys, ids, comments and compiler messages are no text: their bytes are never looked at.
      {SourceKind::kJson, "{\"\xff\": \"v\"}", "", U"v", {}},
      {SourceKind::kGettext, "msgid \"\xff\"\nmsgstr \"v\"\n", "", U"v", {}},
      {kC, "#error \xff\n/* \xfe */ // \xfd\ns = \"v\";", "", U"v", {}},
  };
  for (const auto& row : rows) {
    const ScanResult result = Scan(row.bytes, row.kind, row.given);
    EXPECT_EQ(Utf8(result.characters), Distinct(row.expected)) << row.bytes;
    EXPECT_EQ(Shown(result.undecodable), row.undecodable) << row.bytes;
  }
}

// Whatever the bytes outside literals, the literals come out the same.
TEST_F(SourceEncodingTest, BytesOutsideLiteralsNeverChangeWhatTheyGive) {
  std::string stray;
  for (int byte = 0x80; byte <= 0xFF; ++byte) stray += static_cast<char>(byte);
  for (const std::string& literal : {std::string("\xce\xc2\xb6\xc8"), std::string("温度")}) {
    const std::string source = "// " + stray + "\n/* " + stray + " */ int " + stray + ";\ns = \"" +
                               literal + "\";\n#pragma " + stray + "\n";
    const ScanResult result = Scan(source, kC);
    EXPECT_EQ(Utf8(result.characters), Distinct(U"温度")) << literal;
    EXPECT_TRUE(result.undecodable.empty()) << literal;
  }
}

// Escapes give bytes of the charset the compiler writes plain literals in (u8 literals: UTF-8),
// joined over adjacent literals; a run of them that is no text there is binary data.
TEST_F(SourceEncodingTest, ByteEscapesAreBytesOfTheExecutionCharset) {
  const struct {
    std::string source;
    ExecCharset exec;
    std::u32string expected;
    std::vector<std::string> binary;  // "line:column" of each run's first escape
  } rows[] = {
      {R"(s = "\xce\xc2\xb6\xc8";)", kGbkExec, U"温度", {}},
      {R"(s = "\xce\xc2\xb6\xc8";)", kUtf8Exec, U"", {"1:6"}},
      {R"(s = "\xe6\xb8\xa9";)", kUtf8Exec, U"温", {}},
      {R"(s = "\xe6\xb8\xa9";)", kGbkExec, U"", {"1:6"}},
      {R"(s = "\316\302";)", kGbkExec, U"温", {}},
      {R"(s = "\xb0" "\xa1";)", kGbkExec, U"啊", {}},
      {"s = \"\\xce\\xc2\" \"度\";", kGbkExec, U"温度", {}},
      {R"(s = "\x95\\";)", kGbkExec, U"昞", {}},  // a trail byte 0x5C written as \\ .
      {R"(s = u8"\xe6\xb8\xa9";)", kGbkExec, U"温", {}},
      {R"(s = L"\x6e29";)", kGbkExec, U"温", {}},
      {R"(s = "AT\r\n\x1b[0m";)", kGbkExec, U"AT[0m", {}},
      // A FAT boot sector's jump and name: no phantom 膻.
      {"const char b[] = \"\\xEB\\xFE\\x90\" \"MSDOS5.0\";", kGbkExec, U"MSDOS5.0", {"1:19"}},
      {"#define X \"\\x80\"\n#define Y \"\\x80\"\n#define Z \"\\x80\"\n",
       kGbkExec,
       U"",
       {"1:12", "2:12", "3:12"}},
      {R"(s = "\xff\xff\xff\xff";)", kGbkExec, U"", {"1:6"}},
      {R"(s = "\xce" "A" "\xc2";)", kGbkExec, U"A", {"1:6", "1:17"}},  // text ends a run
      {R"(s = "\xb0" u8"\xa1";)", kGbkExec, U"", {"1:6", "1:15"}},     // so does another charset
  };
  for (const auto& row : rows) {
    const ScanResult result = Scan(row.source, kC, "", row.exec);
    EXPECT_EQ(Utf8(result.characters), Distinct(row.expected)) << row.source;
    EXPECT_EQ(Shown(result.binary), row.binary) << row.source;
  }
}

// Every place of a character outside the set an export holds, in the order they come.
TEST_F(SourceEncodingTest, TracesEveryPlaceOfACharacterTheExportLacks) {
  CharacterSet kept;
  for (char32_t c = 0x20; c <= 0x7F; ++c) kept.Add(c);
  for (const char32_t c : U"温度") kept.Add(c);
  const struct {
    SourceKind kind;
    std::string source;
    std::string given;
    std::vector<std::string> traced;
  } rows[] = {
      {kC, "s = \"温镕度\";\n  t = \"镕\";", "", {"1:7 U+9555", "2:8 U+9555"}},
      {kC, "s = \"\xce\xc2\xe9\x46\";", "", {"1:7 U+9555"}},  // GBK columns count characters
      {kC, "s = \"a\\\nb镕\";", "", {"2:2 U+9555"}},          // a splice
      {kC, "s = \"a\\\r\nb镕\";", "", {"2:2 U+9555"}},
      {kC, "s = R\"(a\n温\n 镕)\";", "", {"3:2 U+9555"}},
      {kC, "s = \"\\u9555\";\ns = \"\\xe9\\x46\";", "", {"1:6 U+9555", "2:6 U+9555"}},
      {kC, "s = \"\xe2\x80\xa8\";", "", {"1:6 U+2028"}},
      {kC, "// 镕\ns = \"温\"; /* 镕 */", "", {}},
      {SourceKind::kJson, "{\"镕\": \"\\u9555 镕\"}", "", {"1:8 U+9555", "1:15 U+9555"}},
      {SourceKind::kGettext, "msgid \"镕\"\nmsgstr \"镕\"\n", "", {"2:9 U+9555"}},
      {kText, "温\n\n  镕", "", {"3:3 U+9555"}},
      {kText, "\xb1\xd2", "big5", {"1:1 U+555F"}},
  };
  for (const auto& row : rows) {
    const ScanResult result = Scan(row.source, row.kind, row.given, kGbkExec, &kept);
    EXPECT_EQ(Shown(result.traced), row.traced) << row.source;
  }
}

// Big5 read as GBK gives kana and hanzi GB2312 lacks ("USB啟動失敗" comes out "USB币笆ア毖"): the
// scan still reads it as GBK, and says what it looks like.
TEST_F(SourceEncodingTest, Big5TakenForGbkIsNamed) {
  const struct {
    std::string source;
    std::string given;
    std::string looksLike;
    std::u32string expected;
  } rows[] = {
      {"s = \"USB\xb1\xd2\xb0\xca\xa5\xa2\xb1\xd1\";", "", "Big5", U"USB币笆ア毖"},
      {"s = \"\xb3\x5d\xa9\x77\xb7\xc5\xab\xd7\";", "", "Big5", U"砞﹚放"},  // 設定溫度
      {"s = \"USB\xb1\xd2\xb0\xca\xa5\xa2\xb1\xd1\";", "gbk", "", U"USB币笆ア毖"},
      {"s = \"USB\xb1\xd2\xb0\xca\xa5\xa2\xb1\xd1\";", "big5", "", U"USB啟動失敗"},
      {"s = \"\xce\xc2\xb6\xc8\xc9\xe8\xd6\xc3\";", "", "", U"温度设置"},
      {"s = \"温度\";", "", "", U"温度"},
  };
  for (const auto& row : rows) {
    const ScanResult result = Scan(row.source, kC, row.given);
    EXPECT_EQ(result.looksLike, row.looksLike) << row.source;
    EXPECT_EQ(Utf8(result.characters), Distinct(row.expected)) << row.source;
  }
}

TEST_F(SourceEncodingTest, KnowsTheEncodingsIconvKnows) {
  for (const char* name : {"utf-8", "UTF8", "gbk", "GB2312", "big5", "BIG5-HKSCS", "gb18030",
                           "utf-16", "UTF-16LE", "utf-16be", "shift_jis", "latin1"}) {
    EXPECT_TRUE(IsKnownSourceEncoding(name)) << name;
  }
  for (const char* name : {"", "no-such-code", "utf-9"}) {
    EXPECT_FALSE(IsKnownSourceEncoding(name)) << name;
  }
}

}  // namespace
}  // namespace gw::cli

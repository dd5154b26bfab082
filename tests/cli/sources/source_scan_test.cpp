// The source scan as tables: C and C++ literal forms, notes, catalogs and JSON.
#include "source_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "source_checks.h"

namespace gw::cli {
namespace {

using test::Distinct;
using test::Utf8;

// Passed in the encoding column when the scan is to choose the encoding itself. Rows with raw GBK
// bytes and this value therefore test the detection as well as the reading.
const std::string kDetect;
// Fixes how the bytes of the file are decoded, nothing more. What a byte escape such as \xb0
// stands for depends on the ExecCharset that Scan passes.
const std::string kGbk = "gbk";

// One input and the characters its scan must give. The name is printed when the row fails, so it
// should tell the rows of a table apart.
struct Row {
  const char* what;
  std::string source;
  std::string encoding;     // empty: detected
  std::u32string expected;  // in any order
};

// Like Row, but with the notes a scan must leave. It has no encoding column, because ExpectNotes
// leaves the encoding to detection.
struct NoteRow {
  const char* what;
  std::string source;
  std::u32string expected;
  // Listed in the order the scan reports them, with lines counted from 1. The word needs only to
  // occur somewhere in the note, so the rest of a message can be reworded without touching the
  // table.
  std::vector<std::pair<std::size_t, std::string>> notes;  // line, a word of the text
};

// GoogleTest builds a new fixture for each test, so the rows of one test share a decoder while
// separate tests do not.
class SourceScanTest : public ::testing::Test {
 protected:
  // The execution charset is GBK for all rows, so plain byte escapes are read as GBK even in a
  // UTF-8 source. The null pointer means that no set of kept characters is given, and settings
  // after it keep their defaults.
  ScanResult Scan(std::string_view source, SourceKind kind, const std::string& encoding = "") {
    return ScanSource(source, {kind, encoding, ExecCharset::kGbk, nullptr}, gbk_);
  }

  // Only the expected side goes through Distinct. The scan's own characters are compared as they
  // come, so a scan that returned them unsorted or twice would fail. U"温\\na)\"b", for example, is
  // compared as the sequence ")\abn温.
  void ExpectRows(const std::vector<Row>& rows, SourceKind kind) {
    for (const Row& row : rows) {
      const ScanResult result = Scan(row.source, kind, row.encoding);
      const std::string got = Utf8(result.characters), want = Distinct(row.expected);
      EXPECT_TRUE(got == want) << row.what << ": got \"" << got << "\", want \"" << want << "\"";
    }
  }

  // Checks both the characters and the notes, since a broken literal still gives the text that
  // could be read from it.
  void ExpectNotes(const std::vector<NoteRow>& rows, SourceKind kind) {
    for (const NoteRow& row : rows) {
      const ScanResult result = Scan(row.source, kind);
      EXPECT_EQ(Utf8(result.characters), Distinct(row.expected)) << row.what;
      // The loop below indexes result.notes by the row's positions, so a differing count must stop
      // here. ASSERT returns from this helper only: the remaining rows are skipped, but the
      // calling test goes on with its next statement.
      ASSERT_EQ(result.notes.size(), row.notes.size()) << row.what;
      for (std::size_t i = 0; i < row.notes.size(); ++i) {
        EXPECT_EQ(result.notes[i].line, row.notes[i].first) << row.what;
        EXPECT_NE(result.notes[i].text.find(row.notes[i].second), std::string::npos)
            << row.what << ": " << result.notes[i].text;
      }
    }
  }

  GbkDecoder gbk_;
};

// Many rows put a quote where no literal starts: in comments, header names, linkage names,
// compiler messages and between digits. If the quote in 1'000'000 opened a character literal, the
// quotes after it would pair up wrongly and '甲' would be lost. The row with "C++" as an ordinary
// value guards the other side: only after extern is it left out.
TEST_F(SourceScanTest, ReadsTheLiteralsOfCAndNothingElse) {
  // Control characters never reach the expected column. In "\1010\7\08" the octal escape takes at
  // most three digits, so \101 is A and the next 0 is text; \7 and \0 are controls and drop out,
  // and 8 is no octal digit, so it is text too. That leaves A08. A splice is removed before an
  // escape is read, so \x4, a line break and 1 make \x41, which is A.
  ExpectRows(
      {
          {"plain string", R"(const char* s = "温度";)", kDetect, U"温度"},
          {"comments, identifiers and numbers",
           "// 注释 \"不\"\n/* 块 '注' */ int 变量 = 0x1F; s = \"a\";", kDetect, U"a"},
          {"a block comment ends at */ only", "/** 注 \"不\" **/ s = \"是\"; /* a * b / c */",
           kDetect, U"是"},
          {"character literals", "c = 'x'; w = L'温'; v = u8'y'; z = u'度'; q = U'啊';", kDetect,
           U"x温y度啊"},
          {"prefixed strings", R"(u8"温" L"度" u"啊" U"设")", kDetect, U"温度啊设"},
          {"raw strings", R"__(R"(温\n)" R"xy(a)"b)xy")__", kDetect, U"温\\na)\"b"},
          {"every raw prefix", R"_(u8R"(温)" LR"(度)" uR"(啊)" UR"(设)")_", kDetect, U"温度啊设"},
          {"no splice inside a raw string", "R\"(a\\\nb)\"", kDetect, U"a\\b"},
          {"escapes", R"(s = "\x41\102\u6E29\U00005EA6\n\t\\\'\"\?\a\0\e";)", kDetect,
           U"AB温度\\'\"?"},
          {"hex escapes of any length", R"(L"\x6e29" U"\x00005EA6" u"\x0041")", kDetect, U"温度A"},
          {"octal escapes of one to three digits", R"("\1010\7\08")", kDetect, U"A08"},
          {"an unknown escape is its character", R"("\q")", kDetect, U"q"},
          {"DEL is a control like the others", R"("\x7f\x01\t")", kDetect, U""},
          {"user-defined literal suffixes", R"("温"_s "度"sv)", kDetect, U"温度"},
          {"#define", "#define TITLE \"温度\"\n", kDetect, U"温度"},
          {"header names",
           "#include \"头.h\"\n#include <尾.h>\n#  import \"甲.h\"\n#include_next \"乙.h\"\n"
           "# /* c */ include \"丙.h\"\n#if __has_include(\"丁.h\") || __has_include (<戊.h>)\n"
           "#endif\n",
           kDetect, U""},
          {"linkage names", R"(extern "C" {} extern /*x*/ "C++" int f();)", kDetect, U""},
          {"\"C++\" elsewhere is text", R"(s = "C++";)", kDetect, U"C+"},
          {"compiler messages",
           "#error don't \"甲\"\n#warning \"乙\"\n#pragma message(\"丙\")\n#line 5 \"丁.c\"\n"
           "s = \"戊\";",
           kDetect, U"戊"},
          {"digit separators", "n = 1'000'000 + 0x1'FF; c = '甲';", kDetect, U"甲"},
          {"splice inside a literal", "s = \"温\\\n度\";", kDetect, U"温度"},
          {"CR LF splice inside a literal", "s = \"温\\\r\n度\";", kDetect, U"温度"},
          {"splice inside an escape", "s = \"\\x4\\\n1\";", kDetect, U"A"},
          {"splice continues a // comment", "// 注释 \\\n\"不是\"\ns = \"是\";", kDetect, U"是"},
          {"CR LF splice continues a // comment", "// c \\\r\n\"不是\"\r\ns = \"是\";", kDetect,
           U"是"},
          {"u8 byte escapes joined over literals", R"(u8"\xe6" u8"\xb8\xa9")", kDetect, U"温"},
      },
      SourceKind::kCSource);
}

// The bytes B0 A1 are 啊 in GBK, but neither is a character alone. The joining rows use this: where
// two literals join, 啊 appears, and where a comma, the end of a directive or a character literal
// keeps them apart, nothing does. Comments and line breaks between literals do not separate them.
TEST_F(SourceScanTest, ReadsGbkSourcesAndJoinsTheirByteEscapes) {
  // A prefix changes the meaning of escapes, not of source characters: u8"\xe6\xb8\xa9" is read as
  // UTF-8, while raw bytes CE C2 inside u8"" are still decoded with the file's GBK. In menu8"..."
  // the u8 belongs to the name; taken as a prefix it would make B0 A1 invalid UTF-8 and lose 啊.
  // The pair 95 5C is one character, so its second byte must neither escape the closing quote nor
  // splice the next line onto a comment.
  ExpectRows(
      {
          {"GBK source characters", "s = \"\xce\xc2\xb6\xc8\";", kDetect, U"温度"},
          {"byte escapes are GBK bytes", R"("\xce\xc2")", kGbk, U"温"},
          {"adjacent literals join", R"("\xb0" "\xa1")", kGbk, U"啊"},
          {"joined over a comment", R"("\xb0" /* c */ "\xa1")", kGbk, U"啊"},
          {"joined over lines and a // comment", "\"\\xb0\" // c\n  \"\\xa1\"", kGbk, U"啊"},
          {"not joined over a comma", R"(f("\xb0", "\xa1"))", kGbk, U""},
          {"not joined over a directive's end", "#define A \"\\xb0\"\n\"\\xa1\"", kGbk, U""},
          {"character literals never join", R"('\xb0' '\xa1')", kGbk, U""},
          {"u8 escapes are UTF-8", R"(u8"\xe6\xb8\xa9")", kGbk, U"温"},
          {"u8 source characters", "u8\"\xce\xc2\"", kGbk, U"温"},
          {"u8 raw source characters", "u8R\"(\xce\xc2)\" u8R\"x(\xb6\xc8)x\"", kGbk, U"温度"},
          {"L source characters", "L\"\xce\xc2\"", kDetect, U"温"},
          {"L escapes are code points", R"(L"\xb0")", kGbk, U"\u00B0"},
          {"\\u in a plain literal", R"("\u6E29")", kGbk, U"温"},
          {"a name ending in u8 is no prefix", R"(menu8"\xb0\xa1")", kGbk, U"啊"},
          {"a name ending in L is no prefix", R"(xL"\xb0\xa1")", kGbk, U"啊"},
          {"a name before a parenthesis", R"(_("\xb0\xa1"))", kGbk, U"啊"},
          {"R inside a name is no raw prefix", R"_(xR"(a)")_", kGbk, U"(a)"},
          {"splice inside a prefix", "u\\\n8\"\\xe6\\xb8\\xa9\"", kGbk, U"温"},
          {"trail byte 0x5C is no escape", "s = \"\x95\\\";", kDetect, U"昞"},
          {"trail byte 0x5C is no splice", "// \x95\\\ns = \"x\";", kDetect, U"x"},
      },
      SourceKind::kCSource);
}

// A fault costs only the part that cannot be read. \x100 is 256, more than a byte holds, so it
// gives a note and no character, while in "\xg" the g stays as text. The unterminated raw string
// gives abc from its first line, and the next line is read as code again: only d is expected from
// it, not y or the equals sign. A literal spliced over lines is noted where it opens, yet its line
// breaks still count for what follows.
TEST_F(SourceScanTest, NotesBrokenLiteralsWithTheirLines) {
  ExpectNotes(
      {
          {"unterminated literals are read to the end of their line",
           "a\n\"abc\nx = 'q\n",
           U"abcq",
           {{2, "unterminated string"}, {3, "unterminated character"}}},
          {"unterminated raw string",
           "\n\nR\"x(abc\ny = \"d\";",
           U"abcd",
           {{3, "unterminated raw"}}},
          {"malformed raw delimiter", "R\"a b(c)a b\"", U"a b(c)", {{1, "delimiter"}}},
          {"a byte escape beyond a byte", "\"\\x100\"", U"", {{1, "byte"}}},
          {"a surrogate code unit", "u\"a\\xD800\"", U"a", {{1, "not a character"}}},
          {"a surrogate universal character name", "\"\\uD800\"", U"", {{1, "not a character"}}},
          {"an incomplete universal character name", "\"\\u12\"", U"", {{1, "incomplete"}}},
          {"\\x without digits", "\"\\xg\"", U"g", {{1, "without digits"}}},
          {"an unterminated literal is noted at its first line",
           "\"a\\\nb\n",
           U"ab",
           {{1, "unterminated"}}},
          {"line numbers count spliced lines", "\"a\\\nb\"\n\"c", U"abc", {{3, "unterminated"}}},
          {"compiler messages give no notes", "#error don't\ns = 'x';", U"x", {}},
      },
      SourceKind::kCSource);
}

// Every cut of inputs that end inside a construct: the reader must stop at the end, never past.
TEST_F(SourceScanTest, ReadsEveryCutOfBrokenInputSafely) {
  // Each input strings together constructs that need more bytes to finish: a raw delimiter, short
  // escapes, a splice between the * and / that close a comment, a CR LF splice, a header name
  // without its bracket, half a surrogate pair.
  const std::string sources[] = {
      R"(u8R"abc(温)abc" "\x4" '\u12' // c \)"
      "\n/* c *\\\n/ \"\\\r\n\"",
      "#include <a.h\n#if __has_include(\"b\nextern \"C\nR\"(",
      "msgctxt \"c\"\nmsgid \"\"\nmsgstr[0] \"\\x\nmsgstr \"a",
      R"({"k": "\ud83d\ude0", "\u": [/* )",
  };
  for (const std::string& source : sources) {
    // Every input is read as all three kinds, not just the one it resembles, so each reader also
    // meets syntax foreign to it.
    for (const SourceKind kind : {SourceKind::kCSource, SourceKind::kGettext, SourceKind::kJson}) {
      // Runs from the empty input up to and including the whole one. The length counts bytes, so
      // some cuts fall inside the three UTF-8 bytes of 温.
      for (std::size_t length = 0; length <= source.size(); ++length) {
        // The cut is a string of its own, not a view into source, so a reader that ran past its
        // end would not find the rest of the input there.
        const ScanResult result = Scan(source.substr(0, length), kind);
        // Ascending order is what ExpectRows relies on when it compares without sorting. This
        // check alone would let duplicates pass.
        EXPECT_TRUE(std::is_sorted(result.characters.begin(), result.characters.end()));
        for (const ScanNote& note : result.notes) {
          EXPECT_GE(note.line, 1u);
          // The bound is the last line of the whole source, whatever the cut. The first source has
          // three line breaks, so no note on it may name a line above 4.
          EXPECT_LE(note.line, 1 + std::count(source.begin(), source.end(), '\n'));
        }
      }
    }
  }
}

TEST_F(SourceScanTest, ReadsTheTranslationsOfAGettextCatalog) {
  // Only 温度设置文件夹 may come out. The header's text would add Latin letters, and 译者, 旧, 菜单 and 废 each
  // stand for a place that is not read: a comment, a previous msgid, a context and an obsolete
  // entry.
  const std::string catalog =
      "# 译者\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "#: menu.c:10\n"
      "#, c-format\n"
      "#| msgid \"旧\"\n"
      "msgid \"Temperature\"\n"
      "msgstr \"温度\"\n"
      "\n"
      "msgctxt \"菜单\"\n"
      "msgid \"Set\"\n"
      "msgstr \"\"\n"
      "\"设\"\n"
      "  \"置\"\n"
      "\n"
      "msgid \"file\"\n"
      "msgid_plural \"files\"\n"
      "msgstr[0] \"文\"\n"
      "msgstr[1] \"件\"\n"
      "\"夹\"\n"
      "\n"
      "#~ msgid \"Old\"\n"
      "#~ msgstr \"废\"\n";
  // An entry is the header only if its msgid is empty over all its lines and it has no msgctxt.
  // The fuzzy flag holds for one entry, with every msgstr[n] of a plural, and a second flag line
  // does not cancel it. It must end with that entry, even when that is the header, or the
  // translation after it would be lost. Flags are compared whole, so no-fuzzy-x does not count.
  ExpectRows(
      {
          {"header, ids, comments and obsolete entries left out", catalog, kDetect,
           U"温度设置文件夹"},
          {"an empty msgid with more lines is no header", "msgid \"\"\n\"Hi\"\nmsgstr \"嗨\"\n",
           kDetect, U"嗨"},
          {"an empty msgid with a context is no header",
           "msgctxt \"c\"\nmsgid \"\"\nmsgstr \"空\"\n", kDetect, U"空"},
          {"an entry right after the header",
           "msgid \"\"\nmsgstr \"H\"\nmsgid \"x\"\nmsgstr \"y\"\n", kDetect, U"y"},
          {"C escapes", R"(msgid "a"
msgstr "\u6e29\x41\n\t\"q\"")",
           kDetect, U"温A\"q"},
          {"byte escapes joined over lines", "msgid \"a\"\nmsgstr \"\\xb0\"\n\"\\xa1\"\n", kGbk,
           U"啊"},
          {"a GBK catalog", "msgid \"a\"\nmsgstr \"\xce\xc2\"\n", kDetect, U"温"},
          {"fuzzy entries left out, the next one kept",
           "#, fuzzy\n#: a.c:1\nmsgid \"a\"\nmsgstr \"模\"\n\nmsgid \"b\"\nmsgstr \"清\"\n",
           kDetect, U"清"},
          {"fuzzy among other flags",
           "#, c-format, fuzzy\nmsgid \"a\"\nmsgstr \"模\"\n#, c-format\nmsgid \"b\"\nmsgstr "
           "\"清\"\n",
           kDetect, U"清"},
          {"fuzzy on a flag line before another",
           "#, fuzzy\n#, c-format\nmsgid \"a\"\nmsgstr \"模\"\n\nmsgid \"b\"\nmsgstr \"清\"\n",
           kDetect, U"清"},
          {"a fuzzy plural entry",
           "#, fuzzy\nmsgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"模\"\nmsgstr[1] \"糊\"\n"
           "msgid \"g\"\nmsgid_plural \"gs\"\nmsgstr[0] \"个\"\nmsgstr[1] \"件\"\n",
           kDetect, U"个件"},
          {"a flag that only contains the word", "#, no-fuzzy-x\nmsgid \"a\"\nmsgstr \"留\"\n",
           kDetect, U"留"},
          {"a fuzzy header", "#, fuzzy\nmsgid \"\"\nmsgstr \"H\"\n\nmsgid \"x\"\nmsgstr \"留\"\n",
           kDetect, U"留"},
      },
      SourceKind::kGettext);
}

TEST_F(SourceScanTest, ReadsTheValuesOfAJsonFile) {
  ExpectRows(
      {
          {"values, not keys", R"({"键": "值", "数": 1, "真": true})", kDetect, U"值"},
          {"nested", R"({"a": ["甲", {"b": "乙"}], "c": {"d": "丙"}})", kDetect, U"甲乙丙"},
          {"space before the colon", "{\"a\"\n  : \"b\"}", kDetect, U"b"},
          {"escapes and surrogate pairs", R"(["\u6e29\ud83d\ude00\n\"\\\/"])", kDetect,
           U"温😀\"\\/"},
          {"an escaped quote in a key", R"({"k\"ey": "v"})", kDetect, U"v"},
          {"comments", "// \"注\"\n{\"a\": /* \"释\" */ \"值\"}", kDetect, U"值"},
          {"a lone string", "\"顶\"", kDetect, U"顶"},
          {"no strings at all", "[[[}}}:::,,,", kDetect, U""},
          {"a GBK file", "{\"k\": \"\xce\xc2\"}", kDetect, U"温"},
          {"a GBK value with trail byte 0x5C", "{\"k\": \"\x95\\\"}", kDetect, U"昞"},
          {"a GBK key with trail byte 0x5C", "{\"\x95\\\": \"\xce\xc2\"}", kDetect, U"温"},
      },
      SourceKind::kJson);
  ExpectNotes(
      {
          {"unterminated string", "{\"a\":\n \"b", U"b", {{2, "unterminated"}}},
          {"lone surrogate", R"(["\ud800x"])", U"x", {{1, "surrogate"}}},
          {"incomplete escape", R"(["\u12"])", U"12", {{1, "incomplete"}}},
      },
      SourceKind::kJson);
}

TEST_F(SourceScanTest, PlainTextGivesEveryCharacter) {
  // Quotes and slashes have no meaning here, so what would be a literal or a comment in C is kept
  // in full. The line break and the tab are left out as controls.
  ExpectRows({{"every character but controls", "温度\nab\t 'c' // d", kDetect, U"温度ab 'c/d"}},
             SourceKind::kPlainText);
}

// 渨 (U+6E28) shares a word of the bitmap with 温 (U+6E29); the last file's characters come from
// the scanner's GBK code table, and 叭 (B0 C8) has the trail byte of 度 (B6 C8).
TEST_F(SourceScanTest, AScannerKeepsNoCharactersFromTheFileBefore) {
  // One scanner reads all the files in turn, so anything it failed to clear would turn up in a
  // later result.
  SourceScanner scanner(gbk_);
  // The order matters, as each file is there to expose what the one before could leave behind. 😀
  // lies beyond U+FFFF, so the first file also covers characters outside the basic plane.
  const std::pair<std::string, std::u32string> files[] = {
      {"s = \"温\xf0\x9f\x98\x80\";", U"温😀"},
      {"s = \"渨\";", U"渨"},
      {"s = \"\xce\xc2\xb6\xc8\";", U"温度"},
      {"s = \"\xb0\xa1\xb0\xc8\";", U"啊叭"},
  };
  // The empty settings read the files as C: only the literal's characters are expected, not the s
  // or the equals sign.
  for (const auto& [source, characters] : files) {
    EXPECT_EQ(Utf8(scanner.Scan(source, {}).characters), Distinct(characters));
  }
}

TEST_F(SourceScanTest, TellsTheKindByTheExtensionInAnyCase) {
  // The whole extension has to match, so a.cs and a.json5 are plain text although they begin like
  // known ones. In dir.c/file the dot belongs to the directory, and a name without an extension is
  // plain text.
  const std::pair<const char*, SourceKind> rows[] = {
      {"menu.c", SourceKind::kCSource},     {"MENU.C", SourceKind::kCSource},
      {"a.h", SourceKind::kCSource},        {"a.cc", SourceKind::kCSource},
      {"a.cpp", SourceKind::kCSource},      {"a.Cxx", SourceKind::kCSource},
      {"a.c++", SourceKind::kCSource},      {"a.hh", SourceKind::kCSource},
      {"a.hpp", SourceKind::kCSource},      {"a.hxx", SourceKind::kCSource},
      {"a.H++", SourceKind::kCSource},      {"a.inl", SourceKind::kCSource},
      {"a.ipp", SourceKind::kCSource},      {"src/a.inc", SourceKind::kCSource},
      {"sketch.ino", SourceKind::kCSource}, {"old.PDE", SourceKind::kCSource},
      {"a.tpp", SourceKind::kCSource},      {"a.tcc", SourceKind::kCSource},
      {"a.txx", SourceKind::kCSource},      {"a.cp", SourceKind::kCSource},
      {"m.ixx", SourceKind::kCSource},      {"m.cppm", SourceKind::kCSource},
      {"k.cu", SourceKind::kCSource},       {"k.cuh", SourceKind::kCSource},
      {"zh_CN.po", SourceKind::kGettext},   {"app.POT", SourceKind::kGettext},
      {"strings.json", SourceKind::kJson},  {"a.txt", SourceKind::kPlainText},
      {"Makefile", SourceKind::kPlainText}, {"dir.c/file", SourceKind::kPlainText},
      {"a.cs", SourceKind::kPlainText},     {"a.json5", SourceKind::kPlainText},
  };
  // None of these files is created, so the kind has to come from the name alone.
  for (const auto& [name, kind] : rows) EXPECT_EQ(KindOfFile(name), kind) << name;
}

}  // namespace
}  // namespace gw::cli

// The texts a scan lists with their places: literals joined as the compiler joins them, what is no
// text left out, each kind of file, and a walk that names each text's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "source_scan.h"
#include "source_walk.h"

namespace gw::cli {
namespace {

// The part of a SourceString that these tables compare. Its column is left out, so a wrong column
// would not fail here.
struct Listed {
  std::size_t line;
  std::string text;
  bool operator==(const Listed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Listed. Without it a failure would print the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Listed& listed) {
  return out << listed.line << ":\"" << listed.text << "\"";
}

// The unnamed namespace keeps this type apart from the differently shaped Row of the other scan
// test.
struct Row {
  const char* what;
  SourceKind kind;
  std::string source;
  std::vector<Listed> expected;
};

// Keeps the order in which the scan lists the texts, and the comparison with a row depends on that
// order.
std::vector<Listed> ListOf(const std::string& source, SourceKind kind, GbkDecoder& gbk) {
  // The final true asks for the list of texts; left at its default, strings stays empty. GBK is
  // the execution charset, so \xCE\xC2 in a row is 温.
  ScanSettings settings{kind, "", ExecCharset::kGbk, nullptr, Charset::kGb2312, true};
  std::vector<Listed> listed;
  for (const SourceString& string : ScanSource(source, settings, gbk).strings)
    listed.push_back({string.place.line, string.text});
  return listed;
}

TEST(SourceStringsTest, EachKindOfFileListsItsTextsWithTheirLines) {
  const std::vector<Row> rows = {
      {"adjacent literals are one text, over lines and comments",
       SourceKind::kCSource,
       "const char* a = \"温度\" /* x */\n  \"设置\";\nint b = f(\"ok\");\n",
       {{1, "温度设置"}, {3, "ok"}}},
      {"escapes are read; a line break stays in the text",
       SourceKind::kCSource,
       "p(\"\\xCE\\xC2\\u5EA6\\n25\\x41\");",
       {{1, "温度\n25A"}}},
      {"character literals, includes, #error and comments are no texts",
       SourceKind::kCSource,
       "#include \"menu.h\"\n#error \"stop\"\n// \"no\"\nchar c = 'x'; s(\"yes\");\n",
       {{4, "yes"}}},
      {"a #define's string is a text",
       SourceKind::kCSource,
       "#define T \"加热中\"\n",
       {{1, "加热中"}}},
      {"raw strings keep their line breaks",
       SourceKind::kCSource,
       "auto r = R\"(一\n二)\";",
       {{1, "一\n二"}}},
      {"gettext: each msgstr, joined over lines; not the header nor msgids",
       SourceKind::kGettext,
       "msgid \"\"\nmsgstr \"Content-Type: x\"\n\nmsgid \"Door\"\nmsgstr \"门\"\n\"已开\"\n",
       {{5, "门已开"}}},
      {"JSON: values, not keys",
       SourceKind::kJson,
       "{\"title\": \"待机\",\n \"n\": [\"开\"]}",
       {{1, "待机"}, {2, "开"}}},
      {"plain text: a text a line, empty lines left out",
       SourceKind::kPlainText,
       "第一行\r\n\n第三行\n",
       {{1, "第一行"}, {3, "第三行"}}},
      {"bytes that are no character show as U+FFFD",
       SourceKind::kCSource,
       "s(\"a\xFF"
       "b\");",
       {{1,
         "a\xEF\xBF\xBD"
         "b"}}},
  };
  GbkDecoder gbk;
  for (const Row& row : rows)
    EXPECT_EQ(ListOf(row.source, row.kind, gbk), row.expected) << row.what;
}

// Were the 5C in D5 5C taken for a backslash, it would escape the closing quote and 誠 would not
// come out.
TEST(SourceStringsTest, AGbkFileListsItsTextsInUtf8) {
  GbkDecoder gbk;
  // 温度 in GBK, with a byte 0x5C as a trail byte that is no backslash.
  EXPECT_EQ(ListOf("s(\"\xCE\xC2\xB6\xC8\");\ns(\"\xD5\\\");", SourceKind::kCSource, gbk),
            (std::vector<Listed>{{1, "温度"}, {2, "誠"}}));
}

TEST(SourceStringsTest, WithoutAskingNothingIsListed) {
  GbkDecoder gbk;
  // Stops after the fourth setting, so the later ones, the request for texts among them, keep
  // their defaults.
  ScanSettings settings{SourceKind::kCSource, "", ExecCharset::kGbk, nullptr};
  EXPECT_TRUE(ScanSource("s(\"温度\");", settings, gbk).strings.empty());
}

TEST(SourceStringsTest, AWalkNamesTheFileOfEachText) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("gw-strings-" + std::to_string(::getpid()));
  // Makes root as well as ui; an ofstream creates no directories.
  std::filesystem::create_directories(root / "ui");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the walk reads it.
  std::ofstream(root / "ui" / "menu.c") << "int x;\nconst char* m = \"菜单\";\n";
  std::ofstream(root / "main.c") << "puts(\"开机\");\n";
  GbkDecoder gbk;
  SourceRequest request;
  request.paths = {root.string()};
  request.listStrings = true;
  const SourceText text = ReadSourceText(request, gbk);
  ASSERT_TRUE(text.ok) << text.error;
  // The checks below index both entries, so any other count has to end the test here.
  ASSERT_EQ(text.strings.size(), 2u);
  // The file member is an index into text.files. main.c is expected first although it was written
  // second, so the order is not that of creation.
  EXPECT_EQ(text.files[text.strings[0].file], root.string() + "/main.c");
  EXPECT_EQ(text.strings[0].text, "开机");
  EXPECT_EQ(text.files[text.strings[1].file], root.string() + "/ui/menu.c");
  EXPECT_EQ(text.strings[1].place.line, 2u);
  EXPECT_EQ(text.strings[1].text, "菜单");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace gw::cli

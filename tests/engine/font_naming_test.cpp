// Font naming as one table: the face-name mapping, the identifier mend, heights and warnings.
#include "font_naming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_state.h"
#include "gbk.h"

namespace gw {
namespace {

// Runs PrepareFontName on scripted fields and checks what it leaves in the field, g_fontName,
// g_outputPath and the host's messages. FieldStub plays the name field, HostStub gathers warnings,
// and the fixture connects the host through g_host. Accepted names rewrite the field and both
// globals, while refused ones warn once, clear the font name and leave the field and path alone.
// Since the results are globals, every test starts from stale values, so a call that does nothing
// cannot pass.
class FieldStub : public NameField {
 public:
  explicit FieldStub(std::string text) : text_(std::move(text)) {}
  std::string Text() override { return text_; }
  void SetText(std::string_view gbkText) override {
    text_ = gbkText;
    // Counts writes, so a refusal that writes the same text back is still noticed.
    ++sets;
  }
  const std::string& text() const { return text_; }
  int sets = 0;

 private:
  std::string text_;
};

class HostStub : public ExportHost {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
  void ShowMessage(std::string_view text, std::string_view caption) override {
    // Caption and text are joined, so one expected string such as "警告: ..." checks both.
    messages.push_back(std::string(caption) + ": " + std::string(text));
  }
  std::vector<std::string> messages;
};

std::string Gbk(const std::string& utf8) {
  std::string gbk;
  // A fatal ASSERT needs a function returning void, so a failed conversion is only recorded here
  // and the caller carries on with whatever gbk holds.
  EXPECT_TRUE(cli::Utf8ToGbk(utf8, &gbk)) << utf8;
  return gbk;
}

class FontNamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_host = &host;
    g_fontName = "Stale_9";
    g_outputPath = "Stale_9.c";
  }
  // The host is a member of the fixture, so the global pointer must not outlive it.
  void TearDown() override { g_host = nullptr; }
  HostStub host;
};

struct NamingCase {
  std::string field;  // GBK bytes
  // Only the magnitude reaches the name: -16 and 16 both give "_16", and the lowest 32-bit value
  // gives 2147483648, which a 32-bit negation could not hold.
  std::int32_t height;
  const char* shown;  // the field afterwards
  const char* fontName;
};

// A leading "@" does not stop the table lookup: "@宋体" becomes "_" plus "SimSun", then "_16" is
// added to the font name but not to the field.
TEST_F(FontNamingTest, FormsNamesFromTheField) {
  const NamingCase cases[] = {
      {Gbk("宋体"), -16, "SimSun", "SimSun_16"},
      {Gbk("宋体"), 16, "SimSun", "SimSun_16"},
      {Gbk("@宋体"), -16, "_SimSun", "_SimSun_16"},
      {Gbk("楷体_GB2312"), 24, "KaiTi", "KaiTi_24"},
      {Gbk("仿宋_GB2312"), -12, "FangSong_GB2312", "FangSong_GB2312_12"},
      {Gbk("@华文彩云"), -20, "_STCaiYun", "_STCaiYun_20"},
      {"Courier New", -13, "Courier_New", "Courier_New_13"},
      {"Typed", 0, "Typed", "Typed_0"},
      {"SimSun", -16, "SimSun", "SimSun_16"},
      // Every byte that cannot stand in a C identifier becomes "_", as a space does.
      {"a@b-c.d%e\tf/g\\h", 8, "a_b_c_d_e_f_g_h", "a_b_c_d_e_f_g_h_8"},
      {"../../etc/passwd", 8, "______etc_passwd", "______etc_passwd_8"},
      {"\x80\x9f\xa1x", 8, "___x", "___x_8"},
      {"\xa1", 8, "_", "__8"},
      {"Ab_9", -2147483647 - 1, "Ab_9", "Ab_9_2147483648"},
  };
  for (const NamingCase& c : cases) {
    FieldStub field(c.field);
    ASSERT_TRUE(PrepareFontName(field, c.height)) << c.field;
    EXPECT_EQ(field.text(), c.shown) << c.field;
    EXPECT_EQ(g_fontName, c.fontName) << c.field;
    EXPECT_EQ(g_outputPath, std::string(c.fontName) + ".c") << c.field;
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(FontNamingTest, EveryTableRowMapsInOrder) {
  // Rows stand in table order because the loop compares them by index; a row beyond kFaceNameRows
  // would not compile.
  const char* const rows[kFaceNameRows][2] = {
      {"宋体", "SimSun"},
      {"黑体", "SimHei"},
      {"幼圆", "YouYuan"},
      {"新宋体", "NewSimSun"},
      {"隶书", "LiSu"},
      {"楷体_GB2312", "KaiTi"},
      {"华文中宋", "STZhongSong"},
      {"华文行楷", "STXingKai"},
      {"华文新魏", "STXinWei"},
      {"华文细黑", "STXiHei"},
      {"华文仿宋", "STFangSong"},
      {"华文彩云", "STCaiYun"},
      {"仿宋_GB2312", "FangSong_GB2312"},
      {"方正姚体", "FZYaoTi"},
      {"方正舒体", "FZShuTi"},
  };
  for (int i = 0; i < kFaceNameRows; ++i) {
    // The table's bytes are what iconv makes of the Chinese text.
    EXPECT_EQ(std::string(FaceNameTable[i].chineseGbk), Gbk(rows[i][0])) << i;
    EXPECT_STREQ(FaceNameTable[i].latin, rows[i][1]) << i;
    FieldStub field(Gbk(rows[i][0]));
    ASSERT_TRUE(PrepareFontName(field, -16)) << rows[i][0];
    EXPECT_EQ(g_fontName, std::string(rows[i][1]) + "_16");
  }
}

struct RefusalCase {
  std::string field;
  const char* warning;
};

TEST_F(FontNamingTest, RefusalsWarnAndKeepTheFieldAndPath) {
  // With height -16 the suffix "_16" takes three characters, so kMaxFontNameLength - 2 letters end
  // one over the limit. A lone 0xA2 byte is refused, although 0xA1 in the accepted table is mended
  // to "_".
  const RefusalCase cases[] = {
      {"", "警告: 请选择字体, 字体名不能为空!"},
      {Gbk("微软雅黑"), "警告: 字体文件名不能包含中文!"},
      {Gbk("选择字体后输入字体名!"), "警告: 字体文件名不能包含中文!"},
      {Gbk("宋体 "), "警告: 字体文件名不能包含中文!"},  // the lookup is exact
      {Gbk("@@宋体"), "警告: 字体文件名不能包含中文!"},
      {"abc\xa2", "警告: 字体文件名不能包含中文!"},
      {std::string(kMaxFontNameLength - 2, 'a'), "警告: 字体名太长, 加上字号后不能超过48个字符!"},
      {std::string(5000, 'a'), "警告: 字体名太长, 加上字号后不能超过48个字符!"},
  };
  for (const RefusalCase& c : cases) {
    host.messages.clear();
    // Reset for each case, because the refusal before it emptied g_fontName.
    g_fontName = "Stale_9";
    g_outputPath = "Stale_9.c";
    FieldStub field(c.field);
    EXPECT_FALSE(PrepareFontName(field, -16)) << c.field;
    EXPECT_EQ(host.messages, std::vector<std::string>{c.warning}) << c.field;
    EXPECT_EQ(field.sets, 0) << c.field;
    EXPECT_EQ(field.text(), c.field);
    EXPECT_EQ(g_outputPath, "Stale_9.c") << c.field;
    EXPECT_TRUE(g_fontName.empty()) << c.field;
  }
}

TEST_F(FontNamingTest, TheLongestNameThatFitsIsTaken) {
  // Three characters are left for "_16", so the full name lands exactly on the limit.
  FieldStub field(std::string(kMaxFontNameLength - 3, 'a'));
  ASSERT_TRUE(PrepareFontName(field, -16));
  EXPECT_EQ(g_fontName.size(), kMaxFontNameLength);
}

TEST_F(FontNamingTest, HeightsAreNeverAppendedTwice) {
  FieldStub field(Gbk("宋体"));
  ASSERT_TRUE(PrepareFontName(field, -16));
  ASSERT_TRUE(PrepareFontName(field, -16));
  // The height lives only in the globals; the second call reads "SimSun" again, so it has no old
  // suffix to extend.
  EXPECT_EQ(field.text(), "SimSun");
  EXPECT_EQ(g_fontName, "SimSun_16");
  EXPECT_EQ(g_outputPath, "SimSun_16.c");
  // A new size for the same field replaces the height rather than adding one.
  ASSERT_TRUE(PrepareFontName(field, 24));
  EXPECT_EQ(g_fontName, "SimSun_24");
}

}  // namespace
}  // namespace gw

// Exports in Big5, Shift-JIS, EUC-KR and Unicode: a few codes of each from a small BDF font, byte
// for byte as the golden files hold them, compiled and drawn as the target's driver reads that
// charset's strings; and each charset's whole export, compiled and walked.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ccheck.h"
#include "command_runner.h"
#include "test_files.h"

namespace gw::cli {
namespace {

namespace fs = std::filesystem;
using test::CommandOutcome;
using test::RunGlyphwright;

constexpr int kAscent = 6;
constexpr int kDescent = 2;

// Row y of a character's glyph, six pixels that spell bits of its code point.
unsigned RowBits(char32_t c, int y) { return ((c >> (2 * y)) & 0x3F) | (y == 0 ? 0x21 : 0); }

std::string RowText(char32_t c, int y) {
  std::string row;
  for (int x = 5; x >= 0; --x) row += (RowBits(c, y) >> x & 1) ? 'X' : '_';
  return row;
}

// A glyph for each character that shows its code point: rows of bits no two characters share.
std::string GlyphBdf(char32_t c) {
  std::ostringstream glyph;
  char name[16];
  std::snprintf(name, sizeof name, "u%04X", static_cast<unsigned>(c));
  glyph << "STARTCHAR " << name << "\nENCODING " << static_cast<unsigned>(c)
        << "\nSWIDTH 750 0\nDWIDTH 7 0\nBBX 6 8 0 -2\nBITMAP\n";
  for (int y = 0; y < kAscent + kDescent; ++y) {
    char row[8];
    std::snprintf(row, sizeof row, "%02X\n", (RowBits(c, y) << 2) & 0xFC);
    glyph << row;
  }
  return glyph.str() + "ENDCHAR\n";
}

// A font of the characters the cases draw, ASCII's 'A' among them, and a box for the rest.
std::string CharsetBdf() {
  const char32_t characters[] = {U'A', U'一', U'丙', U'ｱ', U'亜', U'蔭', U'가', U'괆', U'©'};
  std::string glyphs;
  for (const char32_t c : characters) glyphs += GlyphBdf(c);
  return "STARTFONT 2.1\nFONT -gw-Codes-Medium-R-Normal--8-80-75-75-P-70-ISO10646-1\n"
         "SIZE 8 75 75\nFONTBOUNDINGBOX 6 8 0 -2\nSTARTPROPERTIES 4\nFAMILY_NAME \"Codes\"\n"
         "FONT_ASCENT 6\nFONT_DESCENT 2\nDEFAULT_CHAR 1\nENDPROPERTIES\nCHARS " +
         std::to_string(std::size(characters) + 1) +
         "\nSTARTCHAR box\nENCODING 1\nSWIDTH 750 0\nDWIDTH 5 0\nBBX 4 4 0 0\nBITMAP\n"
         "F0\n90\n90\nF0\nENDCHAR\n" +
         glyphs + "ENDFONT\n";
}

struct CharsetCase {
  const char* charset;
  const char* text;                     // UTF-8, as typed
  std::string strings;                  // the same text in the target's strings
  ccheck::Decoding decoding;            // how the target's driver reads them
  std::vector<unsigned> codes;          // the codes the driver finds, each with its own glyph
  std::u32string characters;            // each code's character
  std::vector<std::string> extra = {};  // further options
  const char* fontType = "GUI_FONTTYPE_PROP_SJIS";
};

const CharsetCase kCases[] = {
    // The first and the last trail of lead byte 0xA4.
    {"big5",
     "A一丙",
     "A\xA4\x40\xA4\xFE",
     ccheck::Decoding::kDoubleByte,
     {0x41, 0xA440, 0xA4FE},
     U"A一丙"},
    // A half-width katakana is one byte; lead byte 0x88 from its first trail to its last.
    {"sjis",
     "Aｱ亜蔭",
     "A\xB1\x88\x9F\x88\xFC",
     ccheck::Decoding::kShiftJis,
     {0x41, 0xB1, 0x889F, 0x88FC},
     U"Aｱ亜蔭"},
    {"euc-kr",
     "A가괆",
     "A\xB0\xA1\xB0\xFE",
     ccheck::Decoding::kDoubleByte,
     {0x41, 0xB0A1, 0xB0FE},
     U"A가괆"},
    // Code points for a driver that decodes UTF-8: © is U+00A9, not a byte; 😀 has no 16-bit code.
    {"unicode",
     "A©一😀",
     "A\xC2\xA9\xE4\xB8\x80",
     ccheck::Decoding::kUtf8,
     {0x41, 0xA9, 0x4E00},
     U"A©一",
     {"--font-type", "GUI_FONTTYPE_PROP_UTF8"},
     "GUI_FONTTYPE_PROP_UTF8"},
};

class CharsetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = (out_.path() / "codes.bdf").string();
    std::ofstream(font_, std::ios::binary) << CharsetBdf();
  }
  CommandOutcome Export(const std::string& name, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--font", font_, "--name", name});
    return RunGlyphwright(out_.path(), arguments);
  }
  test::ScratchFolder out_;
  std::string font_;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(CharsetsTest, AFewCodesOfEachCharsetAreTheGoldenFileAndTheDriverFindsThem) {
  for (const CharsetCase& c : kCases) {
    const std::string name = std::string("Codes_") + (c.charset[0] == 'e' ? "kr" : c.charset);
    // The preview draws the text through the file as the driver reads the charset's strings.
    std::vector<std::string> arguments = {"--charset", c.charset, "--text",         c.text,
                                          "--preview", "p.png",   "--preview-text", c.text};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CommandOutcome run = Export(name, arguments);
    ASSERT_EQ(run.status, 0) << c.charset << "\n" << run.err;
    // Only 😀, which no file of 16-bit codes can hold, shows a box.
    const bool unicode = c.charset == std::string("unicode");
    EXPECT_EQ(run.err.find("show as marked boxes") == std::string::npos, !unicode) << run.err;
    if (unicode) {
      EXPECT_NE(run.err.find("show as marked boxes: \"😀\"\n"), std::string::npos) << run.err;
    }
    const fs::path written = out_.path() / (name + "_16.c");
    const fs::path golden = fs::path(GW_TEST_DATA_DIR) / "charsets" / (name + "_16.c");
    if (std::getenv("GW_UPDATE_GOLDEN"))
      fs::copy_file(written, golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(ReadAll(written), ReadAll(golden)) << c.charset << ": " << golden;

    ccheck::WalkedFont font;
    std::string error;
    ASSERT_TRUE(ccheck::CompileAndWalk(written.string(), name + "_16",
                                       ccheck::TextWalk{c.decoding, c.strings, c.fontType}, &font,
                                       &error))
        << c.charset << ": " << error;
    ASSERT_EQ(font.text.size(), c.codes.size()) << c.charset;
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(font.text[i].code, c.codes[i]) << c.charset << " " << i;
      // The BDF glyph advances 7: its cell is as wide.
      EXPECT_EQ(font.text[i].width, 7) << c.charset << std::hex << " 0x" << c.codes[i];
      const ccheck::WalkedGlyph& glyph = font.glyphs[c.codes[i]];
      ASSERT_EQ(glyph.rows.size(), 8u) << c.charset;
      for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(glyph.rows[y].substr(0, 6), RowText(c.characters[i], y))
            << c.charset << std::hex << " 0x" << c.codes[i] << " row " << y;
      }
    }
    EXPECT_EQ(font.glyphs.size(), c.codes.size()) << c.charset;
  }
}

// A character of four UTF-8 bytes can't be a 16-bit code: it is left out, and the warning says
// why; the file holds the rest.
TEST_F(CharsetsTest, UnicodeRefusesWhatLiesBeyondSixteenBits) {
  const CommandOutcome run = Export("Wide", {"--charset", "unicode", "--text", "A😀"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("1 character(s) lie beyond the Basic Multilingual Plane, which the "
                         "file's 16-bit codes can't hold, and are left out: \"😀\""),
            std::string::npos)
      << run.err;
  const CommandOutcome strict =
      Export("Wide2", {"--charset", "unicode", "--text", "A😀", "--strict"});
  EXPECT_EQ(strict.status, 1) << strict.err;
}

// A font type is a name the user's library defines: any C identifier, else bad usage.
TEST_F(CharsetsTest, TheFontTypeIsACIdentifier) {
  for (const char* bad : {"9LIVES", "GUI FONT", "", "TYPE;"}) {
    const CommandOutcome run = Export("Bad", {"--text", "A", "--font-type", bad});
    EXPECT_EQ(run.status, 2) << bad << "\n" << run.err;
    EXPECT_FALSE(fs::exists(out_.path() / "Bad_16.c")) << bad;
  }
  const CommandOutcome run = Export("Typed", {"--text", "A", "--font-type", "MY_TYPE_2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadAll(out_.path() / "Typed_16.c").find("      MY_TYPE_2, \n"), std::string::npos);
  // The file reads back as a font of the stack when the export names the same type.
  const CommandOutcome again = Export("Again", {"--font", (out_.path() / "Typed_16.c").string(),
                                                "--text", "A", "--font-type", "MY_TYPE_2"});
  EXPECT_EQ(again.status, 0) << again.err;
  const CommandOutcome other =
      Export("Other", {"--font", (out_.path() / "Typed_16.c").string(), "--text", "A"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("must be of type GUI_FONTTYPE_PROP_SJIS"), std::string::npos)
      << other.err;
}

// Every code of each charset's whole export: the file compiles and the driver reaches each.
TEST_F(CharsetsTest, EachWholeExportCompilesAndWalks) {
  const struct {
    const char* charset;
    std::size_t glyphs;
  } cases[] = {{"big5", 96 + 13503}, {"sjis", 96 + 63 + 7724}, {"euc-kr", 96 + 17048}};
  for (const auto& c : cases) {
    const std::string name = "Whole";
    const CommandOutcome run = Export(name, {"--charset", c.charset, "-q"});
    ASSERT_EQ(run.status, 0) << c.charset << "\n" << run.err;
    ccheck::WalkedFont font;
    std::string error;
    ASSERT_TRUE(
        ccheck::CompileAndWalk((out_.path() / "Whole_16.c").string(), "Whole_16", &font, &error))
        << c.charset << ": " << error;
    EXPECT_EQ(font.glyphs.size(), c.glyphs) << c.charset;
    // Ranges never cross a lead byte: a code's neighbour in another lead byte starts a range.
    EXPECT_EQ(font.glyphs.count(0x20), 1u) << c.charset;
  }
}

// The UTF-8 text in another encoding, as iconv writes it.
std::string Iconv(const char* to, const std::string& utf8) {
  iconv_t cd = iconv_open(to, "UTF-8");
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  char* outPtr = out.data();
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// Firmware keeps its strings in its own charset: a source file of each, found without naming its
// encoding, gives exactly its characters, each reached by the driver in the string's own bytes.
TEST_F(CharsetsTest, SourcesInEachCharsetGiveExactlyTheirCharacters) {
  const struct {
    const char* charset;
    const char* iconvName;
    std::string text;  // UTF-8; the file holds it in the charset
    ccheck::Decoding decoding;
    std::size_t characters;
    std::size_t missing;  // of them, those the fixture lacks (it has ｱ)
  } cases[] = {
      {"big5", "CP950", "溫度設定：開", ccheck::Decoding::kDoubleByte, 6, 6},
      {"sjis", "CP932", "温度設定ｱｲ、開く", ccheck::Decoding::kShiftJis, 9, 8},
      {"euc-kr", "CP949", "온도 설정", ccheck::Decoding::kDoubleByte, 5, 5},
      {"unicode", "UTF-8", "温度 溫度 온도 °C", ccheck::Decoding::kUtf8, 8, 8},
  };
  for (const auto& c : cases) {
    const std::string strings = Iconv(c.iconvName, c.text);
    const fs::path source = out_.path() / "menu.c";
    std::ofstream(source, std::ios::binary)
        << "/* 注释 */\nconst char* const kMenu = \"" << strings << "\";\n";
    const CommandOutcome run =
        Export("Src", {"--charset", c.charset, "--text-from", source.string()});
    ASSERT_EQ(run.status, 0) << c.charset << "\n" << run.err;
    EXPECT_NE(run.err.find("read 1 source file(s): " + std::to_string(c.characters) +
                           " distinct character(s)"),
              std::string::npos)
        << c.charset << "\n"
        << run.err;
    ccheck::WalkedFont font;
    std::string error;
    ASSERT_TRUE(ccheck::CompileAndWalk((out_.path() / "Src_16.c").string(), "Src_16",
                                       ccheck::TextWalk{c.decoding, strings}, &font, &error))
        << c.charset << ": " << error;
    EXPECT_EQ(font.glyphs.size(), c.characters) << c.charset;
    for (const ccheck::TextCode& code : font.text)
      EXPECT_GE(code.width, 0) << c.charset << std::hex << " 0x" << code.code;

    // The font has none of them: the target would show a box for each, which --strict refuses,
    // naming where the source needs each.
    const CommandOutcome strict =
        Export("Strict", {"--charset", c.charset, "--text-from", source.string(), "--strict"});
    EXPECT_EQ(strict.status, 1) << c.charset << "\n" << strict.err;
    EXPECT_NE(strict.err.find("--strict: " + std::to_string(c.missing) +
                              " character(s) the texts need have no glyph"),
              std::string::npos)
        << c.charset << "\n"
        << strict.err;
    EXPECT_NE(strict.err.find("(" + source.string() + ":2)"), std::string::npos) << strict.err;
    EXPECT_FALSE(fs::exists(out_.path() / "Strict_16.c")) << c.charset;
    fs::remove(source);
  }
}

}  // namespace
}  // namespace gw::cli

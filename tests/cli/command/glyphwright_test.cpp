// The glyphwright program end to end: exit codes, messages, files, and the generated C read back
// by a driver-like reader against what the FreeType surface draws.
#include <fcntl.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ccheck.h"
#include "command_runner.h"
#include "font_lookup.h"
#include "freetype_surface.h"
#include "test_files.h"
#include "tiny_bdf.h"
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace gw::cli {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class GlyphwrightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gw-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    tiny_ = test::WriteTinyBdf();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove(tiny_);
  }

  Outcome Run(const std::vector<std::string>& arguments) {
    std::string command = "cd " + Quote(dir_.string()) + " && " + Quote(GW_GLYPHWRIGHT);
    for (const std::string& argument : arguments) command += " " + Quote(argument);
    const fs::path out = dir_ / ".out", err = dir_ / ".err";
    const int raw = std::system((command + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
    fs::remove(out);
    fs::remove(err);
    return outcome;
  }

  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string tiny_;
};

std::string TextOf(unsigned code) {
  if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

// The cell rows the surface draws for a code, padded with background to the stored width.
std::vector<std::string> StoredRows(GlyphSurface& surface, unsigned code) {
  const std::string text = TextOf(code);
  surface.DrawText(text);
  const TextExtent extent = surface.MeasureText(text);
  const int stored = (extent.width + 7) / 8 * 8;
  std::vector<std::string> rows;
  std::vector<std::uint8_t> ink(extent.width);
  for (int y = 0; y < extent.height && stored > 0; ++y) {
    surface.ReadRow(y, extent.width, ink.data());
    std::string row(stored, '_');
    for (int x = 0; x < extent.width; ++x) row[x] = ink[x] ? 'X' : '_';
    rows.push_back(row);
  }
  return rows;
}

// Every code of the walked file reaches its own bits, and they are the surface's.
void ExpectFileMatchesSurface(const fs::path& cFile, const std::string& fontName,
                              const SurfaceSetup& setup, std::size_t expectedCodes,
                              unsigned except = 0x10000) {
  ccheck::WalkedFont font;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk(cFile.string(), fontName, &font, &error)) << error;
  auto surface = FreeTypeSurface::Open(setup, &error);
  ASSERT_TRUE(surface) << error;
  EXPECT_EQ(font.ySize, static_cast<unsigned>(surface->cellHeight()));
  EXPECT_EQ(font.glyphs.size(), expectedCodes);
  int mismatches = 0;
  for (const auto& [code, glyph] : font.glyphs) {
    if (code == except) continue;
    const unsigned width = surface->MeasureText(TextOf(code)).width;
    const bool same = glyph.width == width && glyph.distance == width &&
                      glyph.bytesPerLine == (width + 7) / 8 &&
                      glyph.rows == StoredRows(*surface, code);
    if (!same && ++mismatches <= 5) ADD_FAILURE() << "code " << std::hex << code << " differs";
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(GlyphwrightTest, TheTinyFontsBitmapsReachTheFileExactly) {
  const Outcome run = Run({"--font", tiny_, "--size", "8", "--text", "A啊g!A", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"Tiny_8.c"});
  ccheck::WalkedFont font;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk((dir_ / "Tiny_8.c").string(), "Tiny_8", &font, &error))
      << error;
  EXPECT_EQ(font.ySize, 8u);
  EXPECT_EQ(font.yDist, 8u);
  ASSERT_EQ(font.glyphs.size(), 4u);
  for (unsigned code : {0x21u, 0x41u, 0x67u, 0xB0A1u}) {
    test::TinyGlyph expected = test::TinyGlyphs().at(code);
    // The command's own BDF reader keeps the ink of '!' right of its advance.
    if (code == 0x21)
      expected.rows.assign(test::kTinyCellHeight, std::string(test::kTinyExclamReadWidth, 'X'));
    const ccheck::WalkedGlyph& walked = font.glyphs.at(code);
    EXPECT_EQ(walked.width, expected.rows[0].size()) << std::hex << code;
    EXPECT_EQ(walked.distance, static_cast<unsigned>(expected.width)) << std::hex << code;
    std::vector<std::string> rows;
    for (const std::string& row : expected.rows) {
      rows.push_back(row + std::string(walked.bytesPerLine * 8 - row.size(), '_'));
    }
    EXPECT_EQ(walked.rows, rows) << std::hex << code;
  }
}

TEST_F(GlyphwrightTest, AFullExportOfTheTinyFontIsTheSurfacesEverywhere) {
  const Outcome run = Run({"--font", tiny_, "--cell-height", "8", "--name", "T"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The command's own summary; the dialog's Chinese success text (which names GBK) is not it.
  EXPECT_EQ(run.out.rfind("glyphwright: wrote " + (dir_ / "T_8.c").string() +
                              " (font T_8, 7710 glyphs, cell height 8)\n",
                          0),
            0u)
      << run.out;
  EXPECT_EQ(run.out.find("成功"), std::string::npos) << run.out;
  // Five codes have glyphs; all others show the box: the grid's positions without a character
  // in one line, the characters in another, DEL left out: no text draws it.
  EXPECT_NE(run.err.find("warning: 169 positions of the GB2312 grid hold no character"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("warning: 7535 code(s) have no glyph in Tiny"), std::string::npos)
      << run.err;
  // FreeType clips '!' to its advance, where the command's own BDF reader keeps its ink (above).
  ExpectFileMatchesSurface(dir_ / "T_8.c", "T_8", SurfaceSetup{tiny_, 0, 8, Hinting::kFont}, 7710,
                           0x21);
}

// The rows of a code's bitmap strike, read straight from the font file with FreeType.
std::vector<std::string> StrikeRows(FT_Face face, char32_t character, int* left, int* top) {
  if (FT_Load_Char(face, character, FT_LOAD_DEFAULT | FT_LOAD_MONOCHROME) != 0) return {};
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
    return {};
  *left = slot->bitmap_left;
  *top = slot->bitmap_top;
  std::vector<std::string> rows;
  for (unsigned y = 0; y < slot->bitmap.rows; ++y) {
    const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
    std::string text;
    for (unsigned x = 0; x < slot->bitmap.width; ++x)
      text += (row[x / 8] & (0x80 >> (x % 8))) ? 'X' : '_';
    rows.push_back(text);
  }
  return rows;
}

// What a first run gives: 宋体 is not installed here, the free Song face stands in for it, and at
// 16 px its hand-tuned bitmap strike reaches the file bit for bit, all glyphs on one baseline.
// A generic name is fontconfig's to resolve, but to a font that draws the Chinese being exported:
// without the language in the lookup, sans-serif comes out in DejaVu Sans, every hanzi a box.
TEST_F(GlyphwrightTest, GenericFaceNamesResolveToAFontThatDrawsChinese) {
  for (const char* generic : {"sans-serif", "serif", "monospace"}) {
    const Outcome run = Run({"--face", generic, "--text", "温度设置", "--name", "Generic"});
    ASSERT_EQ(run.status, 0) << generic << ": " << run.err;
    EXPECT_EQ(run.err.find("have no glyph in"), std::string::npos) << generic << ": " << run.err;
    EXPECT_EQ(run.err.find("DejaVu"), std::string::npos) << generic << ": " << run.err;
  }
}

TEST_F(GlyphwrightTest, TheDefaultRunDrawsSimSunWithTheFreeSongFacesStrike) {
  const char* const uming = "/usr/share/fonts/truetype/arphic/uming.ttc";
  ASSERT_TRUE(fs::exists(uming)) << "scripts/setup.sh installs fonts-arphic-uming";
  const Outcome run = Run({});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("wrote " + (dir_ / "SimSun_16.c").string()), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("face \"宋体\" is not installed; AR PL UMing CN stands in for it (Song "
                         "style) (" +
                         std::string(uming)),
            std::string::npos)
      << run.err;
  // The codes that show the missing-glyph box are a few symbols, not the hanzi (a face without
  // Chinese would leave thousands).
  const std::string missingNote = "code(s) have no glyph in AR PL UMing CN";
  const std::size_t note = run.err.find(missingNote);
  ASSERT_NE(note, std::string::npos) << run.err;
  const std::size_t lineStart = run.err.rfind("warning: ", note) + 9;
  EXPECT_LT(std::stoi(run.err.substr(lineStart)), 200) << run.err;

  ccheck::WalkedFont font;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk((dir_ / "SimSun_16.c").string(), "SimSun_16", &font, &error))
      << error;
  ASSERT_EQ(font.glyphs.size(), 7710u);
  EXPECT_EQ(font.ySize, 16u);
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, uming, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 16), 0);
  // The cell's baseline lies the font's Windows ascent below its top, as GDI places it.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const int baseline = (os2->usWinAscent * 16 + face->units_per_EM / 2) / face->units_per_EM;
  const std::pair<unsigned, char32_t> samples[] = {{0xB0A1, U'啊'}, {0xCEC2, U'温'},
                                                   {0xB6C8, U'度'}, {0xC9E8, U'设'},
                                                   {0xD6C3, U'置'}, {0xF6CE, U'鑫'}};
  for (const auto& [code, character] : samples) {
    int left = 0, top = 0;
    const std::vector<std::string> strike = StrikeRows(face, character, &left, &top);
    ASSERT_FALSE(strike.empty()) << "no 16 px strike for " << std::hex << code;
    const ccheck::WalkedGlyph& walked = font.glyphs.at(code);
    for (int y = 0; y < static_cast<int>(walked.rows.size()); ++y) {
      const int strikeRow = y - (baseline - top);
      for (int x = 0; x < static_cast<int>(walked.rows[y].size()); ++x) {
        const int strikeColumn = x - left;
        const bool ink = strikeRow >= 0 && strikeRow < static_cast<int>(strike.size()) &&
                         strikeColumn >= 0 &&
                         strikeColumn < static_cast<int>(strike[strikeRow].size()) &&
                         strike[strikeRow][strikeColumn] == 'X';
        EXPECT_EQ(walked.rows[y][x] == 'X', ink)
            << std::hex << code << std::dec << " at " << x << "," << y;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST_F(GlyphwrightTest, ACustomExportWithARealFontIsTheSurfaces) {
  FontMatch match;
  std::string error;
  ASSERT_TRUE(FindFace("宋体", &match, &error)) << error;
  const Outcome run =
      Run({"--font", match.file + ":" + std::to_string(match.faceIndex), "--size", "32",
           "--hinting", "auto", "--text", "啊阿埃 Glyph", "--ascii", "--name", "Zen", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectFileMatchesSurface(dir_ / "Zen_32.c", "Zen_32",
                           SurfaceSetup{match.file, match.faceIndex, -32, Hinting::kAuto}, 96 + 3);
}

// Every code GBK assigns, ascending, each reaching its own bits through the range chain.
TEST_F(GlyphwrightTest, TheFullGbkExportCompilesAndWalksCodeByCode) {
  const char* const zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  const Outcome run = Run({"--font", zenHei, "--size", "12", "--charset", "gbk", "--hinting",
                           "font", "--name", "Gbk", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectFileMatchesSurface(dir_ / "Gbk_12.c", "Gbk_12",
                           SurfaceSetup{zenHei, 0, -12, Hinting::kFont}, 21887);
  // Characters outside GB2312 that real products print reach the file.
  const std::string file = ReadAll(dir_ / "Gbk_12.c");
  for (const char* array : {"acFontHZGbk_12_e946", "acFontHZGbk_12_86b4", "acFontHZGbk_12_8140"}) {
    EXPECT_NE(file.find(array), std::string::npos) << array;
  }
}

TEST_F(GlyphwrightTest, AGbkTextKeepsItsCharactersOutsideGb2312) {
  const char* const zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  const Outcome gb2312 = Run({"--font", zenHei, "--text", "镕喆堃啊", "--name", "Names"});
  ASSERT_EQ(gb2312.status, 0) << gb2312.err;
  EXPECT_NE(gb2312.err.find("3 character(s) lie outside GB2312 and printable ASCII and are left "
                            "out: \"镕\" \"喆\" \"堃\""),
            std::string::npos)
      << gb2312.err;
  const Outcome gbk =
      Run({"--font", zenHei, "--text", "镕喆堃啊", "--charset", "gbk", "--name", "Names"});
  ASSERT_EQ(gbk.status, 0) << gbk.err;
  EXPECT_EQ(gbk.err.find("left out"), std::string::npos) << gbk.err;
  ExpectFileMatchesSurface(dir_ / "Names_16.c", "Names_16",
                           SurfaceSetup{zenHei, 0, -16, Hinting::kLight}, 4);
}

TEST_F(GlyphwrightTest, ThePreviewShowsTheFilesInk) {
  const fs::path sheet = dir_ / "sheet.png";
  const Outcome run =
      Run({"--font", tiny_, "--text", "A啊", "--preview", sheet.string(), "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, sheet.c_str())) << image.message;
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  // 'A' has 8 ink pixels and 啊 13, each drawn 2 x 2; labels are grey, not black.
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), (8 + 13) * 4);
}

struct CommandCase {
  std::vector<std::string> arguments;  // "TINY" stands for the tiny font's path
  int status;
  const char* inOutput;  // expected in stderr (or stdout for --help)
};

TEST_F(GlyphwrightTest, ExitCodesAndMessages) {
  const CommandCase cases[] = {
      {{"--help"}, 0, "Usage: glyphwright"},
      {{"--size"}, 2, "--size needs a value"},
      {{"--size", "0"}, 2, "--size must be a whole number of pixels from 1 to 255"},
      {{"--cell-height=256"}, 2, "--cell-height must be a whole number"},
      {{"--size", "16", "--cell-height", "16"}, 2, "either --size or --cell-height"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"stray"}, 2, "unexpected argument stray"},
      {{"--face", "X", "--font", "TINY"}, 1, "no installed face is called \"X\""},
      {{"--font", "TINY", "--font", "/nonexistent/second.ttf"},
       1,
       "cannot read the font file '/nonexistent/second.ttf'"},
      {{"--hinting", "slight"}, 2, "--hinting must be font, light, auto, none or pixel-fit"},
      {{"--charset", "latin1"}, 2, "--charset must be gb2312, gbk, big5, sjis, euc-kr or unicode"},
      {{"--source-encoding", "latin-9000"}, 2, "no encoding is called 'latin-9000'"},
      {{"--max-bytes", "0"}, 2, "--max-bytes must be a positive whole number of bytes"},
      {{"--max-bytes", "-5"}, 2, "--max-bytes must be a positive whole number of bytes"},
      {{"--max-bytes", "12k"}, 2, "--max-bytes must be a positive whole number of bytes"},
      {{"--preview", "p.png", "--preview-scale", "0"},
       2,
       "--preview-scale must be a whole number from 1 to 16"},
      {{"--preview", "p.png", "--preview-scale", "17"},
       2,
       "--preview-scale must be a whole number from 1 to 16"},
      {{"--preview-text", "温度"},
       2,
       "--preview-text draws into the picture that --preview FILE.png names"},
      {{"--font", "TINY", "--preview", "p.png", "--preview-text", "bad \xff"},
       2,
       "the preview text is not valid UTF-8 (at byte 4)"},
      {{"--font", "TINY", "--text", "bad \xff byte"}, 2, "not valid UTF-8"},
      {{"--font", "TINY", "--text", "A\xF4\x90\x80\x80"}, 2, "not valid UTF-8 (at byte 1)"},
      {{"--font", "TINY", "--text", "\xED\xA0\x80"}, 2, "not valid UTF-8 (at byte 0)"},
      {{"--font", "/nonexistent/font.ttf"}, 1, "cannot read the font file '/nonexistent/font.ttf'"},
      {{"--font", "TINY:3"}, 1, "as a font (face 3)"},
      {{"--font", GW_GLYPHWRIGHT}, 1, "as a font (face 0) (FreeType error 2: unknown file format)"},
      {{"--font", "TINY", "--text-file", "/nonexistent.txt"}, 1, "cannot read the text file"},
      {{"--font", "TINY", "--output-dir", "TINY/sub"}, 1, "cannot make the output folder '"},
      {{"--font", "TINY", "--output-dir", "/proc"}, 1, "failed: 找开文件失败"},
      {{"--font", "TINY", "--name", "微软雅黑"}, 2, "警告: 字体文件名不能包含中文!"},
      {{"--font", "TINY", "--name", ""}, 2, "警告: 请选择字体, 字体名不能为空!"},
      {{"--font", "TINY", "--name", std::string(60, 'n')}, 2, "字体名太长"},
      {{"--font", "TINY", "--text", "😀"}, 1, "glyphwright: nothing to export: --text gave no"},
  };
  for (const CommandCase& c : cases) {
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
      arguments.push_back(argument.rfind("TINY", 0) == 0 ? tiny_ + argument.substr(4) : argument);
    }
    const Outcome run = Run(arguments);
    const std::string shown = c.arguments.empty() ? "" : c.arguments[0] + " ...";
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
    EXPECT_NE((run.err + run.out).find(c.inOutput), std::string::npos) << shown << "\n" << run.err;
    EXPECT_TRUE(FilesInDir().empty()) << shown;  // nothing written, no temporary left
  }
}

TEST_F(GlyphwrightTest, CharactersNoExportCanHoldAreListedNotDropped) {
  // In code page 936 the euro sign is the single byte 0x80, not the lead byte of 中 after it.
  const Outcome run = Run({"--font", tiny_, "--text", "A😀丂\t啊😀€中", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("1 character(s) have no GBK code and are left out: \"😀\""),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("3 character(s) lie outside GB2312 and printable ASCII and are left "
                         "out: \"丂\" U+0009 \"€\"\n"),
            std::string::npos)
      << run.err;
  std::map<unsigned, ccheck::WalkedGlyph> glyphs;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk((dir_ / "Tiny_16.c").string(), "Tiny_16", &glyphs, &error))
      << error;
  EXPECT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs.count(0x41) + glyphs.count(0xB0A1) + glyphs.count(0xD6D0), 3u);
}

TEST_F(GlyphwrightTest, ATextFileThatIsNotUtf8IsRefusedAtItsFirstBrokenByte) {
  const struct {
    std::string content;
    int offset;  // counted in the file, a byte-order mark included
  } cases[] = {
      {"\xEF\xBB\xBF"
       "A\xC0\xAF",
       4},
      {"AB\r\n\xE4\xB8", 4},
      {"\xEF\xBB\xBF\xEF\xBB\xBF\xFF", 6},  // only the first mark is left out
      {"\xF4\x8F\xBF\xBF\xF4\x90\x80\x80", 4},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ / "chars.txt", std::ios::binary) << c.content;
    const Outcome run = Run({"--font", tiny_, "--text-file", "chars.txt", "--quiet"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("not valid UTF-8 (at byte " + std::to_string(c.offset) + ")"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"chars.txt"});
  }
}

// A size at which a font's cell outgrows the target's one-byte height: the engine refuses it, and
// the command says which cell the size gave.
TEST_F(GlyphwrightTest, ACellTallerThanTheTargetHoldsIsRefusedWithItsHeight) {
  const char* const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(dejaVu)) GTEST_SKIP() << dejaVu << " is not installed";
  std::string error;
  const auto surface = FreeTypeSurface::Open(SurfaceSetup{dejaVu, 0, -230, Hinting::kFont}, &error);
  ASSERT_TRUE(surface) << error;
  ASSERT_GT(surface->cellHeight(), 255);
  const Outcome run = Run({"--font", dejaVu, "--size", "230", "--text", "A", "--quiet"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("failed: 字符高度必须在1到255像素之间, 无法导出!"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("at --size 230 the font's cell is " +
                         std::to_string(surface->cellHeight()) + " pixels high"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(FilesInDir().empty());
  // The same font at a size whose cell fits exports.
  EXPECT_EQ(Run({"--font", dejaVu, "--size", "200", "--text", "A", "--quiet"}).status, 0);
}

TEST_F(GlyphwrightTest, ATextFileMayHaveAByteOrderMarkAndWindowsLineEnds) {
  std::ofstream(dir_ / "chars.txt", std::ios::binary) << "\xEF\xBB\xBF"
                                                         "A\r\n啊\r\n";
  const Outcome run = Run({"--font", tiny_, "--text-file", "chars.txt", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::map<unsigned, ccheck::WalkedGlyph> glyphs;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk((dir_ / "Tiny_16.c").string(), "Tiny_16", &glyphs, &error))
      << error;
  EXPECT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs.count(0x41) + glyphs.count(0xB0A1), 2u);
}

TEST_F(GlyphwrightTest, TheOutputFolderAndTheNameShapeThePath) {
  fs::create_directory(dir_ / "out");
  const Outcome run =
      Run({"--font", tiny_, "--ascii", "--name", "My Font-1", "--output-dir", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "out" / "My_Font_1_16.c"));
  EXPECT_NE(run.out.find((fs::canonical(dir_ / "out") / "My_Font_1_16.c").string()),
            std::string::npos)
      << run.out;
}

// Every file an export asks for is written, or none is: a destination that can't be written
// refuses the export before the first file is replaced, older files and folders stay as they were,
// and an output folder made for it goes again.
TEST_F(GlyphwrightTest, AnExportWritesAllItsFilesOrNone) {
  fs::create_directory(dir_ / "kept");
  test::WriteFile(dir_ / "kept" / "Tiny_8.c", "old file\n");
  const struct {
    std::vector<std::string> more;
    const char* message;
  } refusals[] = {
      {{"--bdf", "missing/t.bdf"}, "cannot write the BDF font 'missing/t.bdf'"},
      {{"--preview", "missing/t.png"}, "cannot write the picture 'missing/t.png'"},
      {{"--depfile", "kept"}, "cannot write the dependency file 'kept'"},
      {{"--report", "missing/r.txt", "--text", "啊"}, "cannot write the report 'missing/r.txt'"},
      // Drawn after the glyphs: a picture too large for the preview.
      {{"--preview", "t.png", "--preview-scale", "16", "--preview-text", std::string(5000, 'A')},
       "is beyond what the preview draws"},
  };
  for (const auto& c : refusals) {
    for (const char* folder : {"kept", "made/below"}) {
      std::vector<std::string> arguments = {"--font", tiny_, "--size",       "8",
                                            "--text", "A",   "--output-dir", folder};
      arguments.insert(arguments.end(), c.more.begin(), c.more.end());
      const Outcome run = Run(arguments);
      EXPECT_EQ(run.status, 1) << c.message << "\n" << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"kept"})) << c.message << " " << folder;
      EXPECT_EQ(test::ReadFile(dir_ / "kept" / "Tiny_8.c"), "old file\n") << c.message;
      EXPECT_EQ(test::ScratchEntries(dir_ / "kept"), std::vector<std::string>{"Tiny_8.c"});
    }
  }
  // The output folder is made when it isn't there, as mkdir -p makes it.
  const Outcome made = Run({"--font", tiny_, "--size", "8", "--text", "A", "--output-dir",
                            "made/below", "--bdf", "made/t.bdf", "--quiet"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(test::ScratchEntries(dir_ / "made"), (std::vector<std::string>{"below", "t.bdf"}));
  EXPECT_EQ(test::ScratchEntries(dir_ / "made" / "below"), std::vector<std::string>{"Tiny_8.c"});
}

// Regenerating a file leaves it untouched, time stamp included, only when it holds the same bytes:
// a file of the same size with other bytes (one pixel edited by hand) is replaced.
TEST_F(GlyphwrightTest, OnlyAFileWithTheSameBytesIsLeftUntouched) {
  const std::vector<std::string> arguments = {"--font", tiny_, "--size", "8",
                                              "--text", "A啊", "--quiet"};
  ASSERT_EQ(Run(arguments).status, 0);
  const fs::path path = dir_ / "Tiny_8.c";
  const std::string exported = ReadAll(path);
  std::string edited = exported;
  const std::size_t pixel = edited.find("__X_____,");
  ASSERT_NE(pixel, std::string::npos);
  edited[pixel] = 'X';
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const std::string& before : {exported, edited}) {
    std::ofstream(path, std::ios::binary) << before;
    fs::last_write_time(path, old);
    ASSERT_EQ(Run(arguments).status, 0);
    EXPECT_EQ(ReadAll(path), exported);
    EXPECT_EQ(fs::last_write_time(path) == old, before == exported);
  }
}

// Text files: anything up to 16 MiB is read (a NUL in it is listed, not an end), a larger or
// endless one and a folder are refused with a message.
TEST_F(GlyphwrightTest, TextFilesAreReadWholeUpToASaneSize) {
  constexpr std::size_t kLimit = std::size_t{16} << 20;
  const struct {
    const char* what;
    std::string content;  // "" with a size: that many bytes of 'A'
    std::size_t size;
    int status;
    const char* inErr;
  } cases[] = {
      {"a NUL inside", std::string("A\0\xE5\x95\x8A", 5), 0, 0, "U+0000"},
      {"exactly the limit", "", kLimit, 0, ""},
      {"one byte more", "", kLimit + 1, 1, "chars.txt' is larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    for (const std::string& name : FilesInDir()) fs::remove(dir_ / name);
    {
      std::ofstream file(dir_ / "chars.txt", std::ios::binary);
      file << c.content;
      if (c.content.empty()) file << std::string(c.size, 'A');
    }
    const Outcome run = Run({"--font", tiny_, "--text-file", "chars.txt", "--quiet"});
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.inErr), std::string::npos) << c.what << "\n" << run.err;
    if (c.status != 0) {
      EXPECT_EQ(FilesInDir(), std::vector<std::string>{"chars.txt"}) << c.what;
      continue;
    }
    std::map<unsigned, ccheck::WalkedGlyph> glyphs;
    std::string error;
    ASSERT_TRUE(ccheck::CompileAndWalk((dir_ / "Tiny_16.c").string(), "Tiny_16", &glyphs, &error))
        << c.what << ": " << error;
    EXPECT_EQ(glyphs.count(0x41), 1u) << c.what;
    EXPECT_EQ(glyphs.count(0xB0A1), c.size == 0 ? 1u : 0u) << c.what;  // the character after NUL
  }
  const Outcome folder = Run({"--font", tiny_, "--text-file", dir_.string(), "--quiet"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("cannot read the text file '" + dir_.string() + "': Is a directory"),
            std::string::npos)
      << folder.err;
}

// An export stopped by SIGINT, SIGTERM or SIGHUP while it writes ends by that signal, as a shell
// expects, and leaves only the previous file; one started with SIGHUP ignored (under nohup)
// keeps it ignored and finishes.
TEST_F(GlyphwrightTest, AStoppedExportEndsByItsSignalAndAnIgnoredOneFinishes) {
  const char* const zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  if (!fs::exists(zenHei)) GTEST_SKIP() << zenHei << " is not installed";
  const struct {
    int signalNumber;
    bool ignored;
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
  const std::string written = "Stop_48.c";
  for (const auto& c : cases) {
    for (const std::string& name : FilesInDir()) fs::remove(dir_ / name);
    std::ofstream(dir_ / written) << "/* before */\n";
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      if (null < 0 || chdir(dir_.c_str()) != 0) _exit(120);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      signal(c.signalNumber, c.ignored ? SIG_IGN : SIG_DFL);
      alarm(120);
      execl(GW_GLYPHWRIGHT, GW_GLYPHWRIGHT, "--font", zenHei, "--size", "48", "--name", "Stop",
            "--quiet", static_cast<char*>(nullptr));
      _exit(121);
    }
    ASSERT_GT(child, 0);
    bool writing = false;
    for (int wait = 0; wait < 20000 && !writing; ++wait) {
      for (const std::string& name : FilesInDir()) writing = writing || name != written;
      if (!writing) usleep(1000);
    }
    kill(child, c.signalNumber);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(writing) << "the export never started writing";
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      EXPECT_NE(ReadAll(dir_ / written), "/* before */\n");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber)
          << "signal " << c.signalNumber << ", status " << status;
      EXPECT_EQ(ReadAll(dir_ / written), "/* before */\n") << "signal " << c.signalNumber;
    }
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{written}) << "signal " << c.signalNumber;
  }
}

TEST_F(GlyphwrightTest, AFontFileWithoutAFamilyNameIsNamedAfterTheFile) {
  std::string bdf = ReadAll(tiny_);
  const std::size_t family = bdf.find("FAMILY_NAME");
  ASSERT_NE(family, std::string::npos);
  bdf.erase(family, bdf.find('\n', family) + 1 - family);
  std::ofstream(dir_ / "no-family.bdf", std::ios::binary) << bdf;
  const Outcome run = Run({"--font", "no-family.bdf", "--text", "A", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "no_family_16.c")) << testing::PrintToString(FilesInDir());
}

// The broken BDF font of the surface tests (a default glyph without pixels, a box of "4#0") is
// refused at its first fault by the command's own BDF reader, writing nothing.
TEST_F(GlyphwrightTest, ABrokenBitmapFontIsRefusedAtItsFirstFault) {
  const std::string font = std::string(GW_TEST_DATA_DIR) + "/broken_bitmap.bdf";
  const Outcome run = Run({"--font", font, "--size", "16", "--name", "Broken", "--quiet"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("broken_bitmap.bdf:13: BBX's width '4#0' is not a number"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(FilesInDir().empty());
}

}  // namespace
}  // namespace gw::cli

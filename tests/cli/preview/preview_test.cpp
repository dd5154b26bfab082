// The text preview draws the user's lines through the written file as the target's driver reads
// it, and the PNG writer's files read back with libpng pixel for pixel.
#include "preview.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ccheck.h"
#include "command_runner.h"
#include "generated_font.h"
#include "gray_png.h"
#include "png_writer.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::cli {
namespace {

namespace fs = std::filesystem;

using test::Difference;
using test::Gray;
using test::ReadGray;

// What one character draws: rows of 'X' (ink), 'M' (the missing mark) and '_', and the advance.
struct Cell {
  std::vector<std::string> rows;
  int advance;
};

Cell TinyCell(unsigned code) {
  const test::TinyGlyph& glyph = test::TinyGlyphs().at(code);
  return {glyph.rows, glyph.width};
}

// The marked box of an 8-pixel cell: 4 wide, outlined, crossed corner to corner, one column gap.
const Cell kBox = {{"MMMM", "M__M", "M__M", "MM_M", "MM_M", "M_MM", "M_MM", "MMMM"}, 5};

// The picture the preview must draw, laid out from known cells (never from the file under test):
// a 4-pixel margin, lines yDist apart, each font pixel xMag x yMag target pixels (as the
// descriptor magnifies), each target pixel scale x scale.
Gray Expected(const std::vector<std::vector<Cell>>& lines, int yDist, int scale, int xMag = 1,
              int yMag = 1) {
  constexpr int kMargin = 4, kCellHeight = 8;
  int right = kMargin;
  for (const auto& line : lines) {
    int pen = kMargin;
    for (const Cell& cell : line) {
      right = std::max(right, pen + static_cast<int>(cell.rows[0].size()) * xMag);
      pen += cell.advance * xMag;
    }
    right = std::max(right, pen);
  }
  const int lineCount = static_cast<int>(lines.size());
  const int height =
      2 * kMargin + (lineCount ? (lineCount - 1) * yDist * yMag + kCellHeight * yMag : 0);
  Gray picture{(right + kMargin) * scale, height * scale, {}};
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 255);
  const auto paint = [&](int left, int top, int width, int high, std::uint8_t shade) {
    for (int y = top * scale; y < (top + high) * scale; ++y) {
      for (int x = left * scale; x < (left + width) * scale; ++x)
        picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = shade;
    }
  };
  for (int l = 0; l < lineCount; ++l) {
    int pen = kMargin;
    const int top = kMargin + l * yDist * yMag;
    for (const Cell& cell : lines[l]) {
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < static_cast<int>(cell.rows[y].size()); ++x) {
          const char c = cell.rows[y][x];
          if (c == 'X' || c == 'M')
            paint(pen + x * xMag, top + y * yMag, xMag, yMag, c == 'X' ? 0 : 128);
        }
      }
      pen += cell.advance * xMag;
    }
  }
  return picture;
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { tiny_ = test::WriteTinyBdf(); }
  void TearDown() override { fs::remove(tiny_); }

  // Exports the tiny font at 8 px (cell 8) with the text and returns the written file.
  fs::path Export(const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"--font", tiny_, "--size", "8", "--quiet"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const test::CommandOutcome run = test::RunGlyphwright(dir_.path(), arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return dir_.path() / "Tiny_8.c";
  }

  // The preview of the file drawn directly, or an empty picture with the failure recorded.
  Gray Draw(const fs::path& cFile, const std::vector<std::string>& lines, int scale) {
    const fs::path png = dir_.path() / "direct.png";
    std::vector<std::string> missing;
    std::string error;
    Gray picture;
    EXPECT_TRUE(
        WriteTextPreview(cFile.string(), "Tiny_8", lines, png.string(), scale, &missing, &error))
        << error;
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_TRUE(ReadGray(png, &picture, &error)) << error;
    return picture;
  }

  test::ScratchFolder dir_;
  std::string tiny_;
};

TEST_F(PreviewTest, TheCommandDrawsEachLineThroughTheFileAtEveryScale) {
  const Cell A = TinyCell(0x41), g = TinyCell(0x67), ah = TinyCell(0xB0A1);
  // The command's own BDF reader keeps the ink of '!' right of its advance.
  const Cell bang = {
      std::vector<std::string>(test::kTinyCellHeight, std::string(test::kTinyExclamReadWidth, 'X')),
      test::TinyGlyphs().at(0x21).width};
  // B is not exported, 😀 has no GBK code; both are boxes and named once, in order.
  const std::vector<std::vector<Cell>> lines = {{A, g, ah, bang}, {}, {g, kBox, kBox, A, ah, kBox}};
  const struct {
    std::vector<std::string> scale;
    int enlarged;
  } cases[] = {{{}, 2}, {{"--preview-scale", "1"}, 1}, {{"--preview-scale", "3"}, 3}};
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--font",         tiny_,    "--size",         "8",
                                          "--text",         "A啊g!",  "--preview",      "p.png",
                                          "--preview-text", "Ag啊!",  "--preview-text", "",
                                          "--preview-text", "gB😀A啊B"};
    arguments.insert(arguments.end(), c.scale.begin(), c.scale.end());
    const test::CommandOutcome run = test::RunGlyphwright(dir_.path(), arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: 2 character(s) of the preview text are not in the file and "
                           "show as marked boxes: \"B\" \"😀\"\n"),
              std::string::npos)
        << run.err;
    Gray picture;
    std::string error;
    ASSERT_TRUE(ReadGray(dir_.path() / "p.png", &picture, &error)) << error;
    EXPECT_EQ(Difference(Expected(lines, 8, c.enlarged), picture), "") << "scale " << c.enlarged;
  }
}

// A file whose rows, widths and line distance were edited by hand: the picture follows the file
// and the compiled driver agrees with what the preview reads.
TEST_F(PreviewTest, ThePictureFollowsTheFileNotTheFont) {
  const fs::path file = Export({"--text", "A啊"});
  std::string text = test::ReadFile(file);
  const auto edit = [&text](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  edit("/* A 0x4100*/\n__X_____,", "/* A 0x4100*/\nX___X___,");  // A's top row
  edit("{ 5, 5, 1, (void GUI_FLASH *)&acFontHZTiny_8_0041}",
       "{ 5, 9, 1, (void GUI_FLASH *)&acFontHZTiny_8_0041}");                       // A's XDist
  edit("PROP_SJIS, \n      8, \n      8, ", "PROP_SJIS, \n      8, \n      11, ");  // YDist
  test::WriteFile(file, text);

  Cell A = TinyCell(0x41);
  A.rows[0] = "X___X";
  A.advance = 9;
  const Cell ah = TinyCell(0xB0A1);
  EXPECT_EQ(Difference(Expected({{A, A, ah}, {ah, A}}, 11, 1), Draw(file, {"AA啊", "啊A"}, 1)), "");

  ccheck::WalkedFont walked;
  std::string error;
  ASSERT_TRUE(ccheck::CompileAndWalk(file.string(), "Tiny_8", &walked, &error)) << error;
  EXPECT_EQ(walked.yDist, 11u);
  EXPECT_EQ(walked.glyphs.at(0x41).distance, 9u);
  EXPECT_EQ(walked.glyphs.at(0x41).rows[0], "X___X___");

  // The descriptor's magnification widens every pixel and advance and heightens every line.
  edit("      1,  \n      1,  \n", "      2,  \n      3,  \n");
  test::WriteFile(file, text);
  EXPECT_EQ(Difference(Expected({{A, ah}, {A}}, 11, 2, 2, 3), Draw(file, {"A啊", "A"}, 2)), "");
  ASSERT_TRUE(ccheck::CompileAndWalk(file.string(), "Tiny_8", &walked, &error)) << error;
  EXPECT_EQ(walked.xMag, 2u);
  EXPECT_EQ(walked.yMag, 3u);
}

// The preview's reading of a file and the compiled driver's walk agree on every code.
TEST_F(PreviewTest, TheReaderFindsWhatTheCompiledDriverFinds) {
  const std::vector<std::vector<std::string>> exports = {
      {"--cell-height", "8", "--name", "Tiny"},  // all 7710 codes, cell 8 as at --size 8
      {"--size", "8", "--charset", "gbk", "--text", "A镕g啊丂"},
  };
  for (const auto& arguments : exports) {
    std::vector<std::string> full = {"--font", tiny_, "--quiet"};
    full.insert(full.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(test::RunGlyphwright(dir_.path(), full).status, 0);
    const fs::path file = dir_.path() / "Tiny_8.c";
    ccheck::WalkedFont walked;
    std::string error;
    ASSERT_TRUE(ccheck::CompileAndWalk(file.string(), "Tiny_8", &walked, &error)) << error;
    GeneratedFont font;
    ASSERT_TRUE(font.Read(file.string(), "Tiny_8", &error)) << error;
    EXPECT_EQ(font.ySize(), walked.ySize);
    EXPECT_EQ(font.yDist(), walked.yDist);
    int differences = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
      const DriverGlyph* glyph = font.Find(code);
      const auto it = walked.glyphs.find(code);
      if (!glyph || it == walked.glyphs.end()) {
        differences += (glyph != nullptr) != (it != walked.glyphs.end());
        continue;
      }
      std::vector<std::string> rows;
      for (unsigned y = 0; y < font.ySize() && glyph->bytesPerLine > 0; ++y) {
        std::string row;
        for (unsigned x = 0; x < glyph->bytesPerLine * 8; ++x) row += glyph->Ink(x, y) ? 'X' : '_';
        rows.push_back(row);
      }
      const ccheck::WalkedGlyph& expected = it->second;
      differences += glyph->xSize != expected.width || glyph->xDist != expected.distance ||
                     glyph->bytesPerLine != expected.bytesPerLine || rows != expected.rows;
    }
    EXPECT_EQ(differences, 0) << arguments[0];
    fs::remove(file);
  }
}

// 镕 lies outside GB2312: a GBK export holds its two-byte code 0xE946, and the tiny font draws it
// as its own missing-glyph shape, which the file then carries like any other glyph.
TEST_F(PreviewTest, AGbkExportPreviewsItsCharactersOutsideGb2312) {
  const test::CommandOutcome run = test::RunGlyphwright(
      dir_.path(), {"--font", tiny_, "--size", "8", "--charset", "gbk", "--text", "A镕",
                    "--preview", "p.png", "--preview-text", "镕A", "--preview-scale", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("marked boxes"), std::string::npos) << run.err;
  EXPECT_NE(test::ReadFile(dir_.path() / "Tiny_8.c").find("acFontHZTiny_8_e946"),
            std::string::npos);
  const test::TinyGlyph& box = test::TinyMissingGlyph();
  Gray picture;
  std::string error;
  ASSERT_TRUE(ReadGray(dir_.path() / "p.png", &picture, &error)) << error;
  EXPECT_EQ(Difference(Expected({{Cell{box.rows, box.width}, TinyCell(0x41)}}, 8, 1), picture), "");
}

// The sheet of every exported glyph: sixteen boxes to a line, each 3 pixels in from its box's
// corner, a code label 5 pixels high, 2 pixels of paper, then every stored pixel of the glyph as
// the file holds it (ink black, the rest of its rows light grey), scale x scale.
TEST_F(PreviewTest, TheSheetShowsEveryStoredPixelOfEachGlyphUnderItsLabel) {
  // Sixteen codes and more, so that the sheet has a second line; the tiny font draws 4 of them.
  const std::string text = "A啊g!一二三四五六七八九十百千万";
  for (const int scale : {1, 2, 3}) {
    const test::CommandOutcome run = test::RunGlyphwright(
        dir_.path(), {"--font", tiny_, "--size", "8", "--text", text, "--preview", "sheet.png",
                      "--preview-scale", std::to_string(scale), "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    Gray sheet;
    std::string error;
    ASSERT_TRUE(ReadGray(dir_.path() / "sheet.png", &sheet, &error)) << error;
    GeneratedFont font;
    ASSERT_TRUE(font.Read((dir_.path() / "Tiny_8.c").string(), "Tiny_8", &error)) << error;
    // The file holds its glyphs in ascending code order, as the sheet shows them.
    std::vector<const DriverGlyph*> glyphs;
    for (unsigned code = 0; code <= 0xFFFF; ++code)
      if (const DriverGlyph* glyph = font.Find(code)) glyphs.push_back(glyph);
    ASSERT_GT(glyphs.size(), 16u);
    const int boxWidth = sheet.width / kSheetColumns;
    const int boxHeight =
        sheet.height / static_cast<int>((glyphs.size() + kSheetColumns - 1) / kSheetColumns);
    int differences = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const DriverGlyph& glyph = *glyphs[i];
      const int left = static_cast<int>(i % kSheetColumns) * boxWidth + kSheetPadding;
      const int top = static_cast<int>(i / kSheetColumns) * boxHeight + kSheetPadding +
                      kSheetLabelHeight + kSheetLabelGap;
      // One pixel of paper beyond each side of the stored rows, which the glyph must not cover.
      for (int y = 0; y < static_cast<int>(font.ySize()) * scale; ++y) {
        for (int x = -1; x <= static_cast<int>(glyph.bytesPerLine) * 8 * scale; ++x) {
          const bool stored = x >= 0 && x < static_cast<int>(glyph.bytesPerLine) * 8 * scale;
          const std::uint8_t expected = !stored                           ? kPreviewPaper
                                        : glyph.Ink(x / scale, y / scale) ? kPreviewInk
                                                                          : kSheetCell;
          const std::uint8_t drawn =
              sheet.pixels[static_cast<std::size_t>(top + y) * sheet.width + left + x];
          if (drawn != expected && ++differences <= 3)
            ADD_FAILURE() << "scale " << scale << ", glyph " << i << ": pixel (" << x << ", " << y
                          << ") of its rows is " << int(drawn) << ", expected " << int(expected);
        }
      }
    }
    EXPECT_EQ(differences, 0) << "scale " << scale;
  }
}

TEST_F(PreviewTest, ABrokenFileIsAnErrorNotACrash) {
  const fs::path file = Export({"--text", "A啊g"});
  const std::string good = test::ReadFile(file);
  const struct {
    const char* from;  // the first occurrence is replaced
    const char* to;
    const char* message;
  } cases[] = {
      {"(void *)0", "(void *)&GUI_FontHZTiny_8_Prop0041", "the range chain loops back to"},
      {"(void *)0", "(void *)&GUI_FontHZTiny_8_Propffff",
       "links to GUI_FontHZTiny_8_Propffff, which is not a range record"},
      {"&GUI_FontHZTiny_8_CharInfo[0]", "&GUI_FontHZTiny_8_CharInfo[7]",
       "needs entries 7..7 of GUI_FontHZTiny_8_CharInfo, which has 3"},
      {"{ 11, 11, 2,", "{ 11, 11, 3,", "reads 23 bytes of acFontHZTiny_8_b0a1, which holds 16"},
      {"      0xb0a1,\n      0xb0a1,", "      0xb0a1,\n      0xb0a0,", "runs backwards"},
      {"X_X", "X@X", "holds '_X@X____,', where each value must be eight X or _"},
      {"GUI_FontHZ_Tiny_8 = {", "GUI_FontHZ_Other = {", "it has no descriptor GUI_FontHZ_Tiny_8"},
      {"GUI_FONTTYPE_PROP_SJIS", "GUI_FONTTYPE_PROP", "must be of type GUI_FONTTYPE_PROP_SJIS"},
      {"&GUI_FontHZTiny_8_Prop0041\n};", "&GUI_FontHZTiny_8_Prop0041\n};\n/* unended",
       "a comment that does not end"},
      {"extern", "\xB0\xA1 extern", "Tiny_8.c:17: byte 0xb0 outside a comment"},
  };
  std::vector<std::string> missing;
  std::string error;
  const std::string png = (dir_.path() / "p.png").string();
  for (const auto& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    test::WriteFile(file, text.replace(at, std::strlen(c.from), c.to));
    error.clear();
    EXPECT_FALSE(WriteTextPreview(file.string(), "Tiny_8", {"A"}, png, 1, &missing, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << c.to << "\n" << error;
    EXPECT_FALSE(fs::exists(png)) << c.to;
    fs::remove(png);
  }
  // Cut anywhere before the descriptor ends, the file is refused with a reason.
  const std::size_t end = good.rfind("};") + 2;
  for (std::size_t cut = 0; cut < end; ++cut) {
    test::WriteFile(file, good.substr(0, cut));
    error.clear();
    ASSERT_FALSE(WriteTextPreview(file.string(), "Tiny_8", {"A啊g"}, png, 1, &missing, &error))
        << "cut at " << cut;
    ASSERT_FALSE(error.empty()) << "cut at " << cut;
  }
  EXPECT_FALSE(WriteTextPreview((dir_.path() / "none.c").string(), "Tiny_8", {"A"}, png, 1,
                                &missing, &error));
  EXPECT_NE(error.find("cannot read '"), std::string::npos) << error;
}

TEST_F(PreviewTest, APictureBeyondTheBoundsOrABadLineIsRefused) {
  const fs::path file = Export({"--text", "A"});
  const std::string png = (dir_.path() / "p.png").string();
  const struct {
    std::vector<std::string> lines;
    int scale;
    const char* message;
  } cases[] = {
      {{std::string(1000000, 'A')}, 1, "beyond what the preview draws (1 to 65535 pixels a side"},
      {{std::string(900, 'A')}, 16, "beyond what the preview draws (1 to 65535 pixels a side"},
      {std::vector<std::string>(8191, "A"), 1, "a picture of 13 x 65536 pixels is beyond"},
      {std::vector<std::string>(64, std::string(100, 'A')), 16,
       "a picture of 8128 x 8320 pixels is beyond what the preview draws (1 to 65535 pixels a "
       "side, 64 M pixels in all)"},
      {{"A", "bad \xFF"}, 1, "preview line 2 is not valid UTF-8 (at byte 4)"},
      {{"A"}, 17, "the preview scale must be 1 to 16"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> missing;
    std::string error;
    EXPECT_FALSE(
        WriteTextPreview(file.string(), "Tiny_8", c.lines, png, c.scale, &missing, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(png));
  }
  std::vector<std::string> missing;
  std::string error;
  EXPECT_TRUE(WriteTextPreview(file.string(), "Tiny_8", std::vector<std::string>(8190, "A"), png, 1,
                               &missing, &error))
      << error;
  // Glyphs that advance nothing, magnified 255 times, pile up within the picture's bounds.
  std::string text = test::ReadFile(file);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"{ 5, 5, 1,", "{ 5, 0, 1,"},
                                 {"      1,  \n      1,  \n", "      255,  \n      255,  \n"}}) {
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
  }
  test::WriteFile(file, text);
  EXPECT_FALSE(
      WriteTextPreview(file.string(), "Tiny_8", {std::string(200, 'A')}, png, 1, &missing, &error));
  EXPECT_NE(error.find("draws glyphs over one another more than 256 M pixels"), std::string::npos)
      << error;
}

TEST(PngWriterTest, PicturesReadBackPixelForPixel) {
  test::ScratchFolder dir;
  const struct { int width, height; } sizes[] = {{1, 1}, {7, 3}, {5000, 2}, {3, 1000}, {640, 480}};
  for (const auto& size : sizes) {
    Gray written{size.width, size.height, {}};
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x)
        written.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 13 + x * y) & 0xFF));
    }
    const fs::path path = dir.path() / "预览 picture.png";
    std::string error;
    ASSERT_TRUE(WriteGrayPng(reinterpret_cast<const char*>(path.u8string().c_str()), size.width,
                             size.height, written.pixels, &error))
        << error;
    Gray read;
    ASSERT_TRUE(ReadGray(path, &read, &error)) << error;
    EXPECT_EQ(Difference(written, read), "") << size.width << "x" << size.height;
  }
}

TEST(PngWriterTest, ABadSizeOrAnUnwritablePathIsRefused) {
  test::ScratchFolder dir;
  const std::string inFolder = (dir.path() / "p.png").string();
  const struct {
    std::string path;
    int width, height;
    std::size_t pixels;
    const char* message;
  } cases[] = {
      {(dir.path() / "missing" / "p.png").string(), 2, 2, 4, "cannot write the picture '"},
      {dir.path().string(), 2, 2, 4, "cannot write the picture '"},
      {inFolder, 2, 2, 3, "a picture of 2 x 2 pixels was given 3"},
      {inFolder, 0, 5, 0, "a picture of 0 x 5 pixels is beyond"},
      {inFolder, 65536, 1, 65536, "a picture of 65536 x 1 pixels is beyond"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(
        WriteGrayPng(c.path, c.width, c.height, std::vector<std::uint8_t>(c.pixels, 9), &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{}) << c.path;
  }
}

}  // namespace
}  // namespace gw::cli

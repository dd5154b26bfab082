// Reads the X/_ rows back out of the generated file and lays them out on a labelled PNG sheet.
#include "preview.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace gw::cli {

namespace {

constexpr int kColumns = 16;
constexpr int kPadding = 3;
constexpr int kLabelHeight = 5;
constexpr std::uint8_t kPaper = 255;
constexpr std::uint8_t kCell = 225;  // the glyph's stored extent
constexpr std::uint8_t kInk = 0;
constexpr std::uint8_t kLabel = 90;

// Hex digits three pixels wide and five high, one row per entry, bit 2 leftmost.
constexpr std::uint8_t kDigits[16][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6},
    {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
};

// A grey image kept row after row, one byte a pixel, which is the layout png_write_row takes
// below. Set drops points outside the sheet, so drawing code needs no clipping of its own.
struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  void Set(int x, int y, std::uint8_t value) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      pixels[static_cast<std::size_t>(y) * width + x] = value;
  }
};

// Takes the code's four hex digits from the top nibble down, at shifts 12, 8, 4 and 0, so 0x00A1
// is drawn as 0, 0, A, 1. Digits stand four pixels apart: three of shape and one of gap.
void DrawLabel(Sheet& sheet, int x, int y, unsigned code) {
  for (int digit = 0; digit < 4; ++digit) {
    const int value = (code >> (12 - 4 * digit)) & 0xF;
    for (int row = 0; row < kLabelHeight; ++row) {
      for (int column = 0; column < 3; ++column) {
        if (kDigits[value][row] & (4 >> column)) sheet.Set(x + digit * 4 + column, y + row, kLabel);
      }
    }
  }
}

// The length check matters because substr near the end of a line can give fewer than four
// characters. Passing here also means that stoul below can't throw.
bool IsHex(const std::string& text) {
  return text.size() == 4 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

// Works in two states: outside a record it looks for an array's opening line, inside one it takes
// each line as a pixel row until "};". A readable file without matching arrays gives true and an
// empty list.
bool ReadGlyphRecords(const std::string& path, const std::string& fontName,
                      std::vector<FileGlyph>* glyphs, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return *error = "cannot read " + path, false;
  // The closing underscore ends the font's name, so a font named A doesn't pick up the arrays of
  // one named AB.
  const std::string header = "GUI_FLASH  const unsigned char acFontHZ" + fontName + "_";
  glyphs->clear();
  FileGlyph* open = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (open) {
      if (line == "};") {
        open = nullptr;
        continue;
      }
      line.erase(std::remove(line.begin(), line.end(), ','), line.end());
      open->rows.push_back(line);
    } else if (line.compare(0, header.size(), header) == 0 &&
               IsHex(line.substr(header.size(), 4))) {
      glyphs->push_back(FileGlyph{
          static_cast<unsigned>(std::stoul(line.substr(header.size(), 4), nullptr, 16)), {}});
      // Points into the vector, which is sound because nothing is pushed until "};" has set it
      // back to null; a push may move the elements.
      open = &glyphs->back();
    }
  }
  return true;
}

bool WritePreview(const std::vector<FileGlyph>& glyphs, const std::string& pngPath,
                  std::string* error) {
  std::size_t maxWidth = 0, maxRows = 0;
  for (const FileGlyph& glyph : glyphs) {
    maxRows = std::max(maxRows, glyph.rows.size());
    for (const std::string& row : glyph.rows) maxWidth = std::max(maxWidth, row.size());
  }
  // Small fonts are drawn twice as large so that single pixels stay visible.
  const int scale = maxRows <= 24 ? 2 : 1;
  // 15 is the width of a label, four digits at a step of 4 less the last gap, so narrow glyphs
  // don't make labels overlap. A 16 by 16 font at scale 2 gets boxes of 32 + 6 = 38 by 5 + 2 + 32
  // + 6 = 45 pixels.
  const int boxWidth = std::max(static_cast<int>(maxWidth) * scale, 15) + 2 * kPadding;
  const int boxHeight = kLabelHeight + 2 + static_cast<int>(maxRows) * scale + 2 * kPadding;
  // Rounds up, so 17 glyphs take (17 + 15) / 16 = 2 lines. At least one line is kept for an empty
  // list, since a PNG can't have a height of 0.
  const int lines = std::max<int>(1, (static_cast<int>(glyphs.size()) + kColumns - 1) / kColumns);
  Sheet sheet;
  sheet.width = boxWidth * kColumns;
  sheet.height = boxHeight * lines;
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height, kPaper);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const int left = static_cast<int>(i % kColumns) * boxWidth + kPadding;
    const int top = static_cast<int>(i / kColumns) * boxHeight + kPadding;
    DrawLabel(sheet, left, top, glyphs[i].code);
    const int glyphTop = top + kLabelHeight + 2;
    for (std::size_t y = 0; y < glyphs[i].rows.size(); ++y) {
      const std::string& row = glyphs[i].rows[y];
      for (std::size_t x = 0; x < row.size(); ++x) {
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            sheet.Set(left + static_cast<int>(x) * scale + dx,
                      glyphTop + static_cast<int>(y) * scale + dy, row[x] == 'X' ? kInk : kCell);
          }
        }
      }
    }
  }

  std::FILE* file = std::fopen(pngPath.c_str(), "wb");
  if (!file) return *error = "cannot write the preview " + pngPath, false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in any png_ call below ends
  // in this branch too. The destroy call accepts null pointers, which covers a failed creation.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return *error = "cannot write the preview " + pngPath, false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, sheet.width, sheet.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < sheet.height; ++y) {
    png_write_row(png, sheet.pixels.data() + static_cast<std::size_t>(y) * sheet.width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here first.
  return std::fclose(file) == 0 ? true : (*error = "cannot write the preview " + pngPath, false);
}

}  // namespace gw::cli

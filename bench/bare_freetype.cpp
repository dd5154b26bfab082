// The floor for an export: FreeType renders the same codes monochrome and the X/_ rows of every
// cell go out in one buffered write. No C framing, tables or checks; nothing can be faster.
//   bare_freetype FONT[:INDEX] PX OUT [gb2312|gbk] [font|auto|none|light]
//       renders the 7710 codes (or GBK's 21,887) into OUT, hinted as glyphwright's --hinting of
//       the same name loads them (default font)
//   bare_freetype --codepoints               prints their Unicode code points, one per line
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

unsigned CodePoint(iconv_t cd, const std::string& gbk) {
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  unsigned char out[4] = {};
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = 4;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outLeft) return 0;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<unsigned>(out[3]) << 24;
}

// The codes of a full export: 0x20..0x7F, then GB2312 rows 0xA1..0xF7 without 0xAA..0xAF, or
// every two-byte code iconv's GBK converts.
std::vector<std::string> ExportCodes(iconv_t cd, bool gbk) {
  std::vector<std::string> codes;
  for (int c = 0x20; c <= 0x7F; ++c) codes.emplace_back(1, static_cast<char>(c));
  for (int lead = gbk ? 0x81 : 0xA1; lead <= (gbk ? 0xFE : 0xF7); ++lead) {
    if (!gbk && lead >= 0xAA && lead <= 0xAF) continue;
    for (int trail = gbk ? 0x40 : 0xA1; trail <= 0xFE; ++trail) {
      const std::string code = {static_cast<char>(lead), static_cast<char>(trail)};
      if (!gbk || CodePoint(cd, code)) codes.push_back(code);
    }
  }
  return codes;
}

// The load flags of each --hinting mode, as glyphwright's FreeType surface sets them.
bool LoadFlagsOf(const std::string& mode, FT_Int32* flags) {
  if (mode == "font")
    *flags = FT_LOAD_TARGET_MONO;
  else if (mode == "auto")
    *flags = FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT;
  else if (mode == "none")
    *flags = FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO;
  else if (mode == "light")
    *flags = FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT;
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  const bool gbk = argc >= 5 && std::string(argv[4]) == "gbk";
  FT_Int32 flags = FT_LOAD_TARGET_MONO;
  const std::vector<std::string> codes = ExportCodes(cd, gbk);
  if (argc == 2 && std::string(argv[1]) == "--codepoints") {
    for (const std::string& code : codes) {
      if (unsigned cp = CodePoint(cd, code)) std::printf("%u\n", cp);
    }
    return 0;
  }
  if (argc < 4 || argc > 6 || (argc == 6 && !LoadFlagsOf(argv[5], &flags))) {
    std::fprintf(stderr,
                 "usage: bare_freetype FONT[:INDEX] PX OUT [gb2312|gbk] [font|auto|none|light]"
                 " | --codepoints\n");
    return 2;
  }
  std::string file = argv[1];
  int index = 0;
  if (auto colon = file.rfind(':'); colon != std::string::npos) {
    index = std::atoi(file.c_str() + colon + 1);
    file.resize(colon);
  }
  const int px = std::atoi(argv[2]);
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, file.c_str(), index, &face) ||
      FT_Set_Pixel_Sizes(face, 0, px)) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const int ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
  const int height = ascent - static_cast<int>((face->size->metrics.descender - 32) >> 6);
  std::string text;
  std::vector<unsigned char> cell;
  for (const std::string& code : codes) {
    FT_Load_Char(face, CodePoint(cd, code), flags);
    const FT_GlyphSlot slot = face->glyph;
    FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
    const int width = static_cast<int>((slot->advance.x + 32) >> 6);
    const int stored = (width + 7) / 8 * 8;
    cell.assign(static_cast<size_t>(stored) * height, 0);
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      const int y = ascent - slot->bitmap_top + static_cast<int>(r);
      if (y < 0 || y >= height) continue;
      for (unsigned c = 0; c < bitmap.width; ++c) {
        const int x = slot->bitmap_left + static_cast<int>(c);
        if (x >= 0 && x < width && (bitmap.buffer[r * bitmap.pitch + c / 8] & (0x80 >> (c % 8))))
          cell[static_cast<size_t>(y) * stored + x] = 1;
      }
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < stored; ++x) {
        if (x && x % 8 == 0) text += ',';
        text += cell[static_cast<size_t>(y) * stored + x] ? 'X' : '_';
      }
      text += ",\n";
    }
  }
  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out)) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

// Writes STARTFONT ... ENDFONT: the header and properties, then one STARTCHAR record per glyph.
#include "bdf_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "code_space.h"
#include "text_format.h"

namespace gw::cli {

namespace {

std::string Format(const char* format, long a, long b = 0, long c = 0, long d = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// The pixel size is the cell's height (ascent + descent), as bitmap font tools expect of a
// font whose glyphs fill whole cells; the average width in tenths of a pixel is the name's
// AVERAGE_WIDTH field.
std::string Header(const GeneratedFont& font, const BdfSetup& setup, int widest, long widthSum,
                   int glyphs, long defaultChar) {
  const std::string family = FamilyOfFontName(font.fontName());
  const int cell = static_cast<int>(font.ySize());
  const int descent = cell - setup.ascent;
  const long averageWidth = glyphs ? (widthSum * 10 + glyphs / 2) / glyphs : 0L;
  std::string text = "STARTFONT 2.1\n";
  text += "COMMENT " + font.fontName() + ", exported by Glyphwright\n";
  text += "FONT -Glyphwright-" + family + "-Medium-R-Normal--" +
          Format("%ld-%ld-72-72-P-%ld-ISO10646-1\n", cell, cell * 10L, averageWidth);
  text += Format("SIZE %ld 72 72\n", cell);
  text += Format("FONTBOUNDINGBOX %ld %ld 0 %ld\n", widest, cell, -descent);
  text += "STARTPROPERTIES 17\n";
  text += "FOUNDRY \"Glyphwright\"\n";
  text += "FAMILY_NAME \"" + family + "\"\n";
  text += "WEIGHT_NAME \"Medium\"\nSLANT \"R\"\nSETWIDTH_NAME \"Normal\"\nADD_STYLE_NAME \"\"\n";
  text += Format("PIXEL_SIZE %ld\n", cell);
  text += Format("POINT_SIZE %ld\n", cell * 10L);
  text += "RESOLUTION_X 72\nRESOLUTION_Y 72\n";
  text += "SPACING \"P\"\n";
  text += Format("AVERAGE_WIDTH %ld\n", averageWidth);
  text += "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n";
  text += Format("FONT_ASCENT %ld\n", setup.ascent);
  text += Format("FONT_DESCENT %ld\n", descent);
  text += Format("DEFAULT_CHAR %ld\n", defaultChar);
  text += "ENDPROPERTIES\n";
  text += Format("CHARS %ld\n", glyphs);
  return text;
}

std::string Glyph(const GeneratedFont& font, const BdfSetup& setup, unsigned code,
                  char32_t character) {
  const DriverGlyph& glyph = *font.Find(code);
  const int width = static_cast<int>(glyph.xSize);
  const int rows = width > 0 && glyph.bits ? static_cast<int>(font.ySize()) : 0;
  const int descent = static_cast<int>(font.ySize()) - setup.ascent;
  std::string text = character ? Format(character > 0xFFFF ? "STARTCHAR u%05lX\nENCODING %ld\n"
                                                           : "STARTCHAR uni%04lX\nENCODING %ld\n",
                                        static_cast<long>(character), static_cast<long>(character))
                               : Format("STARTCHAR gb%04lX\nENCODING -1 %ld\n", code, code);
  // The pen moves by the entry's XDist, which may differ from the width (a glyph finished by hand).
  const long advance = static_cast<long>(glyph.xDist);
  const long pixelSize = std::max(1, static_cast<int>(font.ySize()));
  text += Format("SWIDTH %ld 0\n", (advance * 1000L + pixelSize / 2) / pixelSize);
  text += Format("DWIDTH %ld 0\n", advance);
  text += rows ? Format("BBX %ld %ld 0 %ld\n", width, rows, -descent) : "BBX 0 0 0 0\n";
  text += "BITMAP\n";
  for (int y = 0; y < rows; ++y) {
    for (int byte = 0; byte < (width + 7) / 8; ++byte) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8 && byte * 8 + bit < width; ++bit) {
        if (glyph.Ink(static_cast<unsigned>(byte * 8 + bit), static_cast<unsigned>(y)))
          bits |= 0x80u >> bit;
      }
      text += Format("%02lX", bits);
    }
    text += '\n';
  }
  return text + "ENDCHAR\n";
}

// The character of a code of the file, in the export's charset; 0 for none.
char32_t CharacterOfCode(unsigned code) {
  const CodeSpace& space = CurrentCodeSpace();
  return space.CharacterOf(space.CodeOfValue(code));
}

// What a consumer shows for a character the font lacks: the space when the font has it, else its
// first encoded glyph.
long DefaultCharacter(const GeneratedFont& font, const std::vector<unsigned>& codes) {
  if (font.Find(0x20)) return 0x20;
  for (unsigned code : codes) {
    if (const char32_t c = CharacterOfCode(code)) return static_cast<long>(c);
  }
  return 0x20;
}

}  // namespace

std::string BdfText(const GeneratedFont& font, const BdfSetup& setup) {
  std::vector<unsigned> codes = font.Codes();
  std::sort(codes.begin(), codes.end());
  int widest = 0;
  long widthSum = 0;
  for (unsigned code : codes) {
    const int width = static_cast<int>(font.Find(code)->xSize);
    widest = std::max(widest, width);
    widthSum += width;
  }
  std::string text = Header(font, setup, widest, widthSum, static_cast<int>(codes.size()),
                            DefaultCharacter(font, codes));
  for (unsigned code : codes) text += Glyph(font, setup, code, CharacterOfCode(code));
  return text + "ENDFONT\n";
}

}  // namespace gw::cli

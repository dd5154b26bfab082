/* The target's way through a font: a byte below 0x80 is a code, a lead byte 0x81..0xFE makes a
 * two-byte code with the byte after it (GBK, Big5), or for UTF-8 strings a sequence of two or
 * three bytes makes its code point; the code's range is the first of the chain whose Last is not
 * below it; the entry's rows are drawn and the pen advances by XDist. */
#include "text_bitmap.h"

#include <stddef.h>

#include "frame_buffer.h"

#ifdef FIRMWARE_UTF8_STRINGS
/* The next code point of a UTF-8 string and its length; 0 when the bytes are no character of the
 * Basic Multilingual Plane, the codes a font holds. */
static size_t NextCode(const unsigned char *text, unsigned *code) {
  if (text[0] < 0x80) {
    *code = text[0];
    return 1;
  }
  if (text[0] >= 0xC2 && text[0] <= 0xDF && (text[1] & 0xC0) == 0x80) {
    *code = (text[0] & 0x1Fu) << 6 | (text[1] & 0x3Fu);
    return 2;
  }
  if (text[0] >= 0xE0 && text[0] <= 0xEF && (text[1] & 0xC0) == 0x80 && (text[2] & 0xC0) == 0x80) {
    *code = (text[0] & 0x0Fu) << 12 | (text[1] & 0x3Fu) << 6 | (text[2] & 0x3Fu);
    return *code >= 0x800 ? 3 : 0;
  }
  return 0;
}
#else
/* The next code of a GBK or Big5 string and its length in bytes; 0 when the bytes are no code. */
static size_t NextCode(const unsigned char *text, unsigned *code) {
  if (text[0] < 0x80) {
    *code = text[0];
    return 1;
  }
  if (text[0] >= 0x81 && text[0] <= 0xFE && text[1] >= 0x40 && text[1] <= 0xFE && text[1] != 0x7F) {
    *code = (unsigned)text[0] << 8 | text[1];
    return 2;
  }
  return 0;
}
#endif

/* The driver stops at the first range that does not lie below the code. */
static const GUI_CHARINFO *FindCharInfo(const GUI_FONT *font, unsigned code) {
  const GUI_FONT_PROP *prop;
  for (prop = font->pFirstProp; prop != 0; prop = prop->pNext) {
    if (code <= prop->Last) return code >= prop->First ? &prop->paCharInfo[code - prop->First] : 0;
  }
  return 0;
}

static int IsInk(const GUI_CHARINFO *info, unsigned x, unsigned y) {
  const U8 *row = info->pData + (size_t)y * info->BytesPerLine;
  return (row[x / 8] & (0x80 >> (x % 8))) != 0;
}

/* Walks the string once to measure it (draw == 0) and once more to draw it into the frame. */
static int Walk(const GUI_FONT *font, const unsigned char *text, int draw, unsigned *extent,
                FILE *err) {
  unsigned pen = 0, code, x, y;
  size_t used;
  int missing = 0;
  *extent = 0;
  for (; *text != 0; text += used) {
    const GUI_CHARINFO *info;
    if ((used = NextCode(text, &code)) == 0) return -1;
    if ((info = FindCharInfo(font, code)) == 0) {
      if (!draw) fprintf(err, "code 0x%04x is missing from the font\n", code);
      ++missing;
      continue;
    }
    for (y = 0; draw && y < font->YSize && info->BytesPerLine > 0; ++y) {
      for (x = 0; x < info->XSize; ++x) {
        if (IsInk(info, x, y)) SetFramePixel(pen + x, y);
      }
    }
    if (pen + info->XSize > *extent) *extent = pen + info->XSize;
    pen += info->XDist;
  }
  if (pen > *extent) *extent = pen;
  return missing;
}

int PrintTextBitmap(const GUI_FONT *font, const char *gbkText, FILE *out, FILE *err) {
  const unsigned char *text = (const unsigned char *)gbkText;
  unsigned width = 0;
  const int missing = Walk(font, text, 0, &width, err);
  if (missing < 0) return -1;
  if (width > FRAME_WIDTH || font->YSize > FRAME_HEIGHT) {
    fprintf(err, "the text is %u x %u pixels, larger than the %u x %u screen\n", width,
            (unsigned)font->YSize, FRAME_WIDTH, FRAME_HEIGHT);
    return -1;
  }
  ClearFrame();
  Walk(font, text, 1, &width, err);
  PrintFrame(width, font->YSize, out);
  return missing;
}

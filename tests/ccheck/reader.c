/* Walks a generated font the way the target's font driver finds a glyph: from the descriptor
 * through the range chain to each code's character entry and its bitmap rows. Prints what it
 * finds, one glyph after another, so the caller can compare it with what the font drew. */
#include <stdio.h>

#include "GUI.H"

#ifndef GW_FONT_DESCRIPTOR
#error "build with -DGW_FONT_DESCRIPTOR=<the descriptor's name>"
#endif

extern GUI_FLASH const GUI_FONT GW_FONT_DESCRIPTOR;

#ifndef GW_FONT_TYPE
#define GW_FONT_TYPE GUI_FONTTYPE_PROP_SJIS
#endif

#ifdef GW_DECODING
/* A string of the target's, and how its driver reads codes from it: 1 a lead byte 0x81..0xFE
 * takes the next byte (GBK, Big5, EUC-KR), 2 only 0x81..0x9F and 0xE0..0xFC do (Shift-JIS, whose
 * 0xA1..0xDF are half-width katakana), 3 UTF-8 to a code point. */
extern const unsigned char gw_text[];
extern const unsigned gw_text_length;

static unsigned NextCode(unsigned *at) {
  const unsigned char *p = gw_text + *at;
  const unsigned left = gw_text_length - *at;
  unsigned length = 1, code = p[0];
  if (GW_DECODING == 3 && p[0] >= 0xC0) {
    length = p[0] >= 0xE0 ? 3 : 2;
    code = length == 2 ? (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu)
                       : (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
  } else if (GW_DECODING != 3 && left >= 2 && p[0] >= 0x81 &&
             (GW_DECODING == 1 ? p[0] <= 0xFE : p[0] <= 0x9F || (p[0] >= 0xE0 && p[0] <= 0xFC))) {
    length = 2;
    code = p[0] * 256u + p[1];
  }
  *at += length;
  return code;
}

/* The driver's search: the first range whose Last is not below the code holds it, if at all. */
static const GUI_CHARINFO *Find(const GUI_FONT *font, unsigned code) {
  const GUI_FONT_PROP *prop;
  for (prop = font->pFirstProp; prop != 0; prop = prop->pNext) {
    if (code <= prop->Last) return code >= prop->First ? &prop->paCharInfo[code - prop->First] : 0;
  }
  return 0;
}

static void WalkText(const GUI_FONT *font) {
  unsigned at = 0;
  while (at < gw_text_length) {
    const unsigned code = NextCode(&at);
    const GUI_CHARINFO *info = Find(font, code);
    if (info) {
      printf("text %04x %u\n", code, (unsigned)info->XSize);
    } else {
      printf("text %04x none\n", code);
    }
  }
}
#endif

/* More ranges than any export can hold means the chain loops. */
#define MAX_RANGES 20000

static int PrintGlyph(unsigned code, const GUI_CHARINFO *info, unsigned rows) {
  unsigned y, x;
  printf("glyph %04x %u %u %u\n", code, (unsigned)info->XSize, (unsigned)info->XDist,
         (unsigned)info->BytesPerLine);
  if (info->BytesPerLine > 0 && info->pData == 0) {
    fprintf(stderr, "code %04x has rows but no bitmap\n", code);
    return 0;
  }
  for (y = 0; y < rows && info->BytesPerLine > 0; ++y) {
    const U8 *row = info->pData + (unsigned long)y * info->BytesPerLine;
    for (x = 0; x < info->BytesPerLine * 8u; ++x) putchar(row[x / 8] & (0x80 >> (x % 8)) ? 'X' : '_');
    putchar('\n');
  }
  return 1;
}

int main(void) {
  const GUI_FONT *font = &GW_FONT_DESCRIPTOR;
  const GUI_FONT_PROP *prop;
  unsigned ranges = 0;
  long previousLast = -1;
  if (font->FontType != GW_FONT_TYPE) {
    fprintf(stderr, "the descriptor is not of the font type the driver draws\n");
    return 1;
  }
  printf("font %u %u %u %u\n", (unsigned)font->YSize, (unsigned)font->YDist, (unsigned)font->XMag,
         (unsigned)font->YMag);
  for (prop = font->pFirstProp; prop != 0; prop = prop->pNext) {
    unsigned code;
    if (++ranges > MAX_RANGES) {
      fprintf(stderr, "the range chain does not end\n");
      return 1;
    }
    if (prop->First > prop->Last) {
      fprintf(stderr, "range %04x..%04x runs backwards\n", prop->First, prop->Last);
      return 1;
    }
    /* The driver stops at the first range whose Last is not below the code: ranges must rise. */
    if ((long)prop->First <= previousLast) {
      fprintf(stderr, "range %04x..%04x does not lie above the one before it\n", prop->First,
              prop->Last);
      return 1;
    }
    if (prop->paCharInfo == 0) {
      fprintf(stderr, "range %04x..%04x has no character table\n", prop->First, prop->Last);
      return 1;
    }
    printf("range %04x %04x\n", prop->First, prop->Last);
    for (code = prop->First; code <= prop->Last; ++code) {
      if (!PrintGlyph(code, &prop->paCharInfo[code - prop->First], font->YSize)) return 1;
    }
    previousLast = prop->Last;
  }
#ifdef GW_DECODING
  WalkText(font);
#endif
  return 0;
}

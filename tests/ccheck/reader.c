/* Walks a generated font the way the target's font driver finds a glyph: from the descriptor
 * through the range chain to each code's character entry and its bitmap rows. Prints what it
 * finds, one glyph after another, so the caller can compare it with what the font drew. */
#include <stdio.h>

#include "GUI.H"

#ifndef GW_FONT_DESCRIPTOR
#error "build with -DGW_FONT_DESCRIPTOR=<the descriptor's name>"
#endif

extern GUI_FLASH const GUI_FONT GW_FONT_DESCRIPTOR;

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
  if (font->FontType != GUI_FONTTYPE_PROP_SJIS) {
    fprintf(stderr, "the descriptor is not a proportional SJIS font\n");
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
  return 0;
}

/* Shows every text of the firmware through the font the build exported: each is drawn into the
 * frame buffer and its pixels printed on stdout (over semihosting on the board). Ends with status 1
 * when a code of any text is missing from the font. */
#include <stdio.h>

#include "GUI.H"
#include "screens.h"
#include "text_bitmap.h"

#ifndef FIRMWARE_FONT
#error "build with -DFIRMWARE_FONT=<the descriptor of the exported font>"
#endif

extern GUI_FLASH const GUI_FONT FIRMWARE_FONT;

#define NAME_OF(symbol) #symbol
#define QUOTED(symbol) NAME_OF(symbol)

/* The string's bytes in hex: the terminal need not read the strings' charset to tell them apart. */
static void PrintHeading(const char *table, unsigned index, const char *text) {
  const unsigned char *byte;
  printf("%s[%u]:", table, index);
  for (byte = (const unsigned char *)text; *byte != 0; ++byte) printf(" %02x", *byte);
  putchar('\n');
}

static int ShowTable(const char *table, const char *const *texts, unsigned count) {
  int faults = 0;
  unsigned i;
  for (i = 0; i < count; ++i) {
    int missing;
    PrintHeading(table, i, texts[i]);
    missing = PrintTextBitmap(&FIRMWARE_FONT, texts[i], stdout, stderr);
    if (missing != 0) {
      fprintf(stderr, "%s[%u]: %s\n", table, i,
              missing < 0 ? "not a string of the font's charset, or larger than the screen"
                          : "codes missing from the font");
      ++faults;
    }
  }
  return faults;
}

int main(void) {
  int faults;
  printf("font %s: YSize %u, YDist %u\n", QUOTED(FIRMWARE_FONT), (unsigned)FIRMWARE_FONT.YSize,
         (unsigned)FIRMWARE_FONT.YDist);
  faults = ShowTable("menu", kMenuItems, kMenuItemCount) +
           ShowTable("status", kStatusTexts, kStatusTextCount);
  if (faults != 0) {
    fprintf(stderr, "%d text(s) cannot be drawn with the font\n", faults);
    return 1;
  }
  printf("every text drawn\n");
  return 0;
}

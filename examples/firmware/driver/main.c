/* Shows every text of the firmware through the font the build exported, as bitmaps on stdout;
 * ends with status 1 when a code of any text is missing from the font. */
#include <stdio.h>

#include "GUI.H"
#include "screens.h"
#include "text_bitmap.h"

#ifndef FIRMWARE_FONT
#error "build with -DFIRMWARE_FONT=<the descriptor of the exported font>"
#endif

extern GUI_FLASH const GUI_FONT FIRMWARE_FONT;

/* The string's bytes in hex: the terminal need not read GBK to tell the texts apart. */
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
              missing < 0 ? "not a GBK string" : "codes missing from the font");
      ++faults;
    }
  }
  return faults;
}

int main(void) {
  const int faults = ShowTable("menu", kMenuItems, kMenuItemCount) +
                     ShowTable("status", kStatusTexts, kStatusTextCount);
  if (faults != 0) {
    fprintf(stderr, "%d text(s) cannot be drawn with the font\n", faults);
    return 1;
  }
  printf("every text drawn\n");
  return 0;
}

/* Draws a GBK string through a generated font the way the target's font driver does. */
#ifndef TEXT_BITMAP_H
#define TEXT_BITMAP_H

#include <stdio.h>

#include "GUI.H"

/* Prints the string's bitmap to out, YSize rows of 'X' (ink) and '_', one column per pixel, and
 * names each code the font lacks on err. Returns the number of codes missing from the font, or
 * -1 when the string is not GBK or the bitmap cannot be drawn. */
int PrintTextBitmap(const GUI_FONT *font, const char *gbkText, FILE *out, FILE *err);

#endif /* TEXT_BITMAP_H */

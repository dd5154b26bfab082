/* Draws a string (GBK, Big5 or UTF-8) through a generated font the way the target's driver does. */
#ifndef TEXT_BITMAP_H
#define TEXT_BITMAP_H

#include <stdio.h>

#include "GUI.H"

/* Draws the string into the frame buffer at its top-left corner and prints the pixels it covers,
 * YSize rows of 'X' (ink) and '_', one column per pixel; names each code the font lacks on err.
 * Returns the number of codes missing from the font, or -1 when the string is not of the font's
 * charset or does not fit the frame. */
int PrintTextBitmap(const GUI_FONT *font, const char *gbkText, FILE *out, FILE *err);

#endif /* TEXT_BITMAP_H */

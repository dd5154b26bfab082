/* A 1-bit frame buffer in RAM, laid out as a monochrome display controller holds it: one bit a
 * pixel, rows of FRAME_WIDTH / 8 bytes, the leftmost pixel of each byte in bit 7. */
#ifndef FRAME_BUFFER_H
#define FRAME_BUFFER_H

#include <stdio.h>

#define FRAME_WIDTH 320u
#define FRAME_HEIGHT 240u

void ClearFrame(void);
/* Sets one pixel; pixels outside the frame are ignored. */
void SetFramePixel(unsigned x, unsigned y);
int FramePixel(unsigned x, unsigned y);
/* Prints the top-left width x height pixels, a row a line: 'X' set, '_' clear. */
void PrintFrame(unsigned width, unsigned height, FILE *out);

#endif /* FRAME_BUFFER_H */

/* The frame buffer the driver draws into; on a board its rows would go to the display. */
#include "frame_buffer.h"

#include <string.h>

static unsigned char frame[FRAME_HEIGHT][FRAME_WIDTH / 8];

void ClearFrame(void) { memset(frame, 0, sizeof frame); }

void SetFramePixel(unsigned x, unsigned y) {
  if (x < FRAME_WIDTH && y < FRAME_HEIGHT) frame[y][x / 8] |= (unsigned char)(0x80u >> (x % 8));
}

int FramePixel(unsigned x, unsigned y) {
  return x < FRAME_WIDTH && y < FRAME_HEIGHT && (frame[y][x / 8] & (0x80u >> (x % 8))) != 0;
}

void PrintFrame(unsigned width, unsigned height, FILE *out) {
  char row[FRAME_WIDTH + 1];
  unsigned x, y;
  if (width > FRAME_WIDTH) width = FRAME_WIDTH;
  for (y = 0; y < height && y < FRAME_HEIGHT; ++y) {
    for (x = 0; x < width; ++x) row[x] = FramePixel(x, y) ? 'X' : '_';
    row[width] = '\n';
    fwrite(row, 1, width + 1, out);
  }
}

// The character-information table: metrics of every rendered code, pointing at its record.
#pragma once

#include <cstdint>

#include "glyph_records.h"

namespace gw {

struct GlyphMetrics {
  std::uint8_t width = 0;
  std::uint8_t widthAgain = 0;
  std::uint8_t bytesPerLine = 0;
};

// Both widths modulo 256 and the bytes per line of a stored row.
GlyphMetrics MetricsForWidth(int width);
// Measures the code on the surface; draws nothing.
GlyphMetrics GetCharMetricsHZ(int first, int second);
// Writes the table; refuses a code that can't be measured or measures wider than the target's
// byte field holds (kTooWide, kNotMeasured), leaving the table unfinished.
GlyphOutcome WriteCharInfoTable();
// The same, true when the table was written whole.
bool WriteCharInfoHZ();

}  // namespace gw

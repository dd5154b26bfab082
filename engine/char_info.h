// The character-information table: metrics of every rendered code, pointing at its record.
#pragma once

#include <cstdint>

#include "glyph_records.h"
#include "glyph_surface.h"

namespace gw {

struct GlyphMetrics {
  std::uint8_t width = 0;
  std::uint8_t widthAgain = 0;
  std::uint8_t bytesPerLine = 0;
};

// Both widths modulo 256 and the bytes per line of a stored row.
GlyphMetrics MetricsForWidth(int width);
// The same for a measured extent: its advance, when it has one, is the second width.
GlyphMetrics MetricsForExtent(const TextExtent& extent);
// Measures the code on the surface; draws nothing.
GlyphMetrics GetCharMetricsHZ(int first, int second);
// Writes the table; refuses a code that can't be measured or whose width or advance is more than
// the target's byte field holds (kTooWide, kNotMeasured), leaving the table unfinished.
GlyphOutcome WriteCharInfoTable();
// The same, true when the table was written whole.
bool WriteCharInfoHZ();

}  // namespace gw

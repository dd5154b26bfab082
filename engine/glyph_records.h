// Glyph bitmap records: one constant byte array per code, one X/_ line per pixel row.
#pragma once

#include "code_space.h"

namespace gw {

// The target stores widths and the font's height in one byte each.
inline constexpr int kMaxGlyphWidth = 255;
inline constexpr int kMaxGlyphHeight = 255;

enum class GlyphOutcome { kWritten, kTooWide, kBadHeight, kNotMeasured };

// Draws, measures and reads back one code and writes its record; sets the cell height.
GlyphOutcome WriteGlyphRecord(GlyphCode code);
// The same for a code given by its bytes: the single byte and 0, or the lead and trail bytes.
GlyphOutcome WriteGlyphRecord(int first, int second);
// The exported entry: refuses (false) outside a run or without a surface, and for glyphs the
// target can't hold.
bool GenOneFontHZ(int first, int second);

}  // namespace gw

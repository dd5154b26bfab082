// The codes an export renders, in the order of the glyph records and the character table.
#pragma once

#include <vector>

namespace gw {

// A code as the section writers take it: the single byte and 0, or the lead and trail bytes.
struct GlyphCode {
  int first = 0;
  int second = 0;

  bool isSingleByte() const { return second == 0; }
  bool operator==(const GlyphCode&) const = default;
};

// Selected single-byte codes ascending, then the charset's selected two-byte codes by lead byte
// and, within a lead byte, by trail byte.
std::vector<GlyphCode> RenderingOrder();

}  // namespace gw

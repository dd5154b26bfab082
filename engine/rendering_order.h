// The codes an export renders, in the order of the glyph records and the character table.
#pragma once

#include <vector>

#include "code_space.h"

namespace gw {

// Selected single-byte codes ascending, then the charset's selected two-byte codes (or code points)
// ascending: by lead byte and, within a lead byte, by trail byte.
std::vector<GlyphCode> RenderingOrder();

}  // namespace gw

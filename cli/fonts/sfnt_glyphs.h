// What a face says about one glyph at one size, worked out as FreeType works it out: the advance of
// its unhinted outline, and whether a bitmap strike draws it. A platform that renders with another
// library (GDI) uses them to lay out and choose glyphs as the FreeType surface does.
#pragma once

#include <string_view>

namespace gw::cli {

// The em of a head table in font units; 0 when the table is too short to say.
int UnitsPerEm(std::string_view head);

// The advance in whole pixels of an unhinted outline at pixelsPerEm whose design advance (as the
// glyph loader gives it, composites' metrics included) is designAdvance font units: FreeType's
// fixed-point steps, rounded as FreeType rounds.
int UnhintedAdvance(int unitsPerEm, int designAdvance, int pixelsPerEm);

// True when the strike of an EBLC or CBLC table for pixelsPerEm holds a bitmap for the glyph, so
// that the glyph is drawn from the strike rather than from its outline.
bool StrikeHasGlyph(std::string_view bitmapLocations, int pixelsPerEm, unsigned glyph);

}  // namespace gw::cli

// The glyphs of a generated file as a BDF font, for bitmap font editors and for font stacks.
#pragma once

#include <string>

#include "generated_font.h"

namespace gw::cli {

struct BdfSetup {
  int ascent = 0;  // rows of the cell above the baseline
};

// Every glyph of the file with its own pixels, width (its box) and advance (DWIDTH), in a cell of
// the file's height whose baseline lies `ascent` rows down. Characters are encoded in Unicode
// (ISO10646-1); a code without one keeps its glyph, unencoded, under its own code's name.
std::string BdfText(const GeneratedFont& font, const BdfSetup& setup);

}  // namespace gw::cli

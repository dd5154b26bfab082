// The comment line that marks a glyph array drawn with a font's missing-glyph shape, shared by the
// command that writes it and the reader that understands it.
#pragma once

#include <string_view>

namespace gw::cli {

// Written alone on the line just above the array's first line (the line ends with LF): no font
// of the stack has the character, so the array holds a stand-in, not a glyph of the file's font.
inline constexpr std::string_view kMissingGlyphMark =
    "/* missing glyph: no font of the stack has this character */";

}  // namespace gw::cli

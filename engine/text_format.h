// Small helpers that build generated text without fixed-size buffers.
#pragma once

#include <string>
#include <string_view>

#include "code_space.h"

namespace gw {

// printf's "%02x": lower-case hex, at least two digits.
std::string Hex02(unsigned value);
// The code's own bytes: one byte, or the lead byte then the trail byte (second 0 = single-byte).
std::string CodeText(int first, int second);
// The code's text in the current charset: its bytes, or its UTF-8 for Unicode.
std::string CodeText(GlyphCode code);
// Four hex digits naming a code in identifiers: "0041", "b0a1".
inline std::string CodeSuffix(int first, int second) {
  return Hex02(static_cast<unsigned>(first)) + Hex02(static_cast<unsigned>(second));
}

}  // namespace gw

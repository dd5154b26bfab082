// Small helpers that build generated text without fixed-size buffers.
#pragma once

#include <string>
#include <string_view>

namespace gw {

// printf's "%02x": lower-case hex, at least two digits.
std::string Hex02(unsigned value);
// The code's own bytes: one byte, or the lead byte then the trail byte (second 0 = single-byte).
std::string CodeText(int first, int second);
// The code of a code's text, as the range records hold it: the byte, or lead * 256 + trail.
inline unsigned CodeOfText(std::string_view text) {
  if (text.size() >= 2)
    return static_cast<unsigned char>(text[0]) << 8 | static_cast<unsigned char>(text[1]);
  return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}
// Four hex digits naming a code in identifiers: "0041", "b0a1".
inline std::string CodeSuffix(int first, int second) {
  return Hex02(static_cast<unsigned>(first)) + Hex02(static_cast<unsigned>(second));
}

}  // namespace gw

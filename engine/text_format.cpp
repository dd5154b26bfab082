// Hex digits and code texts for the section writers.
#include "text_format.h"

namespace gw {

std::string Hex02(unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  // Testing after the first pass gives zero a digit too; padding then makes it "00", the lead half
  // of a suffix such as "0041". Values above 0xff keep all their digits.
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return digits;
}

std::string CodeText(GlyphCode code) { return CurrentCodeSpace().BytesOf(code); }

std::string CodeText(int first, int second) {
  std::string text(1, static_cast<char>(first));
  if (second != 0) text += static_cast<char>(second);
  return text;
}

}  // namespace gw

// The independent decoders: a byte table for UTF-8, iconv one pair at a time for GBK.
#include "text_oracle.h"

#include <iconv.h>

#include <array>
#include <memory>

#include "fuzz_support.h"

namespace gw::fuzz {

namespace {

// RFC 3629, section 4: the ranges each byte of a sequence may take.
struct Utf8Form {
  // Both ends of each range are inclusive. Only the second byte has a range of its own;
  // DecodeUtf8At holds any later byte to 0x80..0xBF.
  unsigned char leadLow, leadHigh, secondLow, secondHigh;
  std::size_t length;
};
// The narrowed second bytes keep out overlong forms (after E0 and F0), surrogates (after ED) and
// values above 0x10FFFF (after F4).
constexpr Utf8Form kForms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

char32_t AskIconv(unsigned char lead, unsigned char trail) {
  static const iconv_t cd = iconv_open("UTF-32LE", "GBK");
  Require(cd != reinterpret_cast<iconv_t>(-1), "iconv has no GBK");
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[16];
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = 2, outLeft = sizeof out;
  // The descriptor is shared by every call, so it goes back to its initial state before each pair.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // A pair counts only if both bytes are used up and give exactly one 4-byte character; two
  // characters would fill 8 bytes.
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
      inLeft != 0 || sizeof out - outLeft != 4) {
    return 0;
  }
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

}  // namespace

std::size_t DecodeUtf8At(std::string_view text, char32_t* character) {
  if (text.empty()) return 0;
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(0) < 0x80) return *character = byte(0), 1;
  for (const Utf8Form& form : kForms) {
    if (byte(0) < form.leadLow || byte(0) > form.leadHigh) continue;
    if (text.size() < form.length || byte(1) < form.secondLow || byte(1) > form.secondHigh)
      return 0;
    // The mask keeps the lead's payload bits: length 3 gives 0x0F. E6 B8 A9 runs through 0x6 and
    // 0x1B8 to 0x6E29.
    char32_t value = byte(0) & (0xFF >> (form.length + 1));
    for (std::size_t i = 1; i < form.length; ++i) {
      if (i > 1 && (byte(i) < 0x80 || byte(i) > 0xBF)) return 0;
      value = value << 6 | (byte(i) & 0x3F);
    }
    *character = value;
    return form.length;
  }
  return 0;
}

char32_t GbkPairCharacter(unsigned char lead, unsigned char trail) {
  // Every pair is asked once; a fuzzer asks about the same few thousand again and again.
  static const auto table = [] {
    // make_unique zeroes the array, so pairs outside the two loops answer 0 without iconv being
    // asked.
    auto pairs = std::make_unique<std::array<char32_t, 0x10000>>();
    for (int l = 0x81; l <= 0xFE; ++l) {
      for (int t = 0x40; t <= 0xFE; ++t) (*pairs)[l << 8 | t] = AskIconv(l, t);
    }
    return pairs;
  }();
  return (*table)[lead << 8 | trail];
}

}  // namespace gw::fuzz

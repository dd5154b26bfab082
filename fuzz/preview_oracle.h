// The text picture a preview must be, worked out from the generated file by the driver's rules:
// each character's GBK codes found in the file, the pen advanced by XDist times XMag, lines YDist
// times YMag apart, a marked box (outlined, crossed from its top left to its bottom right) for a
// code the file lacks, and the whole enlarged by the scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generated_font.h"

namespace gw::fuzz {

struct ExpectedPicture {
  bool fits = false;  // within the preview's bounds; a picture that is not must be refused
  std::int64_t width = 0, height = 0;  // enlarged
  std::vector<std::uint8_t> pixels;    // when drawn: row by row, enlarged
};

// The picture of the lines (valid UTF-8). Drawing the pixels is left out when `draw` is false.
// A scale of 0 chooses 2 for cells up to 24 rows, else 1.
ExpectedPicture ExpectTextPicture(const cli::GeneratedFont& font,
                                  const std::vector<std::string>& lines, int scale, bool draw);

}  // namespace gw::fuzz

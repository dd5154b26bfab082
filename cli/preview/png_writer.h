// Greyscale PNG files written with zlib alone, so that every build of the command can draw them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw::cli {

// A picture is held at one byte a pixel before it is written: these bounds keep that memory
// predictable, and a side beyond 65535 pixels is more than picture viewers commonly open.
inline constexpr std::int64_t kMaxPictureSide = 65535;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{64} << 20;

// False, with a message naming the size, when a picture of width x height is empty or too large.
bool PictureSizeFits(std::int64_t width, std::int64_t height, std::string* error);

// The PNG file's bytes for 8-bit grey pixels, row by row from the top; false with a message when
// the picture is too large or zlib fails.
bool EncodeGrayPng(int width, int height, const std::vector<std::uint8_t>& pixels, std::string* png,
                   std::string* error);

// Writes 8-bit grey pixels, row by row from the top, to the file the UTF-8 path names. On failure
// the message names the file, and a partly written file is removed.
bool WriteGrayPng(const std::string& utf8Path, int width, int height,
                  const std::vector<std::uint8_t>& pixels, std::string* error);

}  // namespace gw::cli

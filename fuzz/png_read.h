// Reads back the greyscale PNG pictures the command writes, as a viewer would: chunk by chunk
// with their checksums, the pixels inflated and unfiltered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw::fuzz {

struct GrayPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // row by row from the top
};

// Only the header's size; false when the bytes do not start as a PNG file.
bool ReadPngSize(std::string_view bytes, std::uint32_t* width, std::uint32_t* height);

// False, with the reason, unless the bytes are one whole 8-bit greyscale PNG picture.
bool ReadGrayPng(std::string_view bytes, GrayPicture* picture, std::string* error);

}  // namespace gw::fuzz

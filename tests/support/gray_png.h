// Grey pictures read back from PNG files with libpng, and where two of them differ.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gw::test {

struct Gray {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row, 0 black .. 255 white
};

bool ReadGray(const std::filesystem::path& path, Gray* picture, std::string* error);

// The first pixel where two pictures differ, or "" when they are the same.
std::string Difference(const Gray& expected, const Gray& actual);

}  // namespace gw::test

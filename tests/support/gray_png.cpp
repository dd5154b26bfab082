// Reads PNG files as 8-bit grey through libpng's simplified interface.
#include "gray_png.h"

#include <png.h>

namespace gw::test {

// Reads in two steps: the header gives the size, then the pixels fill a buffer made to fit. The
// format must be set before PNG_IMAGE_SIZE, which depends on it. On failure the error takes
// libpng's message, and picture may already hold the new size.
bool ReadGray(const std::filesystem::path& path, Gray* picture, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return *error = image.message, false;
  image.format = PNG_FORMAT_GRAY;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr))
    return *error = image.message, false;
  return true;
}

// Sizes are compared first, so one index fits both pictures. It turns back into a position by the
// width: index 7 in a picture 5 wide is pixel (2, 1).
std::string Difference(const Gray& expected, const Gray& actual) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
           ", expected " + std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    if (expected.pixels[i] != actual.pixels[i]) {
      return "pixel (" + std::to_string(i % expected.width) + ", " +
             std::to_string(i / expected.width) + ") is " + std::to_string(actual.pixels[i]) +
             ", expected " + std::to_string(expected.pixels[i]);
    }
  }
  return "";
}

}  // namespace gw::test

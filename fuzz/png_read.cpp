// A small PNG reader for 8-bit grey pictures, on zlib.
#include "png_read.h"

#include <zlib.h>

#include <cstdlib>

namespace gw::fuzz {

namespace {

// ReadGrayPng takes the size from ReadPngSize, walks the chunks up to the end chunk while joining
// the IDAT data, then has Inflate unpack it and Unfilter turn the rows into pixels. Each step
// checks what the next relies on: Inflate succeeds only with exactly height rows of width + 1
// bytes, so Unfilter indexes them without checks of its own. After a failed read the picture may
// already hold a size or some of its rows.
constexpr std::string_view kSignature = "\x89PNG\r\n\x1A\n";

std::uint32_t Be32(std::string_view bytes, std::size_t at) {
  // Without the unsigned casts a byte such as 0x89 could be sign-extended and spoil the bytes
  // above it.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 24 |
                                    static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                    static_cast<unsigned char>(bytes[at + 2]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 3]));
}

bool Inflate(const std::string& compressed, std::size_t expected, std::vector<std::uint8_t>* out) {
  out->assign(expected, 0);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out->data();
  stream.avail_out = static_cast<uInt>(expected);
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  // The stream must end, fill the output exactly and use up all its input, so pixels too few,
  // pixels too many and trailing bytes all fail.
  return result == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // Ties go to a, then b: a = 40, b = 10, c = 20 give p = 30 and distances 10, 20 and 10, so a
  // wins over c.
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One byte a pixel: the left neighbour is one byte back.
bool Unfilter(const std::vector<std::uint8_t>& raw, GrayPicture* picture) {
  const std::size_t width = picture->width;
  picture->pixels.assign(width * picture->height, 0);
  for (std::size_t y = 0; y < picture->height; ++y) {
    const std::uint8_t filter = raw[y * (width + 1)];
    const std::uint8_t* in = raw.data() + y * (width + 1) + 1;
    std::uint8_t* row = picture->pixels.data() + y * width;
    const std::uint8_t* up = y ? row - width : nullptr;
    for (std::size_t x = 0; x < width; ++x) {
      // Neighbours come from the rebuilt pixels, not the raw bytes, so rows go top down and left
      // to right; those outside the picture count as 0.
      const int a = x ? row[x - 1] : 0, b = up ? up[x] : 0, c = x && up ? up[x - 1] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = Paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The sum wraps modulo 256: 200 + 100 is stored as 44.
      row[x] = static_cast<std::uint8_t>(in[x] + predicted);
    }
  }
  return true;
}

}  // namespace

bool ReadPngSize(std::string_view bytes, std::uint32_t* width, std::uint32_t* height) {
  if (bytes.size() < kSignature.size() + 8 + 13 || !bytes.starts_with(kSignature)) return false;
  if (bytes.substr(12, 4) != "IHDR") return false;
  *width = Be32(bytes, 16);
  *height = Be32(bytes, 20);
  return true;
}

bool ReadGrayPng(std::string_view bytes, GrayPicture* picture, std::string* error) {
  if (!ReadPngSize(bytes, &picture->width, &picture->height))
    return *error = "no PNG header", false;
  std::string compressed;
  bool ended = false;
  for (std::size_t at = kSignature.size(); !ended;) {
    // Length, type and CRC take four bytes each. A file without an end chunk also stops here.
    if (at + 12 > bytes.size()) return *error = "a chunk is cut short", false;
    const std::uint32_t length = Be32(bytes, at);
    // Subtracting cannot wrap after the check above.
    if (length > bytes.size() - at - 12) return *error = "a chunk runs past the file", false;
    const std::string_view type = bytes.substr(at + 4, 4);
    const auto* covered = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
    // The CRC covers the type and the data but not the length field.
    if (crc32(0, covered, length + 4) != Be32(bytes, at + 8 + length))
      return *error = "a chunk's CRC is wrong", false;
    const std::string_view data = bytes.substr(at + 8, length);
    // The length is tested first, so the header bytes read after it exist.
    if (type == "IHDR" && (length != 13 || data[8] != 8 || data[9] != 0 || data[12] != 0)) {
      return *error = "not an 8-bit grey picture without interlacing", false;
    }
    // The IDAT chunks together carry one zlib stream, so they are joined before inflating.
    if (type == "IDAT") compressed += data;
    ended = type == "IEND";
    at += 12 + length;
    if (ended && at != bytes.size()) return *error = "bytes follow the end chunk", false;
  }
  if (picture->width == 0 || picture->height == 0) return *error = "an empty picture", false;
  std::vector<std::uint8_t> raw;
  // Each row has a filter byte in front: 3 x 2 pixels need 8 bytes.
  const std::size_t expected = (static_cast<std::size_t>(picture->width) + 1) * picture->height;
  if (!Inflate(compressed, expected, &raw))
    return *error = "the pixels do not inflate to the picture's size", false;
  if (!Unfilter(raw, picture)) return *error = "a row has an unknown filter", false;
  return true;
}

}  // namespace gw::fuzz

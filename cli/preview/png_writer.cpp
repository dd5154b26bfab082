// Signature, IHDR, IDAT and IEND chunks around one deflate stream of unfiltered rows.
#include "png_writer.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "file_read.h"

namespace gw::cli {

namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The size of the output buffer, and so the most data one IDAT chunk carries.
constexpr std::size_t kIdatBytes = std::size_t{1} << 16;

// PNG stores its integers with the most significant byte first, whatever the machine's own order:
// 640 becomes 00 00 02 80.
void PutBigEndian(std::uint32_t value, unsigned char* out) {
  out[0] = static_cast<unsigned char>(value >> 24);
  out[1] = static_cast<unsigned char>(value >> 16);
  out[2] = static_cast<unsigned char>(value >> 8);
  out[3] = static_cast<unsigned char>(value);
}

class ChunkWriter {
 public:
  explicit ChunkWriter(std::string& out) : out_(out) {}

  // A chunk is its data's length, a four-letter type, the data and a CRC. The CRC covers the type
  // and the data but not the length. Empty data is skipped in the CRC too: zlib answers a null
  // buffer with the starting value, which would lose the sum over the type that IEND needs.
  void Write(const char* type, const unsigned char* data, std::size_t size) {
    unsigned char field[4];
    PutBigEndian(static_cast<std::uint32_t>(size), field);
    Put(field, 4);
    const auto* typeBytes = reinterpret_cast<const unsigned char*>(type);
    Put(typeBytes, 4);
    if (size > 0) Put(data, size);
    uLong crc = crc32(0, typeBytes, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    PutBigEndian(static_cast<std::uint32_t>(crc), field);
    Put(field, 4);
  }

  // Appends bytes without a chunk around them, as the file's signature needs.
  void Put(const unsigned char* data, std::size_t size) {
    out_.append(reinterpret_cast<const char*>(data), size);
  }

 private:
  std::string& out_;
};

// Feeds input to the deflate stream and writes an IDAT chunk each time the buffer fills.
bool Deflate(z_stream& stream, const unsigned char* data, std::size_t size, int flush,
             std::vector<unsigned char>& buffer, ChunkWriter& chunks) {
  // zlib declares next_in without const by default, but deflate only reads from it.
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  for (;;) {
    // Each pass offers the whole buffer again, because what the last pass produced has already
    // been written out as a chunk. Readers join the IDAT chunks into one stream, so it may be cut
    // anywhere.
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    const int status = deflate(&stream, flush);
    if (status == Z_STREAM_ERROR) return false;
    const std::size_t produced = buffer.size() - stream.avail_out;
    if (produced > 0) chunks.Write("IDAT", buffer.data(), produced);
    // Comes only once Z_FINISH has written the whole stream; until then a full buffer means
    // another round.
    if (status == Z_STREAM_END) return true;
    // Output space left over means deflate has taken all the input it was given.
    if (flush != Z_FINISH && stream.avail_out != 0) return true;
    // No output and no progress would repeat forever. The test stands after the one above, where
    // Z_BUF_ERROR with room left only means that there was no more input.
    if (produced == 0 && status == Z_BUF_ERROR) return false;
  }
}

bool WriteImageData(int width, int height, const std::vector<std::uint8_t>& pixels,
                    ChunkWriter& chunks) {
  // Zeroed because deflateInit reads the allocator fields, and null there selects zlib's own
  // allocator.
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  std::vector<unsigned char> buffer(kIdatBytes);
  // Every row of a PNG starts with a byte naming its filter, and 0 means the pixels follow
  // unchanged.
  const unsigned char noFilter = 0;
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    ok = Deflate(stream, &noFilter, 1, Z_NO_FLUSH, buffer, chunks) &&
         Deflate(stream, pixels.data() + static_cast<std::size_t>(y) * width,
                 static_cast<std::size_t>(width), Z_NO_FLUSH, buffer, chunks);
  }
  // Rows may still wait inside zlib, so the stream is finished with no new input to drain them.
  // After a failure this is skipped, but deflateEnd below still frees the state.
  ok = ok && Deflate(stream, nullptr, 0, Z_FINISH, buffer, chunks);
  deflateEnd(&stream);
  return ok;
}

}  // namespace

bool PictureSizeFits(std::int64_t width, std::int64_t height, std::string* error) {
  // The sides are tested before the product, so the multiplication can't overflow. At the full
  // side of 65535, a height of 1024 gives 67107840 pixels and fits under 67108864, while 1025 does
  // not.
  if (width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
      width * height <= kMaxPicturePixels) {
    return true;
  }
  *error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is beyond what the preview draws (1 to " + std::to_string(kMaxPictureSide) +
           " pixels a side, " + std::to_string(kMaxPicturePixels >> 20) + " M pixels in all)";
  return false;
}

bool EncodeGrayPng(int width, int height, const std::vector<std::uint8_t>& pixels, std::string* png,
                   std::string* error) {
  png->clear();
  if (!PictureSizeFits(width, height, error)) return false;
  // The rows are read straight from the vector by width and height, so a shorter one would be read
  // past its end.
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    *error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels was given " + std::to_string(pixels.size());
    return false;
  }
  ChunkWriter chunks(*png);
  chunks.Put(kSignature.data(), kSignature.size());
  unsigned char header[13] = {};
  PutBigEndian(static_cast<std::uint32_t>(width), header);
  PutBigEndian(static_cast<std::uint32_t>(height), header + 4);
  header[8] = 8;  // bits per sample; colour type 0 (grey), deflate, adaptive filters, no interlace
  chunks.Write("IHDR", header, sizeof header);
  const bool encoded = WriteImageData(width, height, pixels, chunks);
  // Written even after a failed compression; the half-made file is then thrown away below, so a
  // caller never gets it.
  chunks.Write("IEND", nullptr, 0);
  if (encoded) return true;
  png->clear();
  *error = "zlib failed to compress the picture";
  return false;
}

bool WriteGrayPng(const std::string& utf8Path, int width, int height,
                  const std::vector<std::uint8_t>& pixels, std::string* error) {
  std::string png;
  // The picture is encoded before the file is opened, so a refused size leaves an existing file as
  // it was.
  if (!EncodeGrayPng(width, height, pixels, &png, error)) return false;
  const std::filesystem::path path = PathFromUtf8(utf8Path);
  // Cleared so that the message can't quote an error left by an earlier call.
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    *error = "cannot write the picture '" + utf8Path + "'" +
             (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // Closing flushes what the stream still buffers, so a disk that fills up at the end is noticed
  // by the test below.
  out.close();
  if (out) return true;
  std::error_code ignored;
  // This overload reports through the error code instead of throwing; the write failure is what
  // the caller needs to hear about.
  std::filesystem::remove(path, ignored);
  *error = "cannot write the picture '" + utf8Path + "'";
  return false;
}

}  // namespace gw::cli

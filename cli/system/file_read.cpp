// Bounded whole-file reads through the standard library, the same on every platform.
#include "file_read.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace gw::cli {

std::filesystem::path PathFromUtf8(const std::string& utf8Path) {
  // The char8_t string makes the path read the bytes as UTF-8, not in the platform's narrow
  // encoding.
  return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool ReadWholeFile(const std::string& utf8Path, std::size_t maxBytes, const std::string& what,
                   std::string* content, std::string* error) {
  const std::filesystem::path path = PathFromUtf8(utf8Path);
  const std::string named = what + " '" + utf8Path + "'";
  std::error_code status;
  // Some systems open a directory and fail only on reading. With the error code nothing is thrown
  // here, and a missing file goes on to the open below.
  if (std::filesystem::is_directory(path, status)) {
    *error = "cannot read " + named + ": " + std::strerror(EISDIR);
    return false;
  }
  // Cleared so that a failed open cannot report an earlier call's error.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + named + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  std::string bytes;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read is usually short and ends the loop, but its bytes still count: 70000 bytes
    // arrive as 65536 and 4464.
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    // Tested before appending, so exactly maxBytes passes and an endless device stops here.
    if (bytes.size() + got > maxBytes) {
      *error = named + " is larger than " + std::to_string(maxBytes >> 20) +
               " MiB, far more than the characters an export can hold";
      return false;
    }
    bytes.append(buffer, got);
  }
  if (in.bad()) {
    *error = "cannot read " + named;
    return false;
  }
  *content = std::move(bytes);
  return true;
}

}  // namespace gw::cli

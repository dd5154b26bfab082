// The temporary-file-and-rename output, so a failed run never leaves a partial file behind.
#include "output_target.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "text_format.h"

namespace gw {

namespace fs = std::filesystem;

namespace {

std::string TemporaryPathBeside(const std::string& path) {
  std::random_device random;
  return path + ".tmp" + Hex02(random()) + Hex02(random() & 0xFFFF);
}

// A folder or a write-protected file at the path can't be replaced by an export.
bool PathRefusesReplacement(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return false;
  if (!fs::is_regular_file(status)) return true;
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// True when the file at the path holds exactly the bytes of the other file.
bool SameContent(const std::string& path, const std::string& other) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) ||
      fs::file_size(path, error) != fs::file_size(other, error) || error) {
    return false;
  }
  std::ifstream a(path, std::ios::binary), b(other, std::ios::binary);
  char bufferA[65536], bufferB[65536];
  while (a && b) {
    a.read(bufferA, sizeof bufferA);
    b.read(bufferB, sizeof bufferB);
    if (a.gcount() != b.gcount() || !std::equal(bufferA, bufferA + a.gcount(), bufferB)) {
      return false;
    }
  }
  return a.eof() && b.eof();
}

}  // namespace

AtomicFileTarget::AtomicFileTarget(std::string path) : path_(std::move(path)) {}

AtomicFileTarget::~AtomicFileTarget() { Abandon(); }

bool AtomicFileTarget::Open() {
  if (path_.empty() || PathRefusesReplacement(path_)) return false;
  for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
    temporaryPath_ = TemporaryPathBeside(path_);
    std::error_code error;
    if (fs::exists(temporaryPath_, error)) continue;
    file_ = std::fopen(temporaryPath_.c_str(), "wb");
    if (!file_) break;
  }
  if (!file_) temporaryPath_.clear();
  return file_ != nullptr;
}

bool AtomicFileTarget::Write(std::string_view bytes) {
  if (!file_) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool AtomicFileTarget::Commit() {
  if (!file_) return false;
  const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  std::error_code error;
  // An unchanged file stays as it was, time stamp included, so nothing built from it rebuilds.
  if (flushed && closed && SameContent(path_, temporaryPath_)) {
    fs::remove(temporaryPath_, error);
    temporaryPath_.clear();
    return true;
  }
  if (flushed && closed) fs::rename(temporaryPath_, path_, error);
  if (!flushed || !closed || error) {
    fs::remove(temporaryPath_, error);
    temporaryPath_.clear();
    return false;
  }
  temporaryPath_.clear();
  return true;
}

void AtomicFileTarget::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporaryPath_.empty()) {
    std::error_code error;
    fs::remove(temporaryPath_, error);
    temporaryPath_.clear();
  }
}

}  // namespace gw

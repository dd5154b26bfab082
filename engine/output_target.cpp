// The temporary-file-and-rename output, so a failed run never leaves a partial file behind.
#include "output_target.h"

#include <filesystem>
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

// The temporary-file-and-rename output, so a failed run never leaves a partial file behind.
#include "output_target.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "text_format.h"

namespace gw {

namespace fs = std::filesystem;

namespace {

fs::path Native(const std::string& utf8Path) { return PathOfUtf8(utf8Path); }

// The name extends the full path, so the temporary file lies in the same folder and the rename in
// Replace stays within one file system.
std::string TemporaryPathBeside(const std::string& path) {
  std::random_device random;
  return path + ".tmp" + Hex02(random()) + Hex02(random() & 0xFFFF);
}

// A folder or a write-protected file at the path can't be replaced by an export.
bool PathRefusesReplacement(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(Native(path), error);
  // A path that can't be examined passes here like a missing one; CanReplace and the opening of
  // the temporary file can still stop the run.
  if (error || !fs::exists(status)) return false;
  if (!fs::is_regular_file(status)) return true;
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// True when the file at the path holds exactly the bytes of the other file.
bool SameContent(const std::string& path, const std::string& other) {
  std::error_code error;
  // A failed file_size yields the largest possible value, so one failure already makes the sizes
  // differ; the last test catches both failing alike.
  if (!fs::is_regular_file(Native(path), error) ||
      fs::file_size(Native(path), error) != fs::file_size(Native(other), error) || error) {
    return false;
  }
  std::ifstream a(Native(path), std::ios::binary), b(Native(other), std::ios::binary);
  // On the heap: a stack that can't grow under a tight memory limit would end the process.
  std::vector<char> bufferA(65536), bufferB(65536);
  // The last read comes up short and ends the loop: for 70000 bytes the passes take 65536 and
  // 4464, which is why gcount, not the buffer size, bounds the comparison.
  while (a && b) {
    a.read(bufferA.data(), static_cast<std::streamsize>(bufferA.size()));
    b.read(bufferB.data(), static_cast<std::streamsize>(bufferB.size()));
    if (a.gcount() != b.gcount() ||
        !std::equal(bufferA.begin(), bufferA.begin() + a.gcount(), bufferB.begin())) {
      return false;
    }
  }
  // A stream that would not open or broke off midway stops without reaching the end, and so counts
  // as different.
  return a.eof() && b.eof();
}

// Systems give up on a chain of links after 40 hops; so does the export.
constexpr int kMostLinksFollowed = 40;

PortableReplacement g_portableReplacement;

}  // namespace

fs::path PathOfUtf8(const std::string& utf8Path) {
  // From char8_t text the path is read as UTF-8; from plain char it would be read in the
  // platform's narrow encoding.
  return fs::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

namespace {

std::string Utf8OfPath(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::string FollowLinks(const std::string& path) {
  fs::path current = Native(path);
  // Hop 0 looks at the path itself, so a chain of 40 links still resolves on the last look, and 41
  // give the empty text.
  for (int hop = 0; hop <= kMostLinksFollowed; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) return Utf8OfPath(current);
    const fs::path target = fs::read_symlink(current, error);
    if (error) return Utf8OfPath(current);
    // A relative link counts from the folder it lies in: /a/b/x pointing to ../c/y goes on at
    // /a/b/../c/y.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return {};
}

std::string FileReplacement::Resolve(const std::string& path) { return FollowLinks(path); }

std::FILE* FileReplacement::OpenForWriting(const std::string& path) {
  return std::fopen(path.c_str(), "wb");
}

bool PortableReplacement::CanReplace(const std::string&, std::string*) { return true; }

bool PortableReplacement::Replace(const std::string& temporary, const std::string& path) {
  std::error_code error;
  const fs::file_status old = fs::status(Native(path), error);
  // The mode is set before the rename, so the file has it from the moment it appears at the path.
  // A failure here does not stop the replacement, since the rename sets error anew.
  if (!error && fs::exists(old)) fs::permissions(Native(temporary), old.permissions(), error);
  fs::rename(Native(temporary), Native(path), error);
  return !error;
}

// The replacement is not owned: it must live for as long as Open and Commit may be called.
AtomicFileTarget::AtomicFileTarget(std::string path, FileReplacement* replacement)
    : path_(std::move(path)), replacement_(replacement ? replacement : &g_portableReplacement) {}

AtomicFileTarget::~AtomicFileTarget() { Abandon(); }

bool AtomicFileTarget::Open() {
  reason_.clear();
  if (path_.empty()) return false;
  replacedPath_ = replacement_->Resolve(path_);
  if (replacedPath_.empty()) {
    reason_ = "'" + path_ + "' is a loop of symbolic links";
    return false;
  }
  if (PathRefusesReplacement(replacedPath_)) return false;
  if (!replacement_->CanReplace(replacedPath_, &reason_)) return false;
  // A name already taken leads to another try, up to eight; a failed open ends the search at once.
  for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
    temporaryPath_ = TemporaryPathBeside(replacedPath_);
    std::error_code error;
    if (fs::exists(Native(temporaryPath_), error)) continue;
    file_ = replacement_->OpenForWriting(temporaryPath_);
    if (!file_) break;
  }
  // Without this, Abandon could remove a file under that name which this target never created.
  if (!file_) temporaryPath_.clear();
  return file_ != nullptr;
}

bool AtomicFileTarget::Write(std::string_view bytes) {
  if (!file_) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool AtomicFileTarget::Flush() { return file_ && std::fflush(file_) == 0 && !std::ferror(file_); }

bool AtomicFileTarget::Commit() {
  if (!file_) return false;
  const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
  // Closed even when the flush failed, and before the file is compared or moved.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  std::error_code error;
  // An unchanged file stays as it was, time stamp included, so nothing built from it rebuilds.
  const bool unchanged = flushed && closed && SameContent(replacedPath_, temporaryPath_);
  unchanged_ = unchanged;
  const bool replaced =
      flushed && closed && !unchanged && replacement_->Replace(temporaryPath_, replacedPath_);
  if (!unchanged && !replaced)
    reason_ = "the new file could not take the place of '" + replacedPath_ + "'";
  // After a replacement the temporary name is already gone; in every other case the file is
  // dropped here.
  if (!replaced) fs::remove(Native(temporaryPath_), error);
  temporaryPath_.clear();
  return unchanged || replaced;
}

// Does nothing after a Commit or an earlier call, as both leave no open file and no temporary
// path, so the destructor can call it every time.
void AtomicFileTarget::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporaryPath_.empty()) {
    std::error_code error;
    fs::remove(Native(temporaryPath_), error);
    temporaryPath_.clear();
  }
}

}  // namespace gw

// Walks folders in a sorted order, reads each source file once and gathers what they hold.
#include "source_walk.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_set>
#include <utility>

#include "file_read.h"

namespace gw::cli {

namespace {

namespace fs = std::filesystem;

std::string Utf8Of(const fs::path& path) { return Utf8FromPath(path); }

fs::path PathOf(std::string_view utf8) { return PathFromUtf8(std::string(utf8)); }

// A walked file's path as the user would write it: the folder as given, then the relative part.
std::string Joined(std::string_view folder, std::string_view name) {
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  return std::string(folder) + (separated ? "" : "/") + std::string(name);
}

// Build trees hold copies and generated files, not the firmware's own sources.
bool IsBuildFolderName(std::string_view name) {
  return name == "build" || name.starts_with("build-") || name.starts_with("build_") ||
         name.starts_with("cmake-build-") || name == "_build" || name == "out" ||
         name == "CMakeFiles" || name == "node_modules";
}

class SourceWalk {
 public:
  SourceWalk(const SourceRequest& request, GbkDecoder& gbk)
      : request_(request), scanner_(gbk), characters_(0x110000 / 64, 0) {}
  SourceText Run();

 private:
  bool Matches(const std::vector<std::string>& globs, std::string_view name,
               std::string_view relative) const;
  bool TakesFile(std::string_view name, std::string_view relative) const;
  bool SkipsFolder(const fs::path& folder, std::string_view name, std::string_view relative) const;
  bool Walk(const fs::path& folder, const std::string& shown, const std::string& relative);
  bool ReadFile(const fs::path& path, const std::string& shown, bool named);
  bool Load(const fs::path& path, const std::string& shown);
  std::string EncodingComplaint(const ScanResult& scanned) const;
  bool Fail(std::string message) {
    result_.ok = false;
    result_.error = std::move(message);
    return false;
  }

  const SourceRequest& request_;
  SourceScanner scanner_;
  SourceText result_;
  std::vector<std::uint64_t> characters_;  // one bit per code point
  // The file being read, in room kept for the next; it is never cleared, as it is read over.
  std::unique_ptr<char[]> buffer_;
  std::size_t room_ = 0;
  std::size_t size_ = 0;
  std::unordered_set<std::string> seen_;
  std::size_t taken_ = 0;  // files the current walk read
};

SourceText SourceWalk::Run() {
  for (const std::string& given : request_.paths) {
    const fs::path path = PathOf(given);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
      Fail(given + ": no such file or folder");
    } else if (error) {
      Fail(given + ": cannot be read (" + error.message() + ")");
    } else if (fs::is_directory(status)) {
      taken_ = 0;
      if (Walk(path, given, "") && taken_ == 0) {
        result_.warnings.push_back(given + ": the folder holds no file to read texts from");
      }
    } else {
      ReadFile(path, given, true);
    }
    if (!result_.ok) return std::move(result_);
  }
  for (std::size_t word = 0; word < characters_.size(); ++word) {
    for (std::uint64_t bits = characters_[word]; bits != 0; bits &= bits - 1) {
      result_.characters.push_back(static_cast<char32_t>(word * 64 + std::countr_zero(bits)));
    }
  }
  return std::move(result_);
}

// A glob with a '/' is matched against the path relative to the walked folder, others against
// the name alone.
bool SourceWalk::Matches(const std::vector<std::string>& globs, std::string_view name,
                         std::string_view relative) const {
  return std::any_of(globs.begin(), globs.end(), [&](const std::string& glob) {
    return GlobMatches(glob, glob.find('/') != std::string::npos ? relative : name);
  });
}

bool SourceWalk::TakesFile(std::string_view name, std::string_view relative) const {
  if (Matches(request_.excludes, name, relative)) return false;
  if (request_.includes.empty()) return KindOfFile(name) != SourceKind::kPlainText;
  return Matches(request_.includes, name, relative);
}

bool SourceWalk::SkipsFolder(const fs::path& folder, std::string_view name,
                             std::string_view relative) const {
  if (name.starts_with('.') || IsBuildFolderName(name)) return true;
  if (Matches(request_.excludes, name, relative)) return true;
  std::error_code error;
  return fs::exists(folder / "CMakeCache.txt", error);  // a build tree under any name
}

bool SourceWalk::Walk(const fs::path& folder, const std::string& shown,
                      const std::string& relative) {
  std::vector<std::pair<std::string, fs::directory_entry>> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.emplace_back(Utf8Of(it->path().filename()), *it);
  }
  if (error) return Fail(shown + ": cannot be read (" + error.message() + ")");
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, entry] : entries) {
    const std::string inner = relative.empty() ? name : relative + "/" + name;
    const std::string path = Joined(shown, name);
    const bool link = entry.is_symlink(error);
    const fs::file_status target = entry.status(error);  // what a link points to
    if (fs::is_directory(target)) {
      // Links to folders are never followed: one pointing back up the tree would make the walk
      // endless, and the folder it names can be given on its own.
      if (link || SkipsFolder(entry.path(), name, inner)) continue;
      if (!Walk(entry.path(), path, inner)) return false;
    } else if (fs::is_regular_file(target)) {
      if (TakesFile(name, inner) && !ReadFile(entry.path(), path, false)) return false;
    } else if (link && !fs::exists(target) && TakesFile(name, inner)) {
      result_.notes.push_back(path + ": skipped, a broken link");
    }
    // Pipes, sockets and devices are never read: a pipe would hold the walk up.
  }
  return true;
}

bool SourceWalk::ReadFile(const fs::path& path, const std::string& shown, bool named) {
  if (!seen_.insert(shown).second) return true;
  if (!Load(path, shown)) return false;
  const std::string_view bytes(buffer_.get(), size_);
  if (bytes.find('\0') != std::string_view::npos) {
    if (named) return Fail(shown + " holds NUL bytes: it is not a text file");
    result_.notes.push_back(shown + ": skipped, binary (holds a NUL byte)");
    return true;
  }
  const ScanResult scanned = scanner_.Scan(bytes, KindOfFile(shown), request_.encoding);
  if (!scanned.decodable) {
    return Fail(shown + EncodingComplaint(scanned) + " (first bad byte at offset " +
                std::to_string(scanned.badOffset) + ")");
  }
  result_.files.push_back(shown);
  ++taken_;
  for (const ScanNote& note : scanned.notes) {
    result_.notes.push_back(shown + ":" + std::to_string(note.line) + ": " + note.text);
  }
  for (const char32_t cp : scanned.characters)
    characters_[cp >> 6] |= std::uint64_t{1} << (cp & 63);
  return true;
}

std::string SourceWalk::EncodingComplaint(const ScanResult& scanned) const {
  if (scanned.encoding == SourceEncoding::kUtf8) return " is not valid UTF-8";
  return request_.encoding == SourceEncoding::kGbk ? " is not valid GBK"
                                                   : " is neither UTF-8 nor GBK";
}

// Reads a whole file into the buffer, refusing files beyond the size bound (also ones that grow
// past it while being read, or that report no size).
bool SourceWalk::Load(const fs::path& path, const std::string& shown) {
  const std::string tooLarge = shown + " is larger than 64 MiB, too large for a source file";
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (!error && size > kMaxSourceFileBytes) return Fail(tooLarge);
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(shown + ": cannot be read");
  const std::size_t chunk = error ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1;
  for (size_ = 0; in;) {
    if (size_ > kMaxSourceFileBytes) return Fail(tooLarge);
    if (size_ + chunk > room_) {
      room_ = std::max(size_ + chunk, 2 * room_);
      auto larger = std::make_unique_for_overwrite<char[]>(room_);
      std::copy_n(buffer_.get(), size_, larger.get());
      buffer_ = std::move(larger);
    }
    in.read(buffer_.get() + size_, static_cast<std::streamsize>(chunk));
    size_ += static_cast<std::size_t>(in.gcount());
  }
  if (in.bad()) return Fail(shown + ": cannot be read");
  return size_ <= kMaxSourceFileBytes || Fail(tooLarge);
}

}  // namespace

SourceText ReadSourceText(const SourceRequest& request, GbkDecoder& gbk) {
  return SourceWalk(request, gbk).Run();
}

}  // namespace gw::cli

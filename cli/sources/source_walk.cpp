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

// Paths in messages and reports are written with the platform's separator alone: Windows takes
// '/' too, but "Z:\fw\big5/b5.c" reads as two spellings of one path.
constexpr char kSeparator = fs::path::preferred_separator == '\\' ? '\\' : '/';

std::string WithNativeSeparators(std::string path) {
  if (kSeparator == '\\') std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// A walked file's path as the user would write it: the folder as given, then the relative part.
std::string Joined(std::string_view folder, std::string_view name) {
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  return std::string(folder) + (separated ? "" : std::string(1, kSeparator)) + std::string(name);
}

// A folder's absolute path as patterns spell paths: "home/me/fw/src".
std::string AbsoluteParts(const fs::path& folder) {
  std::error_code error;
  std::string parts = Utf8Of(fs::absolute(folder, error).lexically_normal());
  std::replace(parts.begin(), parts.end(), '\\', '/');
  while (!parts.empty() && parts.back() == '/') parts.pop_back();
  return parts.substr(std::min(parts.size(), parts.find_first_not_of('/')));
}

// Build trees hold copies and generated files, not the firmware's own sources.
bool IsBuildFolderName(std::string_view name) {
  return name == "build" || name.starts_with("build-") || name.starts_with("build_") ||
         name.starts_with("cmake-build-") || name == "_build" || name == "out" ||
         name == "CMakeFiles" || name == "node_modules";
}

// Patterns of one option, each counting the files and folders it matched.
class PatternList {
 public:
  explicit PatternList(const std::vector<std::string>& texts) : hits_(texts.size(), 0) {
    for (const std::string& text : texts) patterns_.emplace_back(text);
  }
  bool empty() const { return patterns_.empty(); }
  // Whether any pattern matches; every one that does counts it.
  bool Match(const PatternTarget& target) {
    bool matched = false;
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
      if (patterns_[i].Matches(target)) matched = true, ++hits_[i];
    }
    return matched;
  }
  // The last pattern that matches, or size() when none does.
  std::size_t Last(const PatternTarget& target) {
    std::size_t last = patterns_.size();
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
      if (patterns_[i].Matches(target)) last = i, ++hits_[i];
    }
    return last;
  }
  std::size_t size() const { return patterns_.size(); }
  const PathPattern& operator[](std::size_t i) const { return patterns_[i]; }
  std::size_t hits(std::size_t i) const { return hits_[i]; }

 private:
  std::vector<PathPattern> patterns_;
  std::vector<std::size_t> hits_;
};

std::vector<std::string> RulePatterns(const std::vector<EncodingRule>& rules) {
  std::vector<std::string> patterns;
  for (const EncodingRule& rule : rules) patterns.push_back(rule.pattern);
  return patterns;
}

// Text in an encoding of two or four bytes a character holds NUL bytes.
bool IsWideEncoding(const std::string& name) {
  std::string folded;
  for (const char c : name) {
    if (c != '-' && c != '_') folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return folded.starts_with("utf16") || folded.starts_with("utf32") || folded.starts_with("ucs2") ||
         folded.starts_with("ucs4");
}

// Text in UTF-16 without a byte-order mark has a NUL in every other byte where it is ASCII.
std::string Utf16Guess(std::string_view bytes) {
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) (i % 2 ? odd : even) += bytes[i] == '\0';
  if (bytes.size() % 2 != 0 || 4 * (even + odd) < bytes.size()) return {};
  if (even == 0) return "utf-16le";
  if (odd == 0) return "utf-16be";
  return {};
}

class SourceWalk {
 public:
  SourceWalk(const SourceRequest& request, GbkDecoder& gbk)
      : request_(request),
        scanner_(gbk),
        characters_(0x110000 / 64, 0),
        includes_(request.includes),
        excludes_(request.excludes),
        encodings_(RulePatterns(request.encodings)) {}
  SourceText Run();

 private:
  bool TakesFile(const PatternTarget& target, bool included);
  bool SkipsFolder(const fs::path& folder, const PatternTarget& target);
  bool Walk(const fs::path& folder, const std::string& shown, const std::string& relative,
            bool included);
  bool ReadFile(const fs::path& path, const std::string& shown, const PatternTarget& target,
                bool named);
  void Gather(ScanResult& scanned, const std::string& shown);
  bool Skip(const std::string& shown, const std::string& why) {
    result_.notes.push_back(shown + ": skipped, " + why);
    result_.skipped.push_back(shown + ": " + why);
    return true;
  }
  bool Load(const fs::path& path, const std::string& shown, bool named, bool* loaded);
  void WarnOfUnmatchedPatterns();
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
  std::string above_;      // the walked folder's absolute path, for patterns that reach above it
  PatternList includes_, excludes_, encodings_;
};

SourceText SourceWalk::Run() {
  for (const std::string& asked : request_.paths) {
    const fs::path path = PathOf(asked);
    const std::string given = WithNativeSeparators(asked);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
      Fail(given + ": no such file or folder");
    } else if (error) {
      Fail(given + ": cannot be read (" + error.message() + ")");
    } else if (fs::is_directory(status)) {
      taken_ = 0;
      above_ = AbsoluteParts(path);
      if (Walk(path, given, "", false) && taken_ == 0) {
        // With --include, the patterns chose the files: a warning below names any that matched
        // nothing.
        result_.warnings.push_back(
            given + (includes_.empty() ? ": the folder holds no file to read texts from"
                                       : ": no file of the folder matches an --include pattern"));
      }
    } else {
      // A file named is matched by its name, and by its path from any folder above it.
      const std::string name = Utf8Of(path.filename());
      above_ = AbsoluteParts(path.parent_path());
      ReadFile(path, given, PatternTarget{name, name, above_, false}, true);
    }
    if (!result_.ok) return std::move(result_);
  }
  for (std::size_t word = 0; word < characters_.size(); ++word) {
    for (std::uint64_t bits = characters_[word]; bits != 0; bits &= bits - 1) {
      result_.characters.push_back(static_cast<char32_t>(word * 64 + std::countr_zero(bits)));
    }
  }
  WarnOfUnmatchedPatterns();
  return std::move(result_);
}

// A folder an include names gives every file under it.
bool SourceWalk::TakesFile(const PatternTarget& target, bool included) {
  if (excludes_.Match(target)) return false;
  if (includes_.empty()) return KindOfFile(target.name) != SourceKind::kPlainText;
  return includes_.Match(target) || included;
}

bool SourceWalk::SkipsFolder(const fs::path& folder, const PatternTarget& target) {
  if (target.name.starts_with('.') || IsBuildFolderName(target.name)) return true;
  if (excludes_.Match(target)) return true;
  std::error_code error;
  return fs::exists(folder / "CMakeCache.txt", error);  // a build tree under any name
}

bool SourceWalk::Walk(const fs::path& folder, const std::string& shown, const std::string& relative,
                      bool included) {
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
      const PatternTarget folderTarget{name, inner, above_, true};
      if (link || SkipsFolder(entry.path(), folderTarget)) continue;
      const bool inside = included || (!includes_.empty() && includes_.Match(folderTarget));
      if (!Walk(entry.path(), path, inner, inside)) return false;
    } else if (fs::is_regular_file(target)) {
      const PatternTarget file{name, inner, above_, false};
      if (TakesFile(file, included) && !ReadFile(entry.path(), path, file, false)) return false;
    } else if (link && !fs::exists(target) && TakesFile({name, inner, above_, false}, included)) {
      Skip(path, "a broken link");
    }
    // Pipes, sockets and devices are never read: a pipe would hold the walk up.
  }
  return true;
}

bool SourceWalk::ReadFile(const fs::path& path, const std::string& shown,
                          const PatternTarget& target, bool named) {
  if (!seen_.insert(shown).second) return true;
  bool loaded = false;
  if (!Load(path, shown, named, &loaded)) return false;
  if (!loaded) return true;
  const std::string_view bytes(buffer_.get(), size_);
  const std::size_t rule = encodings_.Last(target);
  const std::string& encoding =
      rule < encodings_.size() ? request_.encodings[rule].encoding : request_.encoding;
  const bool marked = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!marked && !IsWideEncoding(encoding) && bytes.find('\0') != std::string_view::npos) {
    if (named) return Fail(shown + " holds NUL bytes: it is not a text file");
    const std::string guess = Utf16Guess(bytes);
    return Skip(shown, "binary (holds a NUL byte)" +
                           (guess.empty() ? std::string()
                                          : "; it reads as " + guess +
                                                " text without a byte-order mark: "
                                                "--source-encoding '" +
                                                shown + "=" + guess + "' reads it"));
  }
  ScanResult scanned =
      scanner_.Scan(bytes, ScanSettings{KindOfFile(shown), encoding, request_.exec, request_.kept,
                                        request_.target, request_.listStrings});
  Gather(scanned, shown);
  return true;
}

void SourceWalk::Gather(ScanResult& scanned, const std::string& shown) {
  const std::size_t file = result_.files.size();
  result_.files.push_back(shown);
  result_.encodings.push_back(scanned.encoding);
  ++taken_;
  for (const ScanNote& note : scanned.notes) {
    result_.notes.push_back(shown + ":" + std::to_string(note.line) + ": " + note.text);
  }
  for (PlacedText& found : scanned.traced) {
    result_.traced.push_back({file, found.place, found.character, {}});
  }
  for (PlacedText& found : scanned.undecodable) {
    result_.undecodable.push_back({file, found.place, 0, std::move(found.bytes)});
  }
  for (const SourcePlace& place : scanned.binary) result_.binary.push_back({file, place, 0, {}});
  for (SourceString& string : scanned.strings)
    result_.strings.push_back({file, string.place, std::move(string.text)});
  if (!scanned.binary.empty()) {
    const char* charset = ExecCharsetName(request_.exec);
    result_.notes.push_back(
        shown + ":" + std::to_string(scanned.binary.front().line) + ": escaped bytes that are no " +
        charset + " text (binary data) give no characters: " +
        std::to_string(scanned.binary.size()) + " run(s) in this file, the first here");
  }
  if (!scanned.looksLike.empty()) {
    std::string lower = scanned.looksLike;
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    result_.warnings.push_back(shown + ": read as " + scanned.encoding + ", its text looks like " +
                               scanned.looksLike +
                               " (kana and hanzi GB2312 lacks); --source-encoding '" + shown + "=" +
                               lower + "' reads it as " + scanned.looksLike +
                               (lower == "big5" && request_.target != Charset::kBig5
                                    ? ", and if the target's strings are Big5, --charset big5 "
                                      "exports Big5 codes and reads such files as Big5"
                                    : ""));
  }
  if (scanned.utf8Escapes > 0) {
    result_.warnings.push_back(
        shown + ":" + std::to_string(scanned.firstUtf8Escape.line) + ": " +
        std::to_string(scanned.utf8Escapes) + " run(s) of escaped bytes, taken as " +
        ExecCharsetName(request_.exec) +
        ", are valid UTF-8, as the file is: a compiler that keeps UTF-8 (gcc's default) makes "
        "them UTF-8 characters, and --exec-charset utf-8 reads them so");
  }
  if (!scanned.betterEncoding.empty()) {
    result_.warnings.push_back(shown + ": read as " + scanned.encoding + ", " +
                               std::to_string(scanned.undecodable.size()) +
                               " byte sequence(s) of its text are no character; read as " +
                               scanned.betterEncoding + ", as it looks, " +
                               std::to_string(scanned.betterUndecodable) +
                               ": is --source-encoding wrong for it?");
  }
  for (const char32_t cp : scanned.characters)
    characters_[cp >> 6] |= std::uint64_t{1} << (cp & 63);
}

void SourceWalk::WarnOfUnmatchedPatterns() {
  const auto warn = [this](const PatternList& list, const std::string& option,
                           const std::vector<std::string>& shown, const char* what) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list.hits(i) != 0) continue;
      std::string line = option + " '" + shown[i] + "' matched " + what;
      if (list[i].anchored() && !list[i].text().starts_with("**/")) {
        line +=
            " (a pattern with a '/' is matched from a walked folder, or a folder above it; "
            "'**/" +
            list[i].text() + "' matches at any depth)";
      }
      result_.warnings.push_back(line);
    }
  };
  warn(includes_, "--include", request_.includes, "no file or folder of the folders walked");
  warn(excludes_, "--exclude", request_.excludes, "no file or folder of the folders walked");
  std::vector<std::string> rules;
  for (const EncodingRule& rule : request_.encodings)
    rules.push_back(rule.pattern + "=" + rule.encoding);
  warn(encodings_, "--source-encoding", rules, "no file read");
}

// Reads a whole file into the buffer. A file beyond the size bound (also one that grows past it
// while being read, or that reports no size) is refused when named, and skipped in a walk.
bool SourceWalk::Load(const fs::path& path, const std::string& shown, bool named, bool* loaded) {
  const auto tooLarge = [&] {
    return named ? Fail(shown + " is larger than 64 MiB, too large for a source file")
                 : Skip(shown, "larger than 64 MiB, too large for a source file");
  };
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (!error && size > kMaxSourceFileBytes) return tooLarge();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(shown + ": cannot be read");
  const std::size_t chunk = error ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1;
  for (size_ = 0; in;) {
    if (size_ > kMaxSourceFileBytes) return tooLarge();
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
  if (size_ > kMaxSourceFileBytes) return tooLarge();
  *loaded = true;
  return true;
}

}  // namespace

SourceText ReadSourceText(const SourceRequest& request, GbkDecoder& gbk) {
  return SourceWalk(request, gbk).Run();
}

}  // namespace gw::cli

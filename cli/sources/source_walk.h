// Room cli/sources/: the characters a firmware shows, read from its source files, and what an
// export leaves out of them; may use cli/text/ and cli/system/.
// Finds the source files named, or under the folders named, and reads the characters they hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gbk.h"
#include "source_scan.h"

namespace gw::cli {

// Larger files are refused: no source file is that large, and reading one whole must stay cheap.
constexpr std::uintmax_t kMaxSourceFileBytes = std::uintmax_t{64} << 20;

// A source encoding for the files a pattern matches ("lang/*_tw.h=big5").
struct EncodingRule {
  std::string pattern;
  std::string encoding;
};

struct SourceRequest {
  std::vector<std::string> paths;       // files and folders, UTF-8, as the user wrote them
  std::vector<std::string> includes;    // patterns; without any, walks take C/C++, gettext and JSON
  std::vector<std::string> excludes;    // patterns that drop files and prune folders from walks
  std::string encoding;                 // every file's, unless a rule names one; empty: detected
  std::vector<EncodingRule> encodings;  // the last rule that matches a file names its encoding
  ExecCharset exec = ExecCharset::kGbk;
  const CharacterSet* kept = nullptr;  // when given, every place of another character is traced
  Charset target = Charset::kGb2312;   // the charset of the target's strings
  bool listStrings = false;            // each text is listed with its file and place too
};

// Something found in a file that was read, at its place.
struct FoundText {
  std::size_t file = 0;  // in SourceText::files
  SourcePlace place;
  char32_t character = 0;  // a character traced
  std::string bytes;       // text that is no character
};

// A text of a file that was read, at its place (SourceString).
struct FoundString {
  std::size_t file = 0;  // in SourceText::files
  SourcePlace place;
  std::string text;  // UTF-8
};

struct SourceText {
  bool ok = true;
  std::string error;                   // when !ok: what failed, naming the path
  std::vector<std::string> files;      // read, as named or walked ("src/ui/menu.c")
  std::vector<std::string> encodings;  // what each file was read as ("GBK")
  std::vector<char32_t> characters;    // distinct over all files, ascending
  std::vector<FoundText> traced;       // every place of a character the request's set lacks
  std::vector<FoundText> undecodable;  // text that is no character in its file's encoding
  std::vector<FoundText> binary;       // runs of escaped bytes that are no text: binary data
  std::vector<FoundString> strings;    // when the request lists them: by file, in file order
  std::vector<std::string> notes;      // "path:line: text", or "path: text" for a whole file
  std::vector<std::string> skipped;    // "path: why" for each file a walk left out whole
  // A folder that held no file to read, a pattern that matched nothing, a file that looks like
  // another encoding than it was read in.
  std::vector<std::string> warnings;
};

// Reads every file named and every matching file of the folders named, in a sorted order. Only a
// path that is missing or can't be read, or a file named directly that is no text, fails it.
SourceText ReadSourceText(const SourceRequest& request, GbkDecoder& gbk);

// Whether a glob matches a name or a '/'-separated relative path: '*' and '?' stop at '/', "**"
// does not ("**/" also matches no folder at all), "[...]" is a set, "[!...]" or "[^...]" its
// complement.
bool GlobMatches(std::string_view glob, std::string_view path);

// A file or folder a pattern is matched against.
struct PatternTarget {
  std::string_view name;      // "menu.c"
  std::string_view relative;  // from the walked folder: "ui/menu.c"
  std::string_view above;     // the walked folder's own absolute path: "home/me/fw/src"
  bool folder = false;
};

// A path pattern as .gitignore has them: one without a '/' matches a name at any depth; one with
// a '/' matches the path from the walked folder, or from a folder above it ("src/ui/menu.c" when
// src is walked), so that it holds however the folder was given; a leading '/' ties it to the
// walked folder alone; a trailing '/' matches folders only.
class PathPattern {
 public:
  explicit PathPattern(std::string text);
  bool Matches(const PatternTarget& target) const;
  const std::string& text() const { return text_; }
  bool anchored() const { return anchored_; }

 private:
  std::string text_;
  std::string glob_;
  bool anchored_ = false;
  bool rooted_ = false;
  bool foldersOnly_ = false;
};

}  // namespace gw::cli

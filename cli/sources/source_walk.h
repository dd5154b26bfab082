// Room cli/sources/: the characters a firmware shows, read from its source files; may use
// cli/system/ and the standard library only.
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

struct SourceRequest {
  std::vector<std::string> paths;     // files and folders, UTF-8, as the user wrote them
  std::vector<std::string> includes;  // globs; without any, walks take C/C++, gettext and JSON
  std::vector<std::string> excludes;  // globs that drop files and prune folders from walks
  SourceEncoding encoding = SourceEncoding::kDetect;
};

struct SourceText {
  bool ok = true;
  std::string error;                  // when !ok: what failed, naming the path
  std::vector<std::string> files;     // read, as named or walked ("src/ui/menu.c")
  std::vector<char32_t> characters;   // distinct over all files, ascending
  std::vector<std::string> notes;     // "path:line: text", or "path: text" for a whole file
  std::vector<std::string> warnings;  // a folder that held no file to read
};

// Reads every file named and every matching file of the folders named, in a sorted order.
SourceText ReadSourceText(const SourceRequest& request, GbkDecoder& gbk);

// Whether a glob matches a name or a '/'-separated relative path: '*' and '?' stop at '/', "**"
// does not ("**/" also matches no folder at all), "[...]" is a set, "[!...]" or "[^...]" its
// complement.
bool GlobMatches(std::string_view glob, std::string_view path);

}  // namespace gw::cli

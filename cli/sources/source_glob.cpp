// Matches the --include, --exclude and per-path encoding patterns against names and paths.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "source_text.h"
#include "source_walk.h"

namespace gw::cli {

namespace {

enum class Piece { kChar, kAny, kSet, kStar, kDoubleStar, kDoubleStarSlash };

struct GlobToken {
  Piece piece = Piece::kChar;
  char32_t c = 0;                                     // kChar
  bool negated = false;                               // kSet
  std::vector<std::pair<char32_t, char32_t>> ranges;  // kSet
};

// Code points, so that '?' and sets take a whole character of a UTF-8 name; a byte that is not
// UTF-8 stands for itself.
std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = p[pos];
    const std::size_t length = scan::DecodeUtf8(p + pos, text.size() - pos, &cp);
    out.push_back(length ? cp : p[pos]);
    pos += length ? length : 1;
  }
  return out;
}

// Reads "[...]" from its opening bracket; false (nothing read) when it is not closed.
bool ReadSet(const std::u32string& glob, std::size_t* pos, GlobToken* token) {
  std::size_t i = *pos + 1;
  token->piece = Piece::kSet;
  if (i < glob.size() && (glob[i] == '!' || glob[i] == '^')) token->negated = true, ++i;
  for (bool first = true; i < glob.size() && (first || glob[i] != ']'); first = false) {
    const char32_t low = glob[i];
    if (i + 2 < glob.size() && glob[i + 1] == '-' && glob[i + 2] != ']') {
      token->ranges.emplace_back(low, glob[i + 2]);
      i += 3;
    } else {
      token->ranges.emplace_back(low, low);
      ++i;
    }
  }
  if (i >= glob.size()) return false;
  *pos = i + 1;
  return true;
}

std::vector<GlobToken> Tokens(const std::u32string& glob) {
  std::vector<GlobToken> tokens;
  for (std::size_t pos = 0; pos < glob.size();) {
    GlobToken token;
    token.c = glob[pos];
    if (glob.compare(pos, 3, U"**/") == 0) {
      token.piece = Piece::kDoubleStarSlash, pos += 3;
    } else if (glob.compare(pos, 2, U"**") == 0) {
      token.piece = Piece::kDoubleStar, pos += 2;
    } else if (glob[pos] == '*') {
      token.piece = Piece::kStar, ++pos;
    } else if (glob[pos] == '?') {
      token.piece = Piece::kAny, ++pos;
    } else if (glob[pos] != '[' || !ReadSet(glob, &pos, &token)) {
      token = GlobToken(), token.c = glob[pos], ++pos;  // an unclosed '[' is itself
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool InSet(const GlobToken& token, char32_t c) {
  bool found = false;
  for (const auto& [low, high] : token.ranges) found = found || (c >= low && c <= high);
  return found != token.negated;
}

// Whether a one-character piece takes c; only a '/' written in the glob takes a '/'.
bool TakesOne(const GlobToken& token, char32_t c) {
  switch (token.piece) {
    case Piece::kChar:
      return c == token.c;
    case Piece::kAny:
      return c != '/';
    case Piece::kSet:
      return c != '/' && InSet(token, c);
    default:
      return false;
  }
}

}  // namespace

// Tracks every text position the glob so far can end at, so that no pattern makes it slow.
bool GlobMatches(std::string_view glob, std::string_view path) {
  const std::u32string text = CodePoints(path);
  const std::size_t n = text.size();
  std::vector<char> reach(n + 1, 0), next(n + 1, 0);
  reach[0] = 1;
  for (const GlobToken& token : Tokens(CodePoints(glob))) {
    std::fill(next.begin(), next.end(), 0);
    bool open = false;  // a star's run that can still grow
    for (std::size_t j = 0; j <= n; ++j) {
      const bool slash = j < n && text[j] == '/';
      switch (token.piece) {
        case Piece::kChar:
        case Piece::kAny:
        case Piece::kSet:
          if (reach[j] && j < n && TakesOne(token, text[j])) next[j + 1] = 1;
          break;
        case Piece::kStar:
          open = open || reach[j];
          next[j] = open;
          if (slash) open = false;
          break;
        case Piece::kDoubleStar:
          open = open || reach[j];
          next[j] = open;
          break;
        case Piece::kDoubleStarSlash:  // nothing, or anything that ends with '/'
          next[j] = reach[j] || (open && j > 0 && text[j - 1] == '/');
          open = open || reach[j];
          break;
      }
    }
    std::swap(reach, next);
  }
  return reach[n] != 0;
}

namespace {

// A pattern as the paths it is matched with are spelt: '/' between folders, no "./" in front.
std::string PatternPath(std::string_view path) {
  std::string shown(path);
  std::replace(shown.begin(), shown.end(), '\\', '/');
  while (shown.starts_with("./")) shown.erase(0, 2);
  return shown;
}

}  // namespace

PathPattern::PathPattern(std::string text) : text_(std::move(text)), glob_(PatternPath(text_)) {
  if (glob_.size() > 1 && glob_.back() == '/') {
    foldersOnly_ = true;
    glob_.pop_back();
  }
  if (glob_.starts_with('/')) {
    rooted_ = true;
    glob_.erase(0, 1);
  }
  anchored_ = rooted_ || glob_.find('/') != std::string::npos;
}

bool PathPattern::Matches(const PatternTarget& target) const {
  if (foldersOnly_ && !target.folder) return false;
  if (!anchored_) return GlobMatches(glob_, target.name);
  if (GlobMatches(glob_, target.relative)) return true;
  if (rooted_) return false;
  std::string path(target.relative);
  for (std::string_view above = target.above; !above.empty();) {
    const std::size_t slash = above.rfind('/');
    path =
        std::string(slash == std::string_view::npos ? above : above.substr(slash + 1)) + "/" + path;
    if (GlobMatches(glob_, path)) return true;
    above = slash == std::string_view::npos ? std::string_view() : above.substr(0, slash);
  }
  return false;
}

}  // namespace gw::cli

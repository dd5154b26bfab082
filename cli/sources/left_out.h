// What the selection left out of an export, and every place it came from: for the warning, the
// --report file and --strict.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "code_space.h"

namespace gw::cli {

enum class LeftOutWhy {
  kNoGbkCode,       // the charset (GBK for GB2312) has no code for the character
  kBeyondBmp,       // Unicode: a code point a file's 16-bit codes can't hold
  kOutsideGb2312,   // GBK has one, GB2312 (the charset asked for) not
  kOutsideCharset,  // a control, the euro sign's single byte, or a code the charset leaves out
  kUndecodable,     // bytes of text that are no character in their file's encoding
};

// A file's line and column (in characters, from 1), or a text given on the command line ("--text",
// line 0).
struct LeftOutPlace {
  std::string file;
  std::size_t line = 0;
  std::size_t column = 0;
  std::string Text() const;      // "src/menu.c:3:17"
  std::string FileLine() const;  // "src/menu.c:3"
};

struct LeftOutItem {
  LeftOutWhy why = LeftOutWhy::kNoGbkCode;
  char32_t character = 0;  // the character, unless undecodable
  std::string bytes;       // undecodable: the bytes
  std::string encoding;    // undecodable: what they are not valid in
  std::vector<LeftOutPlace> places;
};

class LeftOutList {
 public:
  // Each character or byte sequence is one item, listed in the order it first comes.
  void AddCharacter(char32_t character, LeftOutWhy why, LeftOutPlace place);
  void AddBytes(const std::string& bytes, const std::string& encoding, LeftOutPlace place);
  // Runs of escaped bytes that are binary data, and files a walk left out whole: they are no
  // text, so they don't count as left out, but the report names them.
  void AddBinary(LeftOutPlace place) { binary_.push_back(std::move(place)); }
  void AddSkippedFile(std::string line) { skipped_.push_back(std::move(line)); }

  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  const std::vector<LeftOutItem>& items() const { return items_; }

  // The warning lines: what was left out, the first few of each kind (all of them when `all`) with
  // the first place each came from, and what would hold them.
  std::vector<std::string> WarningLines(Charset charset, bool all) const;
  // The report: every item with every place, then the binary runs and the skipped files.
  std::string ReportText(Charset charset) const;

 private:
  std::vector<LeftOutItem> items_;
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<LeftOutPlace> binary_;
  std::vector<std::string> skipped_;
};

// A character as the user should see it in a message: itself in quotes, or U+XXXX when it draws
// nothing visible (controls, spaces other than the space, joiners, line and paragraph separators,
// marks of direction and the like).
std::string ShownCharacter(char32_t character);

}  // namespace gw::cli

// Reads the characters a firmware shows out of one source file: C/C++, gettext, JSON or text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gbk.h"

namespace gw::cli {

enum class SourceKind { kCSource, kGettext, kJson, kPlainText };
enum class SourceEncoding { kDetect, kUtf8, kGbk };

// The kind a file's name says, by its extension in any case: C and C++ sources and headers,
// .po/.pot, .json; anything else is plain text.
SourceKind KindOfFile(std::string_view fileName);

struct ScanNote {
  std::size_t line = 0;  // 1-based
  std::string text;
};

struct ScanResult {
  bool decodable = true;      // false: not valid in its encoding, and nothing was read
  std::size_t badOffset = 0;  // then: the first byte that is not, from the start of the file
  SourceEncoding encoding = SourceEncoding::kUtf8;  // kUtf8 or kGbk: the one used (or tried last)
  std::vector<char32_t> characters;  // distinct, ascending, without control characters
  std::vector<ScanNote> notes;
};

// Scans one file after another, keeping what they share: the GBK codes decoded so far and the
// character bitmap.
class SourceScanner {
 public:
  explicit SourceScanner(GbkDecoder& gbk);
  ~SourceScanner();
  SourceScanner(const SourceScanner&) = delete;
  SourceScanner& operator=(const SourceScanner&) = delete;

  // Detecting, a UTF-8 byte-order mark or valid UTF-8 means UTF-8, else valid GBK means GBK.
  ScanResult Scan(std::string_view bytes, SourceKind kind, SourceEncoding encoding);

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
};

// One file on its own.
ScanResult ScanSource(std::string_view bytes, SourceKind kind, SourceEncoding encoding,
                      GbkDecoder& gbk);

}  // namespace gw::cli

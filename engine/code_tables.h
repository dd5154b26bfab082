// The tables of the double-byte charsets: which two-byte codes hold a character, and which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "gbk_code_table.h"

namespace gw {

// A character iconv writes as a code other than the first one whose character it is.
struct CodeEncoding {
  char16_t character;
  std::uint16_t code;
};

struct CodeTable {
  const GbkRun* runs;  // ascending by lead byte, then by trail byte
  std::size_t runCount;
  const char16_t* characters;  // the character of each code of the runs, in their order
  std::size_t characterCount;
  const CodeEncoding* encodings;
  std::size_t encodingCount;
};

extern const CodeTable kGbkTable;       // GBK, code page 936
extern const CodeTable kBig5Table;      // Big5, code page 950
extern const CodeTable kShiftJisTable;  // Shift-JIS, code page 932
extern const CodeTable kEucKrTable;     // EUC-KR and the Unified Hangul Code, code page 949

}  // namespace gw

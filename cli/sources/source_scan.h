// Reads the characters a firmware shows out of one source file: C/C++, gettext, JSON or text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code_space.h"
#include "gbk.h"

namespace gw::cli {

namespace scan {
struct Findings;
}

enum class SourceKind { kCSource, kGettext, kJson, kPlainText };

// What the compiler turns a plain literal into, and so what its byte escapes are bytes of: GBK,
// UTF-8, or the charset of the target's strings.
enum class ExecCharset { kGbk, kUtf8, kBig5, kShiftJis, kEucKr };

// As messages name it: "GBK", "UTF-8", "Big5".
const char* ExecCharsetName(ExecCharset charset);

// The kind a file's name says, by its extension in any case: C and C++ sources and headers (the
// Arduino and template ones too), .po/.pot, .json; anything else is plain text.
SourceKind KindOfFile(std::string_view fileName);

// Whether a name given for a source encoding is one the scan can read ("utf-8", "GBK", "big5",
// "UTF-16LE", anything iconv converts).
bool IsKnownSourceEncoding(const std::string& name);

// Characters, one bit each.
class CharacterSet {
 public:
  CharacterSet() : words_(0x110000 / 64, 0) {}
  void Add(char32_t c) {
    if (c <= 0x10FFFF) words_[c >> 6] |= std::uint64_t{1} << (c & 63);
  }
  bool Has(char32_t c) const { return c <= 0x10FFFF && (words_[c >> 6] >> (c & 63) & 1) != 0; }

 private:
  std::vector<std::uint64_t> words_;
};

// Where something lies in a file: the line, and the column in characters, both from 1.
struct SourcePlace {
  std::size_t line = 0;
  std::size_t column = 0;
};

// A character found where it is, or the bytes of text that are no character.
struct PlacedText {
  SourcePlace place;
  char32_t character = 0;
  std::string bytes;
};

struct ScanNote {
  std::size_t line = 0;  // 1-based
  std::string text;
};

struct ScanSettings {
  SourceKind kind = SourceKind::kCSource;
  std::string encoding;  // empty: detected; else a name IsKnownSourceEncoding takes
  ExecCharset exec = ExecCharset::kGbk;
  // When given, every place of a character outside it is traced (the characters an export holds).
  const CharacterSet* kept = nullptr;
  // The charset the target's strings are in: detecting, a file that is not UTF-8 is read in it
  // when every byte of it reads (Big5, Shift-JIS, EUC-KR), before GBK is tried.
  Charset target = Charset::kGb2312;
  // Each text is listed with its place, as well as its characters gathered.
  bool listStrings = false;
};

// One text the firmware holds where it is: a string literal (adjacent ones joined, as the
// compiler joins them), a translation, a JSON value, a line of a plain text file. UTF-8, escapes
// read (a line break is '\n'); bytes that are no character in the file's encoding are U+FFFD.
struct SourceString {
  SourcePlace place;
  std::string text;
};

struct ScanResult {
  std::string encoding;              // what the file was read as: "UTF-8", "GBK", "UTF-16LE", ...
  std::vector<char32_t> characters;  // distinct, ascending, without control characters
  std::vector<PlacedText> traced;    // every place of a character settings.kept lacks
  // Text (a literal's own characters, a whole plain text) that is no character in the encoding.
  std::vector<PlacedText> undecodable;
  // Runs of escaped bytes that are no text in the execution charset: binary data, left out.
  std::vector<SourcePlace> binary;
  std::vector<ScanNote> notes;
  // Detecting, another encoding the file's text looks like ("Big5"); it was read as detected.
  std::string looksLike;
  std::vector<SourceString> strings;  // in file order, when the settings ask for them
  // Runs of escaped bytes of a UTF-8 file, taken in another execution charset, that are valid
  // UTF-8: how many, and where the first is.
  std::size_t utf8Escapes = 0;
  SourcePlace firstUtf8Escape;
  // With an encoding named: what detection reads the file as, when that leaves far fewer bytes of
  // its text undecoded, and how many it leaves.
  std::string betterEncoding;
  std::size_t betterUndecodable = 0;
};

// Scans one file after another, keeping what they share: the GBK codes decoded so far and the
// character bitmap.
class SourceScanner {
 public:
  explicit SourceScanner(GbkDecoder& gbk);
  ~SourceScanner();
  SourceScanner(const SourceScanner&) = delete;
  SourceScanner& operator=(const SourceScanner&) = delete;

  // Never fails: text that can't be read is reported and left out, and bytes outside text are
  // never looked at as characters. Detecting, a byte-order mark (UTF-8, UTF-16) says the
  // encoding; else valid UTF-8 means UTF-8, valid GBK means GBK, and a file that is neither is
  // read in the one of the two that leaves fewer bytes of its text undecoded (UTF-8 on a tie).
  ScanResult Scan(std::string_view bytes, const ScanSettings& settings);

 private:
  struct Tables;
  void Read(std::string_view text, bool gbk, const ScanSettings& settings, scan::Findings* findings,
            std::vector<char32_t>* characters);
  void CompareWithDetection(std::string_view bytes, const ScanSettings& settings,
                            ScanResult* named);
  std::unique_ptr<Tables> tables_;
};

// One file on its own.
ScanResult ScanSource(std::string_view bytes, const ScanSettings& settings, GbkDecoder& gbk);

}  // namespace gw::cli

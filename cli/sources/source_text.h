// Building blocks of the source scan: bitmap, GBK code table, decoding, collector, reader and C
// literals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gbk.h"
#include "source_scan.h"
#include "utf8.h"

namespace gw::cli::scan {

enum class TextEncoding { kUtf8, kGbk };

// Distinct code points, kept as bits; a summary of the words in use makes taking them out and
// clearing cost little, since one scanner serves many files.
class CodePointSet {
 public:
  CodePointSet() : words_(kWords, 0), summary_(kWords / 64, 0) {}
  // Control characters (C0, DEL and C1) are not text a display shows: "\177ELF" is a magic
  // number, not a glyph.
  void Add(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp > 0x10FFFF) return;
    const std::size_t word = cp >> 6;
    words_[word] |= std::uint64_t{1} << (cp & 63);
    summary_[word >> 6] |= std::uint64_t{1} << (word & 63);
  }
  // Appends the characters in ascending order and leaves the set empty.
  void TakeInto(std::vector<char32_t>* out);

 private:
  static constexpr std::size_t kWords = 0x110000 / 64;
  std::vector<std::uint64_t> words_;
  std::vector<std::uint64_t> summary_;
};

// The decoder's answers, asked once per two-byte code: iconv per character would make large GBK
// files slow.
class GbkCodes {
 public:
  // The decoder is the engine's table now; the parameter stays for the callers that pass one.
  explicit GbkCodes(GbkDecoder& decoder);
  // The character of a lead and trail byte, or 0 when GBK has none.
  char32_t CodePoint(unsigned char lead, unsigned char trail) {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) return 0;
    char32_t& code = codes_[(lead - 0x81) * kTrails + (trail - 0x40)];
    if (code == kUnasked) code = Ask(lead, trail);
    return code;
  }

 private:
  static constexpr char32_t kUnasked = 0xFFFFFFFF;
  static constexpr std::size_t kTrails = 0xFE - 0x40 + 1;
  char32_t Ask(unsigned char lead, unsigned char trail);

  std::vector<char32_t> codes_;
};

// Length of the valid UTF-8 sequence at p (and its code point), or 0: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
inline std::size_t DecodeUtf8(const unsigned char* p, std::size_t left, char32_t* cp) {
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (length > left || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = value << 6 | (p[i] & 0x3F);
  }
  *cp = value;
  return length;
}

// Offset of the first byte that does not start a valid character, or bytes.size().
std::size_t FirstInvalidUtf8(std::string_view bytes);
std::size_t FirstInvalidGbk(std::string_view bytes, GbkCodes& gbk);

// How many bytes do not start a valid character (each counted once, the reading going on at the
// next byte).
std::size_t CountInvalidUtf8(std::string_view bytes);
std::size_t CountInvalidGbk(std::string_view bytes, GbkCodes& gbk);

// What a scan finds, by offset into the text it reads; the scan turns offsets into places.
struct OffsetText {
  std::size_t offset;
  char32_t character;
  std::string bytes;
};

struct Findings {
  // When listing: each text the file holds (a run of adjacent literals, a msgstr, a JSON value), in
  // UTF-8, at the offset of its first character.
  bool listing = false;
  std::vector<OffsetText> strings;
  std::vector<OffsetText> traced;
  std::vector<OffsetText> undecodable;
  std::vector<std::size_t> binary;
  std::vector<ScanNote> notes;
  // Of a GBK file's text: its two-byte characters, and those GB2312 would not write (kana, and
  // codes whose trail byte lies below GB2312's), which other encodings read as GBK give.
  std::size_t gbkPairs = 0;
  std::size_t oddGbkPairs = 0;
  // Runs of escaped bytes taken in another charset than UTF-8 that are valid UTF-8 all the same
  // (a UTF-8 source's "\302\260" meant as °), and where the first one is.
  std::size_t utf8Escapes = 0;
  std::size_t firstUtf8Escape = 0;
};

// Where a literal's characters go. Its own text is decoded in the file's encoding at once; the
// bytes its escapes give are bytes of the execution charset, and a run of them (over adjacent
// literals too) is decoded only when it ends, so that escapes can make up a character together.
// A run that is no text in that charset is binary data: it gives no character.
class TextCollector {
 public:
  TextCollector(CodePointSet& set, GbkCodes& gbk, TextEncoding fileEncoding, ExecCharset exec,
                const CharacterSet* kept, Findings& findings);

  TextEncoding FileEncoding() const { return fileEncoding_; }
  // The charset a plain literal's escapes are bytes of.
  ExecCharset PlainExec() const { return exec_; }
  // The charset of escaped bytes in texts that take the file's own encoding (gettext).
  ExecCharset FileCharset() const {
    return fileEncoding_ == TextEncoding::kGbk ? ExecCharset::kGbk : ExecCharset::kUtf8;
  }

  // Characters of the file's text, at their offset in it.
  void AppendText(std::string_view bytes, std::size_t offset) {
    if (!pending_.empty()) DecodePending();
    if (recording_) DecodeText(bytes, offset);
  }
  void AppendByte(unsigned char byte, ExecCharset charset, std::size_t offset) {
    if (!pending_.empty() && charset != pendingCharset_) DecodePending();
    pendingCharset_ = charset;
    pending_.push_back(static_cast<char>(byte));
    pendingOffsets_.push_back(offset);
  }
  void AppendCodePoint(char32_t cp, std::size_t offset) {
    if (!pending_.empty()) DecodePending();
    if (recording_) Take(cp, offset);
  }
  // Ends the text being listed without keeping it: a character literal is no text on its own.
  void DropListed() {
    if (!pending_.empty()) DecodePending();
    listed_.clear();
  }
  void Note(std::size_t line, std::string_view text) {
    if (recording_) findings_.notes.push_back({line, std::string(text)});
  }
  // Decodes the pending run and ends the text being listed; every token does it, so the empty
  // case stays inline.
  void Flush() {
    if (!pending_.empty()) DecodePending();
    if (!listed_.empty()) EndListed();
  }
  // Off: literals are read (to know where they end) but give no characters and no notes.
  void SetRecording(bool on) {
    Flush();
    recording_ = on;
  }

 private:
  void Take(char32_t cp, std::size_t offset) {
    set_.Add(cp);
    if (findings_.listing) List(cp, offset);
    if (kept_ && cp >= 0x80 && !kept_->Has(cp) && !IsControl(cp))
      findings_.traced.push_back({offset, cp, {}});
  }
  static bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }
  void DecodeText(std::string_view bytes, std::size_t offset);
  void DecodePending();
  void List(char32_t cp, std::size_t offset) {
    if (listed_.empty()) listedOffset_ = offset;
    AppendUtf8(cp, &listed_);
  }
  void EndListed();

  CodePointSet& set_;
  GbkCodes& gbk_;
  TextEncoding fileEncoding_;
  ExecCharset exec_;
  const CharacterSet* kept_;
  Findings& findings_;
  std::string pending_;
  std::vector<std::size_t> pendingOffsets_;  // where each pending byte's escape starts
  std::vector<std::pair<std::size_t, char32_t>> decoded_;
  ExecCharset pendingCharset_ = ExecCharset::kGbk;
  bool recording_ = true;
  std::string listed_;  // the text being listed, UTF-8
  std::size_t listedOffset_ = 0;
};

// Whether a GBK lead and trail byte stand at pos. A lead byte takes the next byte only when that
// is a trail byte: a stray byte is a character of its own, so it never swallows the quote or line
// break after it.
inline bool IsGbkPairAt(std::string_view text, std::size_t pos) {
  const CodeSpace& gbk = CodeSpaceOf(Charset::kGbk);
  return pos + 1 < text.size() && gbk.IsLeadByte(static_cast<unsigned char>(text[pos])) &&
         gbk.IsTrailByte(static_cast<unsigned char>(text[pos + 1]));
}

// The bytes a span may hold, one flag per byte value.
using ByteClass = std::array<bool, 256>;

template <typename Predicate>
constexpr ByteClass MakeByteClass(Predicate holds) {
  ByteClass bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = holds(c) && c != '\\' && c != '\n';
  return bytes;
}

// A text as the compiler's second phase sees it when splices are on: a backslash at the end of a
// line joins it with the next. In GBK files a two-byte character is one step, so a trail byte
// 0x5C is never taken for a backslash.
class Reader {
 public:
  static constexpr int kEnd = -1;

  Reader(std::string_view text, bool gbk, bool splices)
      : text_(text), gbk_(gbk), splices_(splices) {
    SkipSplices();
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  int Peek() const { return AtEnd() ? kEnd : Byte(pos_); }
  // The character after the current one.
  int PeekNext() const;
  void Advance() {
    const unsigned char c = Byte(pos_);
    if (c == '\n') ++line_;
    pos_ += StepAt(pos_);
    SkipSplices();
  }
  // Steps over the characters whose first byte is in the class, as one span. A backslash or a line
  // break is never in it, so the span holds no splice and the line stays the same.
  std::string_view TakeSpan(const ByteClass& bytes) {
    const std::size_t start = pos_, size = text_.size();
    std::size_t pos = pos_;
    if (gbk_) {
      while (pos < size && bytes[Byte(pos)]) pos += StepAt(pos);
    } else {
      while (pos < size && bytes[Byte(pos)]) ++pos;
    }
    pos_ = pos;
    SkipSplices();
    return text_.substr(start, pos - start);
  }
  // Past the current character, known to be ASCII and no line break.
  void AdvanceAscii() {
    ++pos_;
    SkipSplices();
  }
  // The bytes of the current character (one, or two for a GBK character).
  std::string_view Current() const { return text_.substr(pos_, StepAt(pos_)); }
  std::size_t Line() const { return line_; }
  std::size_t Pos() const { return pos_; }
  std::string_view Text() const { return text_; }
  // Moves to a position past text read directly (a raw string).
  void Seek(std::size_t pos, std::size_t line) {
    pos_ = pos;
    line_ = line;
    SkipSplices();
  }

 private:
  unsigned char Byte(std::size_t pos) const { return static_cast<unsigned char>(text_[pos]); }
  std::size_t StepAt(std::size_t pos) const { return gbk_ && IsGbkPairAt(text_, pos) ? 2 : 1; }
  // Past the splices at pos; counts their line breaks when lines is given.
  std::size_t PastSplices(std::size_t pos, std::size_t* lines) const;
  void SkipSplices() {
    if (splices_ && pos_ < text_.size() && text_[pos_] == '\\') pos_ = PastSplices(pos_, &line_);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  bool gbk_;
  bool splices_;
};

// How a quoted literal's contents become characters.
struct LiteralForm {
  ExecCharset escapes;  // what its byte escapes are bytes of
  bool codeUnits;       // \x and octal escapes are code units (L, u, U literals), not bytes
  const char* what;     // "string literal", for notes
};

// Reads a quoted literal from its opening quote past the closing one, with C's escapes; one that
// is not closed is read to the end of its line and noted. Returns whether anything was inside.
bool ReadQuotedLiteral(Reader& reader, TextCollector& out, const LiteralForm& form);

}  // namespace gw::cli::scan

// The source scan's building blocks: bitmap, GBK code table, decoding, collector, reader and C
// literals.
#include "source_text.h"

#include <bit>
#include <cstring>

namespace gw::cli::scan {

namespace {

constexpr std::size_t kLeads = 0xFE - 0x81 + 1;

// What a quoted literal holds up to its end, an escape or the other kind of quote.
constexpr ByteClass kLiteralBytes = MakeByteClass([](int c) { return c != '"' && c != '\''; });

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Past the ASCII bytes from pos on, eight at a time: source files are mostly ASCII.
std::size_t SkipAscii(const unsigned char* p, std::size_t pos, std::size_t size) {
  for (std::uint64_t word; pos + 8 <= size; pos += 8) {
    std::memcpy(&word, p + pos, 8);
    if (word & 0x8080808080808080u) break;
  }
  while (pos < size && p[pos] < 0x80) ++pos;
  return pos;
}

bool IsSurrogateOrBeyond(std::uint32_t value) {
  return value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF);
}

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a one-letter escape, or -1. \e is the compilers' escape character.
int SimpleEscape(int c) {
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'v':
      return '\v';
    case 'e':
    case 'E':
      return 0x1B;
    case '\\':
    case '\'':
    case '"':
    case '?':
      return c;
    default:
      return -1;
  }
}

// A \x, octal or one-letter escape: a byte of the literal's run, or a wide literal's code unit.
void EmitUnit(std::uint32_t value, TextCollector& out, const LiteralForm& form, std::size_t line,
              std::size_t offset) {
  if (form.codeUnits) {
    if (IsSurrogateOrBeyond(value)) {
      out.Note(line, "escape value is not a character");
    } else {
      out.AppendCodePoint(value, offset);
    }
  } else if (value > 0xFF) {
    out.Note(line, "escape value does not fit in a byte");
  } else {
    out.AppendByte(static_cast<unsigned char>(value), form.escapes, offset);
  }
}

// Reads a run of at most maxDigits digits of the base; returns how many there were.
int ReadDigits(Reader& reader, int base, int maxDigits, std::uint32_t* value) {
  int count = 0;
  for (int digit; count < maxDigits && (digit = HexValue(reader.Peek())) >= 0 && digit < base;
       ++count) {
    if (*value <= 0x10FFFF) *value = *value * base + digit;  // saturates past any character
    reader.Advance();
  }
  return count;
}

// At a backslash. An escape the language does not know is left for the caller, which reads
// the character as itself, as compilers do.
void ReadEscape(Reader& reader, TextCollector& out, const LiteralForm& form) {
  const std::size_t line = reader.Line();
  const std::size_t offset = reader.Pos();
  reader.Advance();
  const int c = reader.Peek();
  std::uint32_t value = 0;
  if (c == 'x') {
    reader.Advance();
    if (ReadDigits(reader, 16, 1 << 30, &value) == 0) return out.Note(line, "\\x without digits");
    EmitUnit(value, out, form, line, offset);
  } else if (c >= '0' && c <= '7') {
    ReadDigits(reader, 8, 3, &value);
    EmitUnit(value, out, form, line, offset);
  } else if (c == 'u' || c == 'U') {
    reader.Advance();
    const int wanted = c == 'u' ? 4 : 8;
    if (ReadDigits(reader, 16, wanted, &value) < wanted) {
      out.Note(line, "incomplete universal character name");
    } else if (IsSurrogateOrBeyond(value)) {
      out.Note(line, "universal character name is not a character");
    } else {
      out.AppendCodePoint(value, offset);
    }
  } else if (const int simple = SimpleEscape(c); simple >= 0) {
    reader.Advance();
    EmitUnit(static_cast<std::uint32_t>(simple), out, form, line, offset);
  }
}

}  // namespace

void CodePointSet::TakeInto(std::vector<char32_t>* out) {
  for (std::size_t s = 0; s < summary_.size(); ++s) {
    for (std::uint64_t used = summary_[s]; used != 0; used &= used - 1) {
      const std::size_t word = s * 64 + std::countr_zero(used);
      for (std::uint64_t bits = words_[word]; bits != 0; bits &= bits - 1) {
        out->push_back(static_cast<char32_t>(word * 64 + std::countr_zero(bits)));
      }
      words_[word] = 0;
    }
    summary_[s] = 0;
  }
}

GbkCodes::GbkCodes(GbkDecoder& /*decoder*/) : codes_(kLeads * kTrails, kUnasked) {}

// GBK as the engine's table holds it, the one description of the charset every part reads.
char32_t GbkCodes::Ask(unsigned char lead, unsigned char trail) {
  return CodeSpaceOf(Charset::kGbk).CharacterOf(GlyphCode::OfBytes(lead, trail));
}

std::size_t FirstInvalidUtf8(std::string_view bytes) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t size = bytes.size();
  for (std::size_t pos = SkipAscii(p, 0, size); pos < size; pos = SkipAscii(p, pos, size)) {
    char32_t cp;
    const std::size_t length = DecodeUtf8(p + pos, size - pos, &cp);
    if (length == 0) return pos;
    pos += length;
  }
  return size;
}

std::size_t FirstInvalidGbk(std::string_view bytes, GbkCodes& gbk) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t size = bytes.size();
  for (std::size_t pos = SkipAscii(p, 0, size); pos < size; pos = SkipAscii(p, pos, size)) {
    if (pos + 1 >= size || gbk.CodePoint(p[pos], p[pos + 1]) == 0) return pos;
    pos += 2;
  }
  return size;
}

std::size_t CountInvalidUtf8(std::string_view bytes) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t size = bytes.size();
  std::size_t invalid = 0;
  for (std::size_t pos = SkipAscii(p, 0, size); pos < size; pos = SkipAscii(p, pos, size)) {
    char32_t cp;
    const std::size_t length = DecodeUtf8(p + pos, size - pos, &cp);
    invalid += length == 0;
    pos += length == 0 ? 1 : length;
  }
  return invalid;
}

std::size_t CountInvalidGbk(std::string_view bytes, GbkCodes& gbk) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t size = bytes.size();
  std::size_t invalid = 0;
  for (std::size_t pos = SkipAscii(p, 0, size); pos < size; pos = SkipAscii(p, pos, size)) {
    const bool valid = pos + 1 < size && gbk.CodePoint(p[pos], p[pos + 1]) != 0;
    invalid += !valid;
    pos += valid ? 2 : 1;
  }
  return invalid;
}

TextCollector::TextCollector(CodePointSet& set, GbkCodes& gbk, TextEncoding fileEncoding,
                             ExecCharset exec, const CharacterSet* kept, Findings& findings)
    : set_(set),
      gbk_(gbk),
      fileEncoding_(fileEncoding),
      exec_(exec),
      kept_(kept),
      findings_(findings) {}

// A byte that starts no character is reported with the rest of its character, as far as the
// encoding tells: a GBK lead byte with its trail, a UTF-8 byte on its own.
void TextCollector::DecodeText(std::string_view bytes, std::size_t offset) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t size = bytes.size();
  const bool gbk = fileEncoding_ == TextEncoding::kGbk;
  for (std::size_t pos = 0; pos < size;) {
    if (p[pos] < 0x80) {
      if (findings_.listing) List(p[pos], offset + pos);
      set_.Add(p[pos++]);
      continue;
    }
    char32_t cp = 0;
    std::size_t length = 0;
    if (!gbk) {
      length = DecodeUtf8(p + pos, size - pos, &cp);
    } else if (pos + 1 < size) {
      cp = gbk_.CodePoint(p[pos], p[pos + 1]);
      length = cp != 0 ? 2 : 0;
      if (recording_ && length != 0) {
        ++findings_.gbkPairs;
        findings_.oddGbkPairs += p[pos + 1] < 0xA1 || p[pos] == 0xA4 || p[pos] == 0xA5;
      }
    }
    if (length != 0) {
      Take(cp, offset + pos);
      pos += length;
      continue;
    }
    const std::size_t step = gbk ? GbkCharacterLength(bytes.substr(pos)) : 1;
    if (findings_.listing) List(U'\uFFFD', offset + pos);  // shown as what it is: no character
    findings_.undecodable.push_back({offset + pos, 0, std::string(bytes.substr(pos, step))});
    pos += step;
  }
}

void TextCollector::EndListed() {
  findings_.strings.push_back({listedOffset_, 0, std::move(listed_)});
  listed_.clear();
}

namespace {

// The character a double-byte charset's code at p stands for, and its length; 0 for none.
std::size_t DecodeTableCode(Charset charset, const unsigned char* p, std::size_t left,
                            char32_t* cp) {
  const CodeSpace& space = CodeSpaceOf(charset);
  GlyphCode code;
  const std::size_t length =
      space.ReadCode(std::string_view(reinterpret_cast<const char*>(p), left), &code);
  if (length == 0 || (length == 1 && space.IsLeadByte(p[0]))) return 0;
  *cp = space.CharacterOf(code);
  return *cp != 0 ? length : 0;
}

// True for bytes that are UTF-8 text holding at least one character beyond ASCII.
bool IsMultiByteUtf8(const unsigned char* p, std::size_t size) {
  bool beyondAscii = false;
  for (std::size_t pos = 0; pos < size;) {
    char32_t cp;
    const std::size_t length = DecodeUtf8(p + pos, size - pos, &cp);
    if (length == 0) return false;
    beyondAscii |= length > 1;
    pos += length;
  }
  return beyondAscii;
}

Charset TableCharsetOf(ExecCharset charset) {
  return charset == ExecCharset::kBig5       ? Charset::kBig5
         : charset == ExecCharset::kShiftJis ? Charset::kShiftJis
                                             : Charset::kEucKr;
}

}  // namespace

void TextCollector::DecodePending() {
  const unsigned char* p = Bytes(pending_);
  const std::size_t size = pending_.size();
  const bool gbk = pendingCharset_ == ExecCharset::kGbk;
  const bool utf8 = pendingCharset_ == ExecCharset::kUtf8;
  decoded_.clear();
  bool text = true;
  for (std::size_t pos = 0; pos < size && text;) {
    char32_t cp = p[pos];
    std::size_t length = 1;
    if (cp >= 0x80 && utf8) {
      length = DecodeUtf8(p + pos, size - pos, &cp);
    } else if (cp >= 0x80 && gbk) {
      cp = pos + 1 < size ? gbk_.CodePoint(p[pos], p[pos + 1]) : 0;
      length = cp != 0 ? 2 : 0;
    } else if (cp >= 0x80) {
      length = DecodeTableCode(TableCharsetOf(pendingCharset_), p + pos, size - pos, &cp);
    }
    text = length != 0;
    if (text) decoded_.push_back({pendingOffsets_[pos], cp});
    pos += length;
  }
  if (recording_ && !utf8 && IsMultiByteUtf8(p, size)) {
    if (findings_.utf8Escapes++ == 0) findings_.firstUtf8Escape = pendingOffsets_.front();
  }
  if (recording_ && text) {
    for (const auto& [offset, cp] : decoded_) Take(cp, offset);
  } else if (recording_) {
    findings_.binary.push_back(pendingOffsets_.front());
  }
  pending_.clear();
  pendingOffsets_.clear();
}

std::size_t Reader::PastSplices(std::size_t pos, std::size_t* lines) const {
  while (pos < text_.size() && text_[pos] == '\\') {
    std::size_t next = pos + 1;
    if (next < text_.size() && text_[next] == '\r') ++next;
    if (next >= text_.size() || text_[next] != '\n') break;
    pos = next + 1;
    if (lines) ++*lines;
  }
  return pos;
}

int Reader::PeekNext() const {
  if (AtEnd()) return kEnd;
  std::size_t pos = pos_ + StepAt(pos_);
  if (splices_) pos = PastSplices(pos, nullptr);
  return pos < text_.size() ? Byte(pos) : kEnd;
}

bool ReadQuotedLiteral(Reader& reader, TextCollector& out, const LiteralForm& form) {
  const int quote = reader.Peek();
  const std::size_t startLine = reader.Line();
  reader.Advance();
  bool inside = false;
  for (;;) {
    const int c = reader.Peek();
    if (c == quote) {
      reader.Advance();
      return inside;
    }
    if (c == Reader::kEnd || c == '\n') {
      out.Note(startLine, std::string("unterminated ") + form.what);
      out.Flush();
      return inside;
    }
    inside = true;
    const std::size_t offset = reader.Pos();
    const std::string_view span = reader.TakeSpan(kLiteralBytes);
    if (!span.empty()) {
      out.AppendText(span, offset);
    } else if (c == '\\') {
      ReadEscape(reader, out, form);
    } else {
      out.AppendText(reader.Current(), offset);
      reader.Advance();
    }
  }
}

}  // namespace gw::cli::scan

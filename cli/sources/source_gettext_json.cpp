// Reads gettext catalogs (translations only) and JSON files (values only), leniently.
#include <cstdint>
#include <string>

#include "source_formats.h"

namespace gw::cli::scan {

namespace {

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// What a JSON string holds up to its end or an escape.
constexpr ByteClass kStringBytes = MakeByteClass([](int c) { return c != '"'; });

bool IsKeywordChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void SkipLine(Reader& reader) {
  while (!reader.AtEnd() && reader.Peek() != '\n') reader.Advance();
}

// Whether a "#," line (read from its '#') names the flag: flags are words between commas.
bool FlagLineHas(Reader& reader, std::string_view flag) {
  std::string line;
  for (; !reader.AtEnd() && reader.Peek() != '\n'; reader.Advance()) line += reader.Current();
  std::size_t start = 2;
  while (start < line.size()) {
    std::size_t end = line.find(',', start);
    if (end == std::string::npos) end = line.size();
    std::string_view word = std::string_view(line).substr(start, end - start);
    while (!word.empty() && IsSpace(word.front())) word.remove_prefix(1);
    while (!word.empty() && IsSpace(word.back())) word.remove_suffix(1);
    if (word == flag) return true;
    start = end + 1;
  }
  return false;
}

// The part of a catalog entry that the strings on the following lines continue.
enum class PoField { kNone, kContext, kId, kPlural, kTranslation };

class GettextReader {
 public:
  GettextReader(Reader& reader, TextCollector& out) : r_(reader), out_(out) {}
  void Run();

 private:
  void Keyword();
  void SetField(PoField field);
  void StartEntry();

  Reader& r_;
  TextCollector& out_;
  PoField field_ = PoField::kNone;
  bool hasContext_ = false;
  bool idHasText_ = false;
  bool fuzzy_ = false;       // the entry's translation is a guess gettext never shows
  bool translated_ = false;  // the entry's msgstr came: what follows starts the next entry
};

void GettextReader::Run() {
  SetField(PoField::kNone);
  // msgfmt keeps a catalog's bytes as they are, so its escapes are bytes of the catalog's own
  // encoding.
  const LiteralForm form{out_.FileCharset(), false, "string"};
  for (;;) {
    while (IsSpace(r_.Peek())) r_.Advance();
    const int c = r_.Peek();
    if (c == Reader::kEnd) break;
    if (c == '"') {
      const bool inside = ReadQuotedLiteral(r_, out_, form);
      if (field_ == PoField::kId && inside) idHasText_ = true;
    } else if (c == '#') {  // comments, flags, and "#~" lines of obsolete entries
      StartEntry();
      SetField(PoField::kNone);
      if (r_.PeekNext() == ',') {
        fuzzy_ = FlagLineHas(r_, "fuzzy") || fuzzy_;
      } else {
        SkipLine(r_);
      }
    } else if (IsKeywordChar(c)) {
      Keyword();
    } else {
      r_.Advance();
    }
  }
  SetField(PoField::kNone);
}

// The header entry is the one with an empty msgid and no msgctxt; its msgstr holds the catalog's
// settings, not text.
void GettextReader::Keyword() {
  std::string word;
  for (int c; IsKeywordChar(c = r_.Peek()); r_.Advance()) word.push_back(static_cast<char>(c));
  if (word == "msgctxt" || word == "msgid") StartEntry();
  if (word == "msgctxt") {
    hasContext_ = true;
    idHasText_ = false;
    SetField(PoField::kContext);
  } else if (word == "msgid") {
    if (field_ != PoField::kContext) hasContext_ = false;
    idHasText_ = false;
    SetField(PoField::kId);
  } else if (word == "msgid_plural") {
    SetField(PoField::kPlural);
  } else if (word == "msgstr") {
    if (r_.Peek() == '[') {
      while (!r_.AtEnd() && r_.Peek() != ']' && r_.Peek() != '\n') r_.Advance();
      if (r_.Peek() == ']') r_.Advance();
    }
    translated_ = true;
    SetField(PoField::kTranslation);
  } else {
    SetField(PoField::kNone);
    SkipLine(r_);
  }
}

// After a translation, a comment or keyword begins the next entry, whose flags come first.
void GettextReader::StartEntry() {
  if (!translated_) return;
  translated_ = false;
  fuzzy_ = false;
}

// The strings of one field join; only the translations of entries other than the header count,
// and not those marked fuzzy, which gettext does not show.
void GettextReader::SetField(PoField field) {
  field_ = field;
  out_.SetRecording(field == PoField::kTranslation && (hasContext_ || idHasText_) && !fuzzy_);
}

bool Hex4(std::string_view text, std::size_t pos, std::uint32_t* value) {
  if (pos + 4 > text.size()) return false;
  *value = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    *value = *value * 16 + digit;
  }
  return true;
}

class JsonReader {
 public:
  JsonReader(Reader& reader, TextCollector& out) : r_(reader), out_(out) {}
  void Run();

 private:
  bool IsKey() const;
  void String();
  void Escape();
  void UnicodeEscape();

  Reader& r_;
  TextCollector& out_;
};

// Comments are not JSON, but files that hold them are common enough to read.
void JsonReader::Run() {
  while (!r_.AtEnd()) {
    const int c = r_.Peek();
    if (c == '"') {
      out_.SetRecording(!IsKey());
      String();
      out_.Flush();
    } else if (c == '/' && r_.PeekNext() == '/') {
      SkipLine(r_);
    } else if (c == '/' && r_.PeekNext() == '*') {
      r_.Advance();
      r_.Advance();
      while (!r_.AtEnd() && !(r_.Peek() == '*' && r_.PeekNext() == '/')) r_.Advance();
      if (!r_.AtEnd()) r_.Advance(), r_.Advance();
    } else {
      r_.Advance();
    }
  }
  out_.SetRecording(true);
}

// A string followed by a colon is an object key.
bool JsonReader::IsKey() const {
  const std::string_view text = r_.Text();
  std::size_t pos = r_.Pos() + 1;
  const bool gbk = out_.FileEncoding() == TextEncoding::kGbk;
  while (pos < text.size() && text[pos] != '"') {
    if (text[pos] == '\n') return false;
    const bool pair = text[pos] == '\\' || (gbk && IsGbkPairAt(text, pos));
    pos += pair ? 2 : 1;
  }
  for (++pos; pos < text.size() && (IsSpace(text[pos]) || text[pos] == '\n');) ++pos;
  return pos < text.size() && text[pos] == ':';
}

void JsonReader::String() {
  const std::size_t startLine = r_.Line();
  r_.Advance();
  for (;;) {
    const int c = r_.Peek();
    if (c == '"') return r_.Advance();
    if (c == Reader::kEnd || c == '\n') return out_.Note(startLine, "unterminated string");
    const std::size_t offset = r_.Pos();
    if (c == '\\') {
      Escape();
    } else {
      out_.AppendText(r_.TakeSpan(kStringBytes), offset);
    }
  }
}

// An escape JSON does not know stands for its character.
void JsonReader::Escape() {
  const int c = r_.PeekNext();
  if (c == 'u') return UnicodeEscape();
  const std::size_t offset = r_.Pos();
  r_.Advance();
  if (c == '"' || c == '\\' || c == '/') {
    out_.AppendCodePoint(static_cast<char32_t>(c), offset);
    r_.Advance();
  } else if (c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') {
    r_.Advance();
  }
}

// \uXXXX, with a UTF-16 surrogate pair written as two escapes joined into one character.
void JsonReader::UnicodeEscape() {
  const std::string_view text = r_.Text();
  const std::size_t at = r_.Pos();
  const std::size_t line = r_.Line();
  std::uint32_t unit = 0, low = 0;
  if (!Hex4(text, at + 2, &unit)) {
    out_.Note(line, "incomplete \\u escape");
    return r_.Seek(at + 2, line);
  }
  std::size_t end = at + 6;
  if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(end, 2) == "\\u" &&
      Hex4(text, end + 2, &low) && low >= 0xDC00 && low <= 0xDFFF) {
    out_.AppendCodePoint(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), at);
    end += 6;
  } else if (unit >= 0xD800 && unit <= 0xDFFF) {
    out_.Note(line, "unpaired surrogate escape");
  } else {
    out_.AppendCodePoint(unit, at);
  }
  r_.Seek(end, line);
}

}  // namespace

void ScanGettext(Reader& reader, TextCollector& out) { GettextReader(reader, out).Run(); }

void ScanJson(Reader& reader, TextCollector& out) { JsonReader(reader, out).Run(); }

}  // namespace gw::cli::scan

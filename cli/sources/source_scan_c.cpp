// Reads the string and character literals of C and C++ sources, and nothing else of them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "source_formats.h"

namespace gw::cli::scan {

namespace {

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Letters, digits, '_', '$' and any byte of a non-ASCII character, which compilers accept in names.
constexpr bool IsIdentifierChar(int c) {
  // End of input, which the reader gives as -1, passes none of these tests, so loops that go on
  // while this holds also stop at the end.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$' ||
         c >= 0x80;
}

constexpr bool IsIdentifierStart(int c) { return IsIdentifierChar(c) && !IsDigit(c); }

constexpr bool IsHorizontalSpace(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

constexpr ByteClass kIdentifierBytes = MakeByteClass(IsIdentifierChar);
constexpr ByteClass kSpaceBytes = MakeByteClass(IsHorizontalSpace);
// MakeByteClass takes backslash and line break out whatever the predicate says, so even this class
// stops at both, and the comment loops must step over a lone backslash themselves.
constexpr ByteClass kLineCommentBytes = MakeByteClass([](int) { return true; });
constexpr ByteClass kBlockCommentBytes = MakeByteClass([](int c) { return c != '*'; });

// What a byte starts at the top level of a source.
enum class Start : std::uint8_t {
  kOther,
  kNewline,
  kSpace,
  kSlash,
  kQuote,
  kName,
  kDigit,
  kDot,
  kHash,
  kLess
};

// Bytes from 0x80 up become kName through IsIdentifierStart, so kOther holds ASCII only.
// Punctuator relies on that when it advances by a single byte.
constexpr std::array<Start, 256> kStarts = [] {
  std::array<Start, 256> starts{};
  for (int c = 0; c < 256; ++c) {
    starts[c] = c == '\n'               ? Start::kNewline
                : IsHorizontalSpace(c)  ? Start::kSpace
                : c == '/'              ? Start::kSlash
                : c == '"' || c == '\'' ? Start::kQuote
                : IsIdentifierStart(c)  ? Start::kName
                : IsDigit(c)            ? Start::kDigit
                : c == '.'              ? Start::kDot
                : c == '#'              ? Start::kHash
                : c == '<'              ? Start::kLess
                                        : Start::kOther;
  }
  return starts;
}();

// Raw string delimiters: printable ASCII but parentheses and backslash.
bool IsDelimiterChar(char c) { return c > ' ' && c < 0x7F && c != '(' && c != ')' && c != '\\'; }

// What the tokens just read make of the next one.
enum class Expect { kAnything, kLinkageName, kOpenParen, kHeaderName };

enum class Width { kPlain, kUtf8, kWide };

struct Prefix {
  Width width;
  bool raw;
};

// A prefix counts only as a whole token right before the quote: in menu8"x" the literal is plain.
std::optional<Prefix> PrefixOf(std::string_view name, int quote) {
  if (name.empty()) return std::nullopt;
  // The R is stripped first and the rest judged alone: u8R before a double quote leaves u8 and
  // gives a raw UTF-8 literal, while a bare R leaves nothing and gives a plain raw one. Before an
  // apostrophe R is no prefix.
  const bool raw = quote == '"' && name.back() == 'R';
  if (raw) name.remove_suffix(1);
  if (name.empty()) return Prefix{Width::kPlain, true};
  if (name == "u8") return Prefix{Width::kUtf8, raw};
  if (name == "L" || name == "u" || name == "U") return Prefix{Width::kWide, raw};
  return std::nullopt;
}

// An identifier's first characters: enough for prefixes, keywords and directive names.
struct Name {
  // Must stay at least as long as the longest word compared with a name, __has_include_next with
  // its 18 characters.
  static constexpr std::size_t kKept = 20;
  char text[kKept];
  std::size_t length = 0;
  std::string_view View() const {
    // A name that was cut gives an empty view, so its first 20 characters can't pass for a keyword
    // or prefix.
    return length <= kKept ? std::string_view(text, length) : std::string_view();
  }
};

// Turns the reader's text into tokens and hands the contents of literals to the collector. Each
// token method starts at its token's first character and leaves the reader just past it. Adjacent
// string literals form one run in the collector, which lasts until another token flushes it;
// spaces, comments and line breaks outside directives do not. The small state below carries over
// what one token means for the next.
class CLexer {
 public:
  CLexer(Reader& reader, TextCollector& out) : r_(reader), out_(out) {}
  void Run();

 private:
  Name ReadName();
  void Newline();
  void OtherToken();
  void LineComment();
  void BlockComment();
  void Identifier();
  void Number();
  void Directive();
  void Punctuator(int c);
  void Literal(Prefix prefix, int quote);
  void RawString(const LiteralForm& form);
  bool SkipLinkageName();
  void SkipHeaderName(int close);
  LiteralForm FormOf(Width width, int quote) const;

  Reader& r_;
  TextCollector& out_;
  // Holds for the next token only: OtherToken and Literal reset it, while spaces and comments
  // leave it alone.
  Expect expect_ = Expect::kAnything;
  // True until the line's first token. Comments do not clear it, so a # after a block comment
  // still starts a directive.
  bool lineStart_ = true;
  bool inDirective_ = false;
  // Set while recording is off for the rest of a directive's line; Newline turns recording on
  // again.
  bool ignoringLine_ = false;
};

void CLexer::Run() {
  while (!r_.AtEnd()) {
    const int c = r_.Peek();
    switch (kStarts[c]) {
      case Start::kNewline:
        Newline();
        break;
      case Start::kSpace:
        r_.TakeSpan(kSpaceBytes);
        break;
      case Start::kSlash:
        // PeekNext looks past splices, so two slashes parted by a spliced line break still open a
        // comment.
        if (const int next = r_.PeekNext(); next == '/') {
          LineComment();
        } else if (next == '*') {
          BlockComment();
        } else {
          Punctuator(c);
        }
        break;
      case Start::kQuote:
        Literal(Prefix{Width::kPlain, false}, c);
        break;
      case Start::kName:
        Identifier();
        break;
      case Start::kDigit:
        Number();
        break;
      case Start::kDot:
        IsDigit(r_.PeekNext()) ? Number() : Punctuator(c);
        break;
      case Start::kHash:
        lineStart_ ? Directive() : Punctuator(c);
        break;
      case Start::kLess:
        expect_ == Expect::kHeaderName ? SkipHeaderName('>') : Punctuator(c);
        break;
      case Start::kOther:
        Punctuator(c);
        break;
    }
  }
  out_.Flush();
}

// A splice ends a span too, so a name may take several.
Name CLexer::ReadName() {
  Name name;
  do {
    const std::string_view span = r_.TakeSpan(kIdentifierBytes);
    // Once 20 characters are kept, this offset stays at 20 and the copy shrinks to zero bytes,
    // while length goes on counting so that View can tell the name was cut.
    const std::size_t kept = std::min(name.length, Name::kKept);
    std::memcpy(name.text + kept, span.data(), std::min(span.size(), Name::kKept - kept));
    name.length += span.size();
  } while (!r_.AtEnd() && kIdentifierBytes[r_.Peek()]);
  return name;
}

void CLexer::Newline() {
  r_.Advance();
  // Outside a directive nothing is flushed and expect_ stays, so literals on successive lines join
  // and a linkage name may stand on the line after extern.
  if (inDirective_) {
    out_.Flush();  // a directive's literals end with its line
    if (ignoringLine_) out_.SetRecording(true);
    inDirective_ = ignoringLine_ = false;
    expect_ = Expect::kAnything;
  }
  lineStart_ = true;
}

// Any token but a string literal ends a run of adjacent literals.
void CLexer::OtherToken() {
  out_.Flush();
  lineStart_ = false;
  expect_ = Expect::kAnything;
}

void CLexer::LineComment() {
  // Stops before the line break and leaves it to Newline, which has to end a directive that the
  // comment follows.
  while (!r_.AtEnd() && r_.Peek() != '\n') {
    if (r_.TakeSpan(kLineCommentBytes).empty()) r_.Advance();
  }
}

void CLexer::BlockComment() {
  r_.Advance();
  r_.Advance();
  while (!r_.AtEnd()) {
    if (r_.Peek() == '*' && r_.PeekNext() == '/') {
      r_.Advance();
      r_.Advance();
      return;
    }
    if (r_.TakeSpan(kBlockCommentBytes).empty()) r_.Advance();
  }
}

void CLexer::Identifier() {
  const Name name = ReadName();
  const int next = r_.Peek();
  // Checked before OtherToken, whose flush would part a prefixed literal from the run before it,
  // as in "a" u8"b".
  if (next == '"' || next == '\'') {
    if (const std::optional<Prefix> prefix = PrefixOf(name.View(), next)) {
      return Literal(*prefix, next);
    }
  }
  // Has to come before expect_ is set below, since it resets it.
  OtherToken();
  const std::string_view word = name.View();
  if (word == "extern") {
    expect_ = Expect::kLinkageName;
  } else if (word == "__has_include" || word == "__has_include_next") {
    expect_ = Expect::kOpenParen;
  }
}

// A preprocessing number, so that the digit separators of 1'000'000 start no character literal.
void CLexer::Number() {
  OtherToken();
  r_.Advance();
  for (;;) {
    const int c = r_.Peek();
    const int next = r_.PeekNext();
    // Tested before the identifier case, which would take the e alone and let the sign end the
    // number: 1e+5 is one token.
    if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && (next == '+' || next == '-')) {
      r_.Advance();
      r_.Advance();
    } else if (IsIdentifierChar(c) || c == '.') {
      r_.Advance();
    } else if (c == '\'' && IsIdentifierChar(next)) {
      r_.Advance();
      r_.Advance();
    } else {
      return;
    }
  }
}

// Header names are file names, and the texts of #error, #warning, #pragma and #line lines are
// the compiler's (their free text often holds a lone apostrophe, too).
void CLexer::Directive() {
  OtherToken();
  inDirective_ = true;
  r_.Advance();
  for (;;) {
    if (IsHorizontalSpace(r_.Peek())) {
      r_.Advance();
    } else if (r_.Peek() == '/' && r_.PeekNext() == '*') {
      BlockComment();
    } else {
      break;
    }
  }
  // A # without a name still counts as a directive, so its line break ends the run.
  if (!IsIdentifierStart(r_.Peek())) return;
  const Name name = ReadName();
  const std::string_view word = name.View();
  // If a macro name follows instead of a header name, Identifier resets the expectation through
  // OtherToken.
  if (word == "include" || word == "include_next" || word == "import") {
    expect_ = Expect::kHeaderName;
  } else if (word == "error" || word == "warning" || word == "pragma" || word == "line" ||
             word == "ident") {
    // The line is still read as tokens, so a block comment that opens on it is followed to its
    // end. The lone apostrophe in #error don't reads as an unterminated literal, whose note is
    // dropped.
    ignoringLine_ = true;
    out_.SetRecording(false);
  }
}

void CLexer::Punctuator(int c) {
  // Taken before OtherToken clears expect_. In __has_include(<x.h>) the parenthesis thus passes
  // the expectation on to the header name.
  const bool headerNameNext = c == '(' && expect_ == Expect::kOpenParen;
  OtherToken();
  if (headerNameNext) expect_ = Expect::kHeaderName;
  r_.AdvanceAscii();
}

LiteralForm CLexer::FormOf(Width width, int quote) const {
  const char* what = quote == '\'' ? "character literal" : "string literal";
  switch (width) {
    case Width::kUtf8:
      return {ExecCharset::kUtf8, false, what};
    case Width::kWide:
      // With code units on, an escape is a whole character and the charset goes unused: L"\x4E2D"
      // is one character, which u8"\xE4\xB8\xAD" spells as three bytes.
      return {ExecCharset::kUtf8, true, what};
    default:
      return {out_.PlainExec(), false, what};
  }
}

// String literals stay in the pending run, so that the next one joins it; character literals
// never join.
void CLexer::Literal(Prefix prefix, int quote) {
  const Expect expected = expect_;
  lineStart_ = false;
  expect_ = Expect::kAnything;
  // Ends the string run before it, so that DropListed below discards the listing of this character
  // alone. The character itself still reaches the set.
  if (quote == '\'') out_.Flush();
  if (prefix.width == Width::kPlain && !prefix.raw && quote == '"') {
    if (expected == Expect::kLinkageName && SkipLinkageName()) return;
    if (expected == Expect::kHeaderName) return SkipHeaderName('"');
  }
  const LiteralForm form = FormOf(prefix.width, quote);
  if (prefix.raw) {
    RawString(form);
  } else {
    ReadQuotedLiteral(r_, out_, form);
  }
  // Read here and not by Identifier, which would flush the run; "a"_s "b"_s therefore stays one
  // text.
  if (IsIdentifierStart(r_.Peek())) ReadName();  // a user-defined literal's suffix
  if (quote == '\'') out_.DropListed();
}

bool CLexer::SkipLinkageName() {
  // Compares the raw text from the opening quote on. Any other string after extern is read as an
  // ordinary literal.
  const std::string_view rest = r_.Text().substr(r_.Pos());
  for (const std::string_view name : {"\"C\"", "\"C++\""}) {
    if (rest.starts_with(name)) {
      out_.Flush();
      r_.Seek(r_.Pos() + name.size(), r_.Line());
      return true;
    }
  }
  return false;
}

void CLexer::SkipHeaderName(int close) {
  OtherToken();
  // Backslashes in a header name are plain characters, not escapes. A missing close costs only the
  // rest of the line.
  r_.Advance();
  while (!r_.AtEnd() && r_.Peek() != close && r_.Peek() != '\n') r_.Advance();
  if (r_.Peek() == close) r_.Advance();
}

// R"delim(...)delim": no escapes, and line splices inside are the literal's own bytes.
void CLexer::RawString(const LiteralForm& form) {
  const std::string_view text = r_.Text();
  const std::size_t quote = r_.Pos();
  const std::size_t line = r_.Line();
  constexpr std::size_t kMaxDelimiter = 16;
  std::size_t open = quote + 1;
  // The limit lets one character too many through, so a delimiter of 17 is measured as 17 and
  // refused below, while one of 16 stops at its parenthesis and passes.
  while (open < text.size() && open - quote <= kMaxDelimiter + 1 && IsDelimiterChar(text[open])) {
    ++open;
  }
  const std::size_t delimiterLength = open - quote - 1;
  if (open >= text.size() || text[open] != '(' || delimiterLength > kMaxDelimiter) {
    out_.Note(line, "malformed raw string delimiter");
    ReadQuotedLiteral(r_, out_, form);
    return;
  }
  // Room for the parenthesis, 16 delimiter characters and the quote. For R"x(a"b)x" the closer is
  // )x" and the quote after a does not end the literal.
  char closing[kMaxDelimiter + 2] = {')'};
  std::memcpy(closing + 1, text.data() + quote + 1, delimiterLength);
  closing[delimiterLength + 1] = '"';
  const std::string_view closer(closing, delimiterLength + 2);
  const std::size_t begin = open + 1;
  std::size_t end = text.find(closer, begin);
  // Wraps around when no closer was found; the branch below then sets it anew.
  std::size_t resume = end + closer.size();
  if (end == std::string_view::npos) {
    out_.Note(line, "unterminated raw string literal");
    end = std::min(text.find('\n', begin), text.size());
    resume = end;
  }
  out_.AppendText(text.substr(begin, end - begin), begin);
  // Equal only when unterminated, as a closer has at least two bytes. The flush keeps the next
  // line's literal from joining the broken one.
  if (resume == end) out_.Flush();
  // Seek counts no line breaks itself, so those inside the literal are added here to keep later
  // notes on the right line.
  const auto lines = std::count(text.begin() + quote, text.begin() + resume, '\n');
  r_.Seek(resume, line + lines);
}

}  // namespace

// A new lexer for each call, so no directive or expectation carries over from one source to the
// next.
void ScanCSource(Reader& reader, TextCollector& out) { CLexer(reader, out).Run(); }

}  // namespace gw::cli::scan

// A tokenizer and a recursive reader of brace initializers, bounded so that a damaged or hostile
// file costs an error message, never unbounded memory or recursion.
#include "c_initializers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace gw::cli {

namespace {

// ReadToken refuses the 256th character instead of cutting the token off, so two long names that
// differ only at the end are never taken for one.
constexpr std::size_t kMaxNameLength = 255;
// ReadDefinition looks for '=' or ';' before it checks this limit, so a header of exactly 32
// tokens still passes and a 33rd token fails.
constexpr std::size_t kMaxHeaderTokens = 32;
// The outermost braces are at depth 0, so eight levels open and the ninth is refused. This bounds
// the recursion of ReadInitializer.
constexpr int kMaxNesting = 8;
// A definition's values and tokens: far more than a full character table or a 255-pixel glyph
// needs.
constexpr std::size_t kMaxDefinitionTokens = std::size_t{1} << 23;

// Plain comparisons, independent of the locale. They are false for EOF too, which is what ends the
// loop in ReadToken at the end of the file.
bool IsNameStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(int c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// WithFileName in generated_font.cpp recognises exactly this form, "line ", digits, ": ", and
// turns it into FILE:N. A change here must be made there as well.
std::string AtLine(int line) { return "line " + std::to_string(line) + ": "; }

// Splits the text into tokens with one character of lookahead: sgetc peeks and Take consumes.
// Every consumed character goes through Take, so the line number, the line-start flag and the kept
// line texts cannot drift apart. Skipped text never reaches the caller.
class Lexer {
 public:
  explicit Lexer(std::streambuf* in) : in_(in) {}

  // The whole line above the current one, without its line end.
  std::string LineAbove() const {
    std::string text = lineAbove_;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
  }

  // Each turn of the loop either skips one blank, comment or directive, or returns a token. The
  // end of the file is a token of its own and returns true; false means malformed text, with the
  // error set.
  bool Next(CToken* token, std::string* error) {
    token->text.clear();
    for (;;) {
      const int c = in_->sgetc();
      token->line = line_;
      if (c == EOF) return token->kind = CToken::kEnd, true;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        Take();
      } else if (c == '#' && lineStart_) {
        if (!SkipDirective(error)) return false;
      } else if (c == '/') {
        // With one character of lookahead the slash must be consumed before its meaning is known.
        // If no comment follows, the token is therefore built here and not in ReadToken.
        Take();
        lineStart_ = false;
        if (in_->sgetc() == '*') {
          if (!SkipBlockComment(error)) return false;
        } else if (in_->sgetc() == '/') {
          SkipLineComment();
        } else {
          return *token = CToken{CToken::kPunct, "/", line_}, true;
        }
      } else {
        lineStart_ = false;
        return ReadToken(c, token, error);
      }
    }
  }

 private:
  int Take() {
    const int c = in_->sbumpc();
    if (c == '\n') {
      ++line_;
      lineStart_ = true;
      // Swapping and then clearing hands the finished line over without a copy and lets the two
      // strings reuse their buffers.
      lineAbove_.swap(lineText_);
      lineText_.clear();
    } else if (c != EOF && lineText_.size() < kMaxKeptLineLength) {
      // Bytes past the limit are still consumed but no longer kept, so one endless line costs no
      // memory.
      lineText_ += static_cast<char>(c);
    }
    return c;
  }

  // After a backslash: the line end it joins to the next line, if one follows. Compilers join
  // across blanks and the carriage return of a file written on Windows as well.
  void TakeContinuation() {
    // The blanks are consumed even if no line end follows them. That does no harm, because the
    // callers are skipping this text anyway.
    for (int c = in_->sgetc(); c == ' ' || c == '\t' || c == '\r'; c = in_->sgetc()) Take();
    if (in_->sgetc() == '\n') Take();
  }

  // A // comment, which a backslash at its end continues onto the next line.
  void SkipLineComment() {
    // The line end itself stays unread. Next then consumes it as a blank, and Take marks the start
    // of a line, so a '#' there is seen as a directive.
    for (int c = in_->sgetc(); c != EOF && c != '\n'; c = in_->sgetc()) {
      Take();
      if (c == '\\') TakeContinuation();
    }
  }

  // A string or character literal in a preprocessor line, to its closing quote or the line's end.
  void SkipLiteral() {
    const int quote = Take();
    for (int c = in_->sgetc(); c != EOF && c != '\n'; c = in_->sgetc()) {
      Take();
      if (c == quote) return;
      if (c == '\\') {
        // A blank after the backslash may belong to a line join, so it is not treated as an
        // escaped character. Otherwise the line end behind it would end the literal too early.
        if (in_->sgetc() == ' ' || in_->sgetc() == '\t' || in_->sgetc() == '\r' ||
            in_->sgetc() == '\n') {
          TakeContinuation();
        } else if (in_->sgetc() != EOF) {
          Take();  // the escaped character, a quote included
        }
      }
    }
  }

  // A preprocessor line to its end, which continuations move down and which comments and
  // literals may hide: a comment that starts in it ends it only where the comment ends.
  bool SkipDirective(std::string* error) {
    for (int c = in_->sgetc(); c != EOF && c != '\n'; c = in_->sgetc()) {
      if (c == '"' || c == '\'') {
        SkipLiteral();
        continue;
      }
      Take();
      if (c == '\\') {
        TakeContinuation();
      } else if (c == '/' && in_->sgetc() == '*') {
        if (!SkipBlockComment(error)) return false;
      } else if (c == '/' && in_->sgetc() == '/') {
        SkipLineComment();
      }
    }
    return true;
  }

  bool SkipBlockComment(std::string* error) {
    // Take moves line_ on while the comment is read, so the opening line is remembered for the
    // message.
    const int start = line_;
    Take();  // the '*' after '/'
    for (int c = Take(); c != EOF; c = Take()) {
      if (c == '*' && in_->sgetc() == '/') return Take(), true;
    }
    return *error = AtLine(start) + "a comment that does not end", false;
  }

  // A number is taken as a whole run of letters and digits, so 0x1F or 12UL is one token;
  // ReadNumber judges its form later. A sign is a separate token, which makes EvaluateC refuse -1.
  bool ReadToken(int c, CToken* token, std::string* error) {
    if (IsNameChar(c)) {
      token->kind = IsNameStart(c) ? CToken::kName : CToken::kNumber;
      for (int d = in_->sgetc(); IsNameChar(d); d = in_->sgetc()) {
        if (token->text.size() == kMaxNameLength)
          return *error = AtLine(line_) + "a name longer than 255 characters", false;
        token->text += static_cast<char>(Take());
      }
      return true;
    }
    // Outside comments and directives only printable ASCII is accepted, without quotes and
    // backslash. A string literal as an initializer is thus an error here.
    if (c < 0x21 || c > 0x7E || c == '"' || c == '\'' || c == '\\') {
      char shown[16];
      std::snprintf(shown, sizeof shown, "0x%02x", static_cast<unsigned>(c) & 0xFF);
      return *error = AtLine(line_) + "byte " + shown + " outside a comment", false;
    }
    token->kind = CToken::kPunct;
    token->text = std::string(1, static_cast<char>(Take()));
    return true;
  }

  std::streambuf* in_;
  int line_ = 1;
  bool lineStart_ = true;
  std::string lineText_;   // the current line so far
  std::string lineAbove_;  // the line before it
};

// A recursive descent parser with one token of lookahead. Each reading method starts with token_
// on its first token and, on success, leaves it on the first token after its own part. Advance is
// the only way forward, and any failure ends the whole read.
class DefinitionReader {
 public:
  explicit DefinitionReader(std::streambuf* in) : lexer_(in) {}

  bool ReadAll(const CDefinitionSink& take, std::string* error) {
    // Loads the first token, which ReadDefinition expects to find in token_.
    if (!Advance(error)) return false;
    while (token_.kind != CToken::kEnd) {
      CDefinition definition;
      bool initialized = false;
      if (!ReadDefinition(&definition, &initialized, error)) return false;
      // Each definition is moved to the sink as soon as it is complete, so the reader holds only
      // one at a time. If the sink refuses, its own message stays in error.
      if (initialized && !take(std::move(definition), error)) return false;
    }
    return true;
  }

 private:
  bool Advance(std::string* error) { return lexer_.Next(&token_, error); }
  bool Is(const char* punct) const { return token_.kind == CToken::kPunct && token_.text == punct; }
  // "line N: the definition that starts here is cut short: the file ends <where>", or
  // "line N: unexpected 'token' <where>".
  bool Fail(const std::string& where, std::string* error) {
    *error = token_.kind == CToken::kEnd
                 ? AtLine(definitionLine_) +
                       "the definition that starts here is cut short: the file ends " + where
                 : AtLine(token_.line) + "unexpected '" + token_.text + "' " + where;
    return false;
  }

  bool ReadDefinition(CDefinition* definition, bool* initialized, std::string* error) {
    std::vector<CToken> header;
    definition->line = token_.line;
    // This must come before the next Advance: the lexer has read just the first token and still
    // stands on its line, so the line above is the one above the definition.
    definition->lineAbove = lexer_.LineAbove();
    definitionLine_ = token_.line;
    while (!Is("=") && !Is(";")) {
      // A '{' before any '=' means a function body or a type definition, which this subset does
      // not cover.
      if (token_.kind == CToken::kEnd || Is("{") || Is("}") || header.size() == kMaxHeaderTokens)
        return Fail("inside a declaration", error);
      header.push_back(token_);
      if (!Advance(error)) return false;
    }
    *initialized = Is("=");
    if (!Advance(error)) return false;
    // A declaration passes without a look at its form, and so does a stray ';', which is an empty
    // header.
    if (!*initialized) return true;
    if (!NameDefinition(header, definition)) {
      std::string shown;
      for (const CToken& token : header) shown += (shown.empty() ? "" : " ") + token.text;
      *error = AtLine(definition->line) + "'" + shown.substr(0, 80) +
               "' is not a definition of a font file";
      return false;
    }
    tokens_ = 0;
    if (!ReadInitializer(&definition->value, 0, error)) return false;
    // One definition per statement: in "int a = 1, b = 2;" the value ends at the comma, and the
    // read fails here.
    if (!Is(";")) return Fail("where ';' should end a definition", error);
    return Advance(error);
  }

  static bool NameDefinition(const std::vector<CToken>& header, CDefinition* definition) {
    std::size_t nameAt = header.size();
    // Works from the back. For "const char a[12]" the six header tokens end in "[", "12", "]", so
    // nameAt goes from 6 to 3 and the name is token 2. For "a[]" it goes back by two. The minimum
    // of three tokens keeps the subtraction in range.
    if (nameAt >= 3 && header.back().text == "]") {
      definition->isArray = true;
      nameAt -= header[nameAt - 2].text == "[" ? 2 : 3;
      if (header[nameAt].text != "[") return false;
      if (header.size() - nameAt == 3) {
        CValue size;
        std::string ignored;
        CInitializer sizeExpression{false, {header[nameAt + 1]}, {}, 0};
        if (!EvaluateC(sizeExpression, &size, &ignored) || size.kind != CValue::kNumber)
          return false;
        definition->arraySize = size.number;
      }
    }
    // At least one type word must precede the name. A second dimension fails here too, since the
    // token before its '[' is a ']' and not a name.
    if (nameAt < 2 || header[nameAt - 1].kind != CToken::kName) return false;
    definition->name = header[nameAt - 1].text;
    for (std::size_t i = 0; i + 1 < nameAt; ++i) {
      if (header[i].kind != CToken::kName) return false;
      definition->typeWords.push_back(header[i].text);
    }
    return true;
  }

  bool ReadInitializer(CInitializer* initializer, int depth, std::string* error) {
    initializer->line = token_.line;
    // Counts every node of the tree, and ReadExpression counts every token of a value, so the
    // simple value 12 costs two. Empty braces cost memory as well and so are not free.
    if (++tokens_ > kMaxDefinitionTokens) return Fail("in a definition too long to read", error);
    if (!Is("{")) return ReadExpression(initializer, error);
    if (depth == kMaxNesting) return Fail("in braces nested too deep", error);
    initializer->braced = true;
    if (!Advance(error)) return false;
    // Testing for '}' at the top accepts both "{}" and a trailing comma: "{1,}" yields one item.
    while (!Is("}")) {
      initializer->items.emplace_back();
      // The reference to back() stays valid during the recursion, because the nested call grows
      // only the child's own list.
      if (!ReadInitializer(&initializer->items.back(), depth + 1, error)) return false;
      if (Is(",")) {
        if (!Advance(error)) return false;
      } else if (!Is("}")) {
        return Fail("where ',' or '}' should follow a value", error);
      }
    }
    return Advance(error);
  }

  bool ReadExpression(CInitializer* initializer, std::string* error) {
    int parentheses = 0;
    // Inside parentheses a comma belongs to the value. The count cannot go below zero, since a ')'
    // without its '(' is refused in the loop.
    while (parentheses > 0 || !(Is(",") || Is("}") || Is(";"))) {
      if (token_.kind == CToken::kEnd || Is("{") || Is("=") || (Is(")") && parentheses == 0))
        return Fail("inside a value", error);
      if (++tokens_ > kMaxDefinitionTokens) return Fail("in a definition too long to read", error);
      parentheses += Is("(") ? 1 : Is(")") ? -1 : 0;
      initializer->expression.push_back(token_);
      if (!Advance(error)) return false;
    }
    if (initializer->expression.empty()) return Fail("where a value should be", error);
    return true;
  }

  Lexer lexer_;
  CToken token_;
  int definitionLine_ = 0;  // where the definition being read starts
  std::size_t tokens_ = 0;
};

bool ReadNumber(const std::string& text, unsigned long long* value) {
  // strtoull reports overflow only through errno and does not reset it on success. Base 0 follows
  // C's prefixes: 0x1F is 31, 010 is 8.
  errno = 0;
  char* end = nullptr;
  *value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || end == text.c_str()) return false;
  for (; *end; ++end) {
    if (!std::strchr("uUlL", *end)) return false;
  }
  return true;
}

// The tokens after any casts and enclosing parentheses, or false when they do not balance.
bool StripCasts(std::span<const CToken>& tokens) {
  // Peels from the front. In "(char)(0x1F)" the first group closes before the end, so it is
  // dropped as a cast; the second spans all that is left, so its inside is kept, giving 0x1F.
  while (tokens.size() > 1 && tokens.front().text == "(") {
    std::size_t close = 0;
    for (int depth = 0; close < tokens.size(); ++close) {
      depth += tokens[close].text == "(" ? 1 : tokens[close].text == ")" ? -1 : 0;
      if (depth == 0) break;
    }
    if (close == tokens.size()) return false;
    tokens = close + 1 == tokens.size() ? tokens.subspan(1, close - 1) : tokens.subspan(close + 1);
  }
  return true;
}

}  // namespace

bool ReadCDefinitions(std::istream& in, const CDefinitionSink& take, std::string* error) {
  // The reader works on the stream's buffer directly, so the state flags of the istream do not
  // show that the end was reached.
  DefinitionReader reader(in.rdbuf());
  return reader.ReadAll(take, error);
}

bool EvaluateC(const CInitializer& initializer, CValue* value, std::string* error) {
  std::span<const CToken> tokens = initializer.expression;
  const auto unreadable = [&] {
    std::string shown;
    for (const CToken& token : initializer.expression) shown += token.text;
    *error = AtLine(initializer.line) + "cannot read the value '" + shown + "'";
    return false;
  };
  // The order matters: StripCasts narrows the tokens, and "()" leaves none, which must be caught
  // before tokens are indexed below.
  if (initializer.braced || !StripCasts(tokens) || tokens.empty()) return unreadable();
  const auto is = [&tokens](std::size_t i, const char* text) { return tokens[i].text == text; };
  *value = CValue{};
  if (tokens.size() == 1 && tokens[0].kind == CToken::kNumber) {
    if (!ReadNumber(tokens[0].text, &value->number)) return unreadable();
  } else if (tokens.size() == 1 && tokens[0].kind == CToken::kName) {
    value->kind = CValue::kName;
    value->name = tokens[0].text;
  } else if ((tokens.size() == 2 || tokens.size() == 5) && is(0, "&") &&
             tokens[1].kind == CToken::kName) {
    value->kind = CValue::kAddress;
    value->name = tokens[1].text;
    // The index must be a plain number, so a name or an expression between the brackets is
    // refused. Without brackets the index stays 0, and &a reads the same as &a[0].
    if (tokens.size() == 5 && !(is(2, "[") && tokens[3].kind == CToken::kNumber && is(4, "]") &&
                                ReadNumber(tokens[3].text, &value->index))) {
      return unreadable();
    }
  } else {
    return unreadable();
  }
  return true;
}

}  // namespace gw::cli

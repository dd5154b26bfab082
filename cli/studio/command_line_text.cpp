// Turns options back into the arguments that give them, for a shell and for CMake.
#include "command_line_text.h"

#include "code_space.h"

namespace gw::cli {

namespace {

// The --exec-charset value that names the charset.
const char* ExecCharsetValue(ExecCharset charset) {
  // The switch has no default, so a compiler that checks enum switches can point out an enumerator
  // added without a name here.
  switch (charset) {
    case ExecCharset::kGbk:
      return "gbk";
    case ExecCharset::kUtf8:
      return "utf-8";
    case ExecCharset::kBig5:
      return "big5";
    case ExecCharset::kShiftJis:
      return "sjis";
    case ExecCharset::kEucKr:
      return "euc-kr";
  }
  // Reached only by a value outside the enumerators, which is then written as "gbk".
  return "gbk";
}

// Appends the face index after a colon only when it is not zero: "a.ttc" with index 2 gives
// "a.ttc:2", with index 0 just "a.ttc".
std::string FontArgument(const FontRequest& font) {
  return font.faceIndex != 0 ? font.name + ":" + std::to_string(font.faceIndex) : font.name;
}

// The options that choose the characters and how they are read.
void TextArguments(const Options& options, std::vector<std::string>* out) {
  auto add = [out](const std::string& option, const std::string& value) {
    out->push_back(option);
    out->push_back(value);
  };
  // Tests whether a text was given, not whether it holds anything, so an empty text that was given
  // still yields its option and an empty value.
  if (options.text) add("--text", *options.text);
  if (options.textFile) add("--text-file", *options.textFile);
  for (const std::string& path : options.textFrom) add("--text-from", path);
  for (const std::string& pattern : options.includes) add("--include", pattern);
  for (const std::string& pattern : options.excludes) add("--exclude", pattern);
  if (!options.sourceEncoding.empty()) add("--source-encoding", options.sourceEncoding);
  // Rules share the option with the plain encoding above and differ by their "pattern=encoding"
  // form. Their order must be kept, since the last rule that matches a file decides its encoding.
  for (const EncodingRule& rule : options.sourceEncodings)
    add("--source-encoding", rule.pattern + "=" + rule.encoding);
  if (options.execCharset) add("--exec-charset", ExecCharsetValue(*options.execCharset));
}

// The options that change the file's bytes beside the fonts, size and texts.
void DrawingArguments(const Options& options, std::vector<std::string>* out) {
  auto add = [out](const std::string& option, const std::string& value) {
    out->push_back(option);
    out->push_back(value);
  };
  if (options.hinting) add("--hinting", HintingModeName(*options.hinting));
  // From here on, settings at their default add nothing, which keeps the arguments down to what
  // differs from it.
  if (!options.useStrikes) add("--strikes", "ignore");
  if (options.comments == CommentEncoding::kUtf8) add("--comments", "utf-8");
  if (options.fontType != kDoubleByteFontType) add("--font-type", options.fontType);
  for (const std::string& value : options.revert) add("--revert", value);
  if (options.maxBytes) add("--max-bytes", std::to_string(*options.maxBytes));
}

// An empty text reports false, because without quotes it would vanish from the command line
// instead of standing as an empty argument.
bool NeedsNoQuotes(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    // A list of what may stay bare, so anything unlisted gets quotes: '*' in a pattern then
    // reaches the program instead of being expanded by the shell. Bytes from 0x80 up count as
    // plain, which leaves UTF-8 names readable.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '/' || c == ':' || c == '=' ||
                       c == ',' || c == '+' || static_cast<unsigned char>(c) >= 0x80;
    if (!plain) return false;
  }
  return true;
}

std::string ShellQuoted(const std::string& text) {
  if (NeedsNoQuotes(text)) return text;
#ifdef _WIN32
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
#else
  // A POSIX shell expands nothing between single quotes, so only the single quote itself needs
  // care: it closes the string, adds an escaped quote and opens the string again. "it's" becomes
  // 'it'\''s'.
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// Quotes only where CMake would split or interpret the text: "a b" gains quotes, "a.c" stays bare,
// and an empty text becomes a pair of quotes so that it still counts as an argument.
std::string CMakeQuoted(const std::string& text) {
  bool plain = !text.empty();
  for (const char c : text) {
    if (c == ' ' || c == ';' || c == '"' || c == '\\' || c == '$' || c == '#' || c == '(' ||
        c == ')' || static_cast<unsigned char>(c) < 0x20)
      plain = false;
  }
  if (plain) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // Spaces, '#' and parentheses lose their meaning inside quotes and need no backslash; '$'
    // keeps its meaning there and would start a variable reference.
    if (c == '"' || c == '\\' || c == '$' || c == ';') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// The edits file goes ahead of the other fonts, which keep their own order. The arguments are
// returned unquoted; ShellCommandLine quotes them one by one.
std::vector<std::string> CommandArguments(const Options& options, const std::string& editsPath) {
  std::vector<std::string> out;
  if (!editsPath.empty()) out.insert(out.end(), {"--font", editsPath});
  for (const FontRequest& font : options.fonts)
    out.insert(out.end(), {font.isFile ? "--font" : "--face", FontArgument(font)});
  // The sign of lfHeight picks the option and its magnitude is the value: -16 gives "--size 16",
  // 16 gives "--cell-height 16".
  out.insert(out.end(),
             {options.lfHeight < 0 ? "--size" : "--cell-height",
              std::to_string(options.lfHeight < 0 ? -options.lfHeight : options.lfHeight)});
  if (options.name) out.insert(out.end(), {"--name", *options.name});
  TextArguments(options, &out);
  if (options.ascii) out.push_back("--ascii");
  if (options.charset != CharsetOption::kGb2312)
    out.insert(out.end(), {"--charset", CodeSpaceOf(options.charset).optionName()});
  if (options.report) out.insert(out.end(), {"--report", *options.report});
  if (options.strict) out.push_back("--strict");
  if (options.outputDir) out.insert(out.end(), {"--output-dir", *options.outputDir});
  if (options.preview) out.insert(out.end(), {"--preview", *options.preview});
  for (const std::string& line : options.previewTexts)
    out.insert(out.end(), {"--preview-text", line});
  if (options.previewTextFile)
    out.insert(out.end(), {"--preview-text-file", *options.previewTextFile});
  // Zero stands for no scale given, so it is left out.
  if (options.previewScale != 0)
    out.insert(out.end(), {"--preview-scale", std::to_string(options.previewScale)});
  if (options.depfile) out.insert(out.end(), {"--depfile", *options.depfile});
  if (options.bdf) out.insert(out.end(), {"--bdf", *options.bdf});
  if (options.includeHeader) out.insert(out.end(), {"--include-header", *options.includeHeader});
  DrawingArguments(options, &out);
  return out;
}

// The program is put in as it stands; only the arguments pass through ShellQuoted.
std::string ShellCommandLine(const std::string& program,
                             const std::vector<std::string>& arguments) {
  std::string line = program;
  for (const std::string& argument : arguments) line += " " + ShellQuoted(argument);
  return line;
}

// Settings with a keyword of their own are written first, and those without one are collected as
// command-line arguments behind OPTIONS. Report, preview, depfile and output folder settings are
// not carried into the call.
std::string AddFontCall(const Options& options, const std::string& editsPath,
                        const std::string& fontName) {
  // NAME takes what precedes the last underscore: "menu_font_16" gives "menu_font". Without an
  // underscore rfind returns npos, and substr then keeps the whole name.
  const std::size_t underscore = fontName.rfind('_');
  const int pixels = options.lfHeight < 0 ? -options.lfHeight : options.lfHeight;
  std::string call = "glyphwright_add_font(firmware NAME " + fontName.substr(0, underscore);
  if (!editsPath.empty()) call += " FONT " + CMakeQuoted(editsPath);
  call += (options.lfHeight < 0 ? " SIZE " : " CELL_HEIGHT ") + std::to_string(pixels);
  if (!options.textFrom.empty()) {
    call += " TEXT_FROM";
    for (const std::string& path : options.textFrom) call += " " + CMakeQuoted(path);
  }
  if (options.text) call += " TEXT " + CMakeQuoted(*options.text);
  if (options.ascii) call += " ASCII";
  if (options.charset != CharsetOption::kGb2312)
    call += std::string(" CHARSET ") + CodeSpaceOf(options.charset).optionName();
  if (options.fontType != kDoubleByteFontType) call += " FONT_TYPE " + options.fontType;
  if (options.includeHeader) call += " INCLUDE_HEADER " + CMakeQuoted(*options.includeHeader);
  if (options.strict) call += " STRICT";
  // The rest of the stack follows the edits file in its order, and so do the other options.
  std::vector<std::string> more;
  for (const FontRequest& font : options.fonts)
    more.insert(more.end(), {font.isFile ? "--font" : "--face", FontArgument(font)});
  // A copy with just the text options that have no keyword above. Passing the full options to
  // TextArguments would repeat the texts already written as TEXT and TEXT_FROM.
  Options rest;
  rest.textFile = options.textFile;
  rest.includes = options.includes;
  rest.excludes = options.excludes;
  rest.sourceEncoding = options.sourceEncoding;
  rest.sourceEncodings = options.sourceEncodings;
  rest.execCharset = options.execCharset;
  TextArguments(rest, &more);
  DrawingArguments(options, &more);
  if (options.hinting) call += " HINTING " + std::string(HintingModeName(*options.hinting));
  // DrawingArguments has added the hinting option as well, so it is taken out of the list now that
  // HINTING carries it. The option and its value are neighbours and go together: found at index 2,
  // entries 2 and 3 are erased.
  for (std::size_t i = 0; i < more.size(); ++i) {
    if (more[i] == "--hinting") {
      more.erase(more.begin() + static_cast<std::ptrdiff_t>(i), more.begin() + i + 2);
      break;
    }
  }
  // The keyword is left out when nothing remains to follow it. Each argument is quoted separately,
  // so a value with a space stays one argument.
  if (!more.empty()) {
    call += " OPTIONS";
    for (const std::string& argument : more) call += " " + CMakeQuoted(argument);
  }
  return call + ")";
}

}  // namespace gw::cli

// Parses "--option VALUE" and "--option=VALUE" arguments into Options.
#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "preview.h"

namespace gw::cli {

namespace {

// Takes digits only: no sign, space or empty text. The digit limit is what lets callers convert
// without overflow, so each picks one that fits its number type; leading zeros count towards it.
bool IsDecimal(const std::string& text, std::size_t maxDigits) {
  return !text.empty() && text.size() <= maxDigits &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

bool ParsePixels(const std::string& text, int* pixels) {
  // Four digits reach 9999 at most, which fits an int, so the range can be tested after the
  // conversion.
  if (!IsDecimal(text, 4)) return false;
  *pixels = std::atoi(text.c_str());
  return *pixels >= 1 && *pixels <= kMaxPixels;
}

// True for whatever exists at the path, folders included. The error_code overload makes a failed
// lookup count as absent instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::u8path(path), error);
}

// "FILE:INDEX" names a face inside a collection, unless FILE:INDEX is itself a file.
FontRequest FileRequest(const std::string& argument) {
  FontRequest request{true, argument, 0};
  // The last colon is the one that counts, so a drive letter does no harm: "C:\a.ttc:1" gives face
  // 1 of "C:\a.ttc", and in "C:\a.ttf" the part after the colon is no number, so the whole stays
  // the name.
  const auto colon = argument.rfind(':');
  if (colon == std::string::npos || colon + 1 == argument.size() || IsFile(argument))
    return request;
  const std::string index = argument.substr(colon + 1);
  if (!IsDecimal(index, 4)) return request;
  request.name = argument.substr(0, colon);
  request.faceIndex = std::atoi(index.c_str());
  return request;
}

// Sizes and budgets: a positive whole number that fits 64 bits comfortably.
bool ParseByteCount(const std::string& text, std::uint64_t* bytes) {
  // Eighteen digits stay below 2 to the power of 63, so strtoull cannot overflow.
  if (!IsDecimal(text, 18)) return false;
  *bytes = std::strtoull(text.c_str(), nullptr, 10);
  return *bytes > 0;
}

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass through
// unchanged.
std::string LowerCase(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// The words of a choice mean the same in any case: --charset GBK is --charset gbk.
template <typename Enum, std::size_t N>
bool ParseChoice(const std::string& text, const std::pair<const char*, Enum> (&choices)[N],
                 Enum* out) {
  // Only the typed text is lowered, so the words in the tables must be lower case themselves or
  // they can never match.
  const std::string lower = LowerCase(text);
  for (const auto& [word, value] : choices) {
    // The comma form assigns first and then returns the value after the comma. The parser uses the
    // same form to set *error and return false in one statement.
    if (lower == word) return *out = value, true;
  }
  return false;
}

// Edits between two words, a swap of neighbours counting as one.
std::size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits that turn the first i characters of a into the first j of b;
  // the answer is in the last cell.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Against an empty word each character costs one edit, which fills the first column and the
  // first row.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The cheapest of dropping a character, adding one, and replacing one, the last being free
      // when both are equal.
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Neighbours in swapped order continue from the cell two back in both directions for one
      // edit: "szie" is 1 away from "size", not 2. The bounds come first because the test reads
      // two characters back.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// An encoding for the files a pattern matches, "PATTERN=ENCODING"; the name never holds '='.
bool ParseEncoding(const std::string& text, Options* options, std::string* error) {
  // Splits at the last '=', so a pattern may hold one itself: "a=b.c=gbk" reads the files matching
  // "a=b.c" as gbk.
  const std::size_t equals = text.rfind('=');
  const std::string name = equals == std::string::npos ? text : text.substr(equals + 1);
  if (!IsKnownSourceEncoding(name)) {
    *error = "--source-encoding: no encoding is called '" + name +
             "' (names as iconv knows them: utf-8, gbk, big5, gb18030, utf-16le, shift_jis, ...)";
    return false;
  }
  // Without a pattern the encoding is the general one, and a later one replaces it. Encodings with
  // a pattern add up in the order given.
  if (equals == std::string::npos) {
    options->sourceEncoding = name;
  } else if (equals == 0) {
    return *error = "--source-encoding '" + text + "' has no pattern before the '='", false;
  } else {
    options->sourceEncodings.push_back({text.substr(0, equals), name});
  }
  return true;
}

// HintingModeName reads this table backwards, so the first word listed for a mode is the name it
// is shown by.
constexpr std::pair<const char*, Hinting> kHintings[] = {{"font", Hinting::kFont},
                                                         {"light", Hinting::kLight},
                                                         {"auto", Hinting::kAuto},
                                                         {"none", Hinting::kNone},
                                                         {"pixel-fit", Hinting::kPixelFit}};
constexpr std::pair<const char*, bool> kStrikes[] = {{"use", true}, {"ignore", false}};
// Several spellings may lead to one charset; the error message names only the main ones.
constexpr std::pair<const char*, CharsetOption> kCharsets[] = {
    {"gb2312", Charset::kGb2312},      {"gbk", Charset::kGbk},
    {"big5", Charset::kBig5},          {"sjis", Charset::kShiftJis},
    {"shift-jis", Charset::kShiftJis}, {"shift_jis", Charset::kShiftJis},
    {"euc-kr", Charset::kEucKr},       {"euckr", Charset::kEucKr},
    {"unicode", Charset::kUnicode}};
constexpr std::pair<const char*, CommentEncoding> kCommentEncodings[] = {
    {"gbk", CommentEncoding::kCodeBytes},
    {"utf-8", CommentEncoding::kUtf8},
    {"utf8", CommentEncoding::kUtf8}};
constexpr std::pair<const char*, ExecCharset> kExecCharsets[] = {
    {"gbk", ExecCharset::kGbk},
    {"utf-8", ExecCharset::kUtf8},
    {"utf8", ExecCharset::kUtf8},
    {"big5", ExecCharset::kBig5},
    {"sjis", ExecCharset::kShiftJis},
    {"shift-jis", ExecCharset::kShiftJis},
    {"shift_jis", ExecCharset::kShiftJis},
    {"euc-kr", ExecCharset::kEucKr},
    {"euckr", ExecCharset::kEucKr}};

// A C identifier: the descriptor's type is a name the user's library defines.
bool IsCIdentifier(const std::string& name) {
  // The empty name is turned away first, since name[0] is looked at next. Letters are compared as
  // ASCII ranges, so the locale plays no part.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// Why a header name cannot go between the quotes of the file's #include line, or null when it
// can: a value that could close the quotes or the line would write code into the generated file.
const char* IncludeHeaderFault(const std::string& name) {
  // The name must not be empty, as its last character is read below; ParseOptions sees to that by
  // asking for a value that is not empty.
  if (name.find('"') != std::string::npos) return "cannot hold a double quote";
  for (const char c : name) {
    // The cast matters where char is signed: the bytes of UTF-8 characters would be negative
    // there, count as below 0x20 and get a name such as "字.h" refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return "cannot hold a line break or other control character";
  }
  // Before the closing quote a backslash reads as an escaped quote to clang.
  if (name.back() == '\\') return "cannot end in a backslash";
  return nullptr;
}

// The checks that look at the options together once every argument is read.
bool CheckCombination(const Options& options, std::string* error) {
  // The first conflict found is the one reported. These rules cannot be tested while arguments are
  // read, because either option of a pair may come first.
  if (options.text && options.textFile) return *error = "give either --text or --text-file", false;
  if (options.previewTextFile && !options.previewTexts.empty())
    return *error = "give either --preview-text or --preview-text-file", false;
  const bool previewText = options.previewTextFile || !options.previewTexts.empty();
  if (previewText && !options.preview)
    return *error = "--preview-text draws into the picture that --preview FILE.png names", false;
  if (options.previewScale && !options.preview)
    return *error = "--preview-scale needs --preview FILE.png", false;
  if (options.compareHinting && !options.preview)
    return *error = "--compare-hinting needs --preview FILE.png", false;
  return true;
}

}  // namespace

// The other charsets, gb2312, gbk and unicode, share the general default face.
const char* DefaultFaceOf(Charset charset) {
  switch (charset) {
    case Charset::kBig5:
      return "細明體";
    case Charset::kShiftJis:
      return "ＭＳ ゴシック";
    case Charset::kEucKr:
      return "굴림";
    default:
      return kDefaultFace;
  }
}

// The values are matched by position, so their order must follow SourceRequest's. The exec charset
// is settled here, so the request carries the charset's default when none was given. `kept` is
// passed on as a pointer; the set stays the caller's.
SourceRequest SourceRequestOf(const Options& options, const CharacterSet* kept, bool listStrings) {
  return SourceRequest{options.textFrom,
                       options.includes,
                       options.excludes,
                       options.sourceEncoding,
                       options.sourceEncodings,
                       ExecCharsetOf(options),
                       kept,
                       options.charset,
                       listStrings};
}

// An explicit --exec-charset wins over the charset's own. The default branch serves gb2312 and gbk
// alike.
ExecCharset ExecCharsetOf(const Options& options) {
  if (options.execCharset) return *options.execCharset;
  switch (options.charset) {
    case Charset::kBig5:
      return ExecCharset::kBig5;
    case Charset::kShiftJis:
      return ExecCharset::kShiftJis;
    case Charset::kEucKr:
      return ExecCharset::kEucKr;
    case Charset::kUnicode:
      return ExecCharset::kUtf8;
    default:
      return ExecCharset::kGbk;
  }
}

// Gives back the word --hinting takes for the mode, or "?" for a mode the table lacks.
const char* HintingModeName(Hinting hinting) {
  for (const auto& [word, value] : kHintings) {
    if (value == hinting) return word;
  }
  return "?";
}

// A slip of a letter or two, a name cut short, or a word too many after a real option.
std::string ClosestOption(const std::string& typed) {
  std::string word = LowerCase(typed);
  // With nothing but dashes the search gives npos and the whole word is erased, so "--" ends in no
  // suggestion.
  word.erase(0, word.find_first_not_of('-'));
  if (word.empty() || typed.find_first_not_of('-') == std::string::npos) return {};
  std::string closest, only, longer;
  // The allowed distance is a third of the word's length but at least 1, and `best` starts one
  // above it because the test below is strict. A word of 4 letters may be 1 edit off, one of 9
  // letters 3.
  std::size_t best = std::max<std::size_t>(1, word.size() / 3) + 1, starting = 0;
  for (const OptionRow& row : OptionRows()) {
    const char* name = row.name;
    const std::string_view known = std::string_view(name).substr(2);
    // Being strict, it leaves the earlier row in place when two are equally close.
    if (const std::size_t distance = Distance(word, known); distance < best) {
      best = distance;
      closest = name;
    }
    // From three letters on, the word may be the start of a name, and the count tells whether only
    // one name fits: "--compare" leads to --compare-hinting, while "--preview-t" fits two names.
    if (word.size() >= 3 && known.starts_with(word)) ++starting, only = name;
    // The word may also be a real name with more behind it: "--size-px" leads to --size. Of
    // several such names the longest is kept; the 2 makes up for the dashes that `longer`
    // includes.
    if (word.starts_with(std::string(known) + "-") && known.size() + 2 > longer.size()) {
      longer = name;
    }
  }
  // A near spelling goes first, then a beginning that fits one option alone, then a name with too
  // much after it.
  if (!closest.empty()) return closest;
  if (starting == 1) return only;
  return longer;
}

// Fills *options as it goes and stops at the first bad argument with the reason in *error. What
// was read before stays in *options, so it is only usable when true comes back. --help does not
// end the reading: a bad argument after it still fails.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  bool sizeGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::optional<std::string> inlineValue;
    // Splits at the first '=', so the value may hold more of them: "--source-encoding=a.c=gbk"
    // passes on "a.c=gbk". Short options are not split, and "-q=1" is refused as unknown.
    if (const auto equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = option.substr(equals + 1);
      option.resize(equals);
    }
    std::string text;
    // Puts the value into `text`, from after the '=' or from the next argument, which is then used
    // up by moving i. That argument is taken even when it starts with a dash. Options for which an
    // empty value makes no sense pass false.
    auto value = [&](bool mayBeEmpty = true) {
      if (inlineValue) {
        text = *inlineValue;
      } else if (i + 1 < argc) {
        text = argv[++i];
      } else {
        return *error = option + " needs a value", false;
      }
      if (!mayBeEmpty && text.empty()) return *error = option + " needs a value", false;
      return true;
    };
    // The assignment is also the result, so one statement sets the option and returns true.
    auto flag = [&](bool* out) {
      if (inlineValue) return *error = option + " takes no value", false;
      return *out = true;
    };
    // An empty value needs no check of its own: it matches no word and gets the message that lists
    // them.
    auto choice = [&](const auto& choices, auto* out, const char* words) {
      if (!value()) return false;
      if (!ParseChoice(text, choices, out)) return *error = option + " must be " + words, false;
      return true;
    };

    // Only the options of the one list are taken; a mistyped one gets the closest of them named.
    if (option.rfind("-", 0) == 0 && !FindOption(option)) {
      // Runs before the branches below, so they see only names from the table and arguments
      // without a dash.
      const std::string closest = ClosestOption(option);
      *error = "unknown option " + option;
      if (!closest.empty()) *error += "; did you mean " + closest + "?";
      return false;
    }
    if (option == "--help" || option == "-h") {
      if (!flag(&options->help)) return false;
    } else if (option == "--version") {
      if (!flag(&options->version)) return false;
    } else if (option == "--quiet" || option == "-q") {
      if (!flag(&options->quiet)) return false;
    } else if (option == "--verbose" || option == "-v") {
      if (!flag(&options->verbose)) return false;
    } else if (option == "--ascii") {
      if (!flag(&options->ascii)) return false;
    } else if (option == "--face") {
      if (!value(false)) return false;
      // Faces and files go into one list in the order typed, which is the order of the stack; the
      // first member tells a face (false) from a file (true).
      options->fonts.push_back({false, text, 0});
    } else if (option == "--font") {
      if (!value(false)) return false;
      options->fonts.push_back(FileRequest(text));
    } else if (option == "--size" || option == "--cell-height") {
      if (!value()) return false;
      int pixels = 0;
      if (!ParsePixels(text, &pixels)) {
        *error =
            option + " must be a whole number of pixels from 1 to " + std::to_string(kMaxPixels);
        return false;
      }
      // One flag serves both options, so a repeated --size is refused as well.
      if (sizeGiven) return *error = "give either --size or --cell-height, once", false;
      sizeGiven = true;
      // The sign carries the meaning, as in a Windows LOGFONT: --size 16 gives -16, the character
      // height, and --cell-height 16 gives 16, the height of the cell.
      options->lfHeight = option == "--size" ? -pixels : pixels;
    } else if (option == "--name") {
      if (!value()) return false;
      options->name = text;
    } else if (option == "--text") {
      if (!value()) return false;
      // A second --text replaces the first, unlike --text-from, --revert and --preview-text, which
      // collect their values.
      options->text = text;
    } else if (option == "--text-file") {
      if (!value(false)) return false;
      options->textFile = text;
    } else if (option == "--text-from") {
      if (!value(false)) return false;
      options->textFrom.push_back(text);
    } else if (option == "--include" || option == "--exclude") {
      if (!value(false)) return false;
      (option == "--include" ? options->includes : options->excludes).push_back(text);
    } else if (option == "--source-encoding") {
      if (!value(false) || !ParseEncoding(text, options, error)) return false;
    } else if (option == "--exec-charset") {
      ExecCharset exec{};
      // Read into a local first, because ParseChoice needs a plain ExecCharset to write to; the
      // option is set only after a word matched.
      if (!choice(kExecCharsets, &exec, "gbk, utf-8, big5, sjis or euc-kr")) return false;
      options->execCharset = exec;
    } else if (option == "--report") {
      if (!value(false)) return false;
      options->report = text;
    } else if (option == "--strict") {
      if (!flag(&options->strict)) return false;
    } else if (option == "--charset") {
      if (!choice(kCharsets, &options->charset, "gb2312, gbk, big5, sjis, euc-kr or unicode"))
        return false;
    } else if (option == "--font-type") {
      if (!value(false)) return false;
      if (!IsCIdentifier(text)) {
        return *error =
                   "--font-type must be a C identifier (letters, digits and '_', not "
                   "starting with a digit): the type name your library's GUI.H defines",
               false;
      }
      options->fontType = text;
    } else if (option == "--output-dir") {
      if (!value(false)) return false;
      options->outputDir = text;
    } else if (option == "--preview") {
      if (!value(false)) return false;
      options->preview = text;
    } else if (option == "--preview-text") {
      if (!value()) return false;
      options->previewTexts.push_back(text);
    } else if (option == "--preview-text-file") {
      if (!value(false)) return false;
      options->previewTextFile = text;
    } else if (option == "--preview-scale") {
      if (!value()) return false;
      // The two-digit limit comes first, so atoi gets nothing but a short number and the range
      // test can rely on it.
      if (!IsDecimal(text, 2) || std::atoi(text.c_str()) < 1 ||
          std::atoi(text.c_str()) > kMaxPreviewScale) {
        return *error = "--preview-scale must be a whole number from 1 to " +
                        std::to_string(kMaxPreviewScale),
               false;
      }
      options->previewScale = std::atoi(text.c_str());
    } else if (option == "--max-bytes") {
      if (!value()) return false;
      std::uint64_t bytes = 0;
      if (!ParseByteCount(text, &bytes))
        return *error = "--max-bytes must be a positive whole number of bytes", false;
      options->maxBytes = bytes;
    } else if (option == "--depfile") {
      if (!value(false)) return false;
      options->depfile = text;
    } else if (option == "--bdf") {
      if (!value(false)) return false;
      options->bdf = text;
    } else if (option == "--include-header") {
      if (!value(false)) return false;
      // A null result means the name can be used; otherwise the text returned becomes the middle
      // of the message.
      if (const char* fault = IncludeHeaderFault(text)) {
        return *error = std::string("--include-header ") + fault +
                        ": it goes between the quotes of the file's #include line",
               false;
      }
      options->includeHeader = text;
    } else if (option == "--comments") {
      if (!choice(kCommentEncodings, &options->comments, "gbk or utf-8")) return false;
    } else if (option == "--revert") {
      if (!value(false)) return false;
      options->revert.push_back(text);
    } else if (option == "--hinting") {
      Hinting hinting{};
      if (!choice(kHintings, &hinting, "font, light, auto, none or pixel-fit")) return false;
      options->hinting = hinting;
    } else if (option == "--strikes") {
      if (!choice(kStrikes, &options->useStrikes, "use or ignore")) return false;
    } else if (option == "--compare-hinting") {
      if (!flag(&options->compareHinting)) return false;
    } else if (option.rfind("-", 0) == 0) {
      // Reached only by an option that has a row in the table but no branch above, which shows
      // that the two have come apart.
      return *error = "option " + option + " is listed but not read", false;
    } else {
      // Whatever does not start with a dash ends here, an empty argument too, since the command
      // takes no plain arguments.
      return *error = "unexpected argument " + option, false;
    }
  }
  // Waits for the last argument, so --preview-scale may stand before the --preview it needs.
  return CheckCombination(*options, error);
}

}  // namespace gw::cli

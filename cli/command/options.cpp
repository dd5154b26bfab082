// Parses "--option VALUE" and "--option=VALUE" arguments into Options.
#include "options.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "preview.h"

namespace gw::cli {

namespace {

bool IsDecimal(const std::string& text, std::size_t maxDigits) {
  return !text.empty() && text.size() <= maxDigits &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

bool ParsePixels(const std::string& text, int* pixels) {
  if (!IsDecimal(text, 4)) return false;
  *pixels = std::atoi(text.c_str());
  return *pixels >= 1 && *pixels <= kMaxPixels;
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::u8path(path), error);
}

// "FILE:INDEX" names a face inside a collection, unless FILE:INDEX is itself a file.
FontRequest FileRequest(const std::string& argument) {
  FontRequest request{true, argument, 0};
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
  if (!IsDecimal(text, 18)) return false;
  *bytes = std::strtoull(text.c_str(), nullptr, 10);
  return *bytes > 0;
}

template <typename Enum, std::size_t N>
bool ParseChoice(const std::string& text, const std::pair<const char*, Enum> (&choices)[N],
                 Enum* out) {
  for (const auto& [word, value] : choices) {
    if (text == word) return *out = value, true;
  }
  return false;
}

constexpr std::pair<const char*, Hinting> kHintings[] = {{"font", Hinting::kFont},
                                                         {"light", Hinting::kLight},
                                                         {"auto", Hinting::kAuto},
                                                         {"none", Hinting::kNone},
                                                         {"pixel-fit", Hinting::kPixelFit}};
constexpr std::pair<const char*, bool> kStrikes[] = {{"use", true}, {"ignore", false}};
constexpr std::pair<const char*, CharsetOption> kCharsets[] = {{"gb2312", CharsetOption::kGb2312},
                                                               {"gbk", CharsetOption::kGbk}};
constexpr std::pair<const char*, SourceEncodingOption> kEncodings[] = {
    {"utf-8", SourceEncodingOption::kUtf8}, {"gbk", SourceEncodingOption::kGbk}};

// Why a header name cannot go between the quotes of the file's #include line, or null when it
// can: a value that could close the quotes or the line would write code into the generated file.
const char* IncludeHeaderFault(const std::string& name) {
  if (name.find('"') != std::string::npos) return "cannot hold a double quote";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return "cannot hold a line break or other control character";
  }
  // Before the closing quote a backslash reads as an escaped quote to clang.
  if (name.back() == '\\') return "cannot end in a backslash";
  return nullptr;
}

// The checks that look at the options together once every argument is read.
bool CheckCombination(const Options& options, std::string* error) {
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

const char* HintingModeName(Hinting hinting) {
  for (const auto& [word, value] : kHintings) {
    if (value == hinting) return word;
  }
  return "?";
}

const char* UsageText() {
  return "Usage: glyphwright [--face NAME | --font FILE[:INDEX]]...\n"
         "                   [--size PX | --cell-height PX]\n"
         "                   [--name NAME] [--text TEXT | --text-file FILE] [--text-from PATH]...\n"
         "                   [--ascii] [--charset gb2312|gbk] [--output-dir DIR]\n"
         "                   [--preview FILE.png [--preview-text TEXT]... [--compare-hinting]]\n"
         "                   [--max-bytes N] [--depfile FILE] [--bdf FILE]\n"
         "                   [--include-header NAME]\n"
         "                   [--hinting light|font|auto|none|pixel-fit] [--strikes use|ignore]\n"
         "                   [--quiet] [--verbose] [--version]\n"
         "\n"
         "Exports a font as C source for the TORVA font driver: every GB2312 (or GBK) character\n"
         "and the printable ASCII codes, or only the characters of a text.\n"
         "\n"
         "Fonts\n"
         "  --face NAME         installed face (default: 宋体); a Chinese face that is not\n"
         "                      installed is drawn with the closest free face of its style\n"
         "  --font FILE[:INDEX] font file (TTF, OTF, TTC with face index, BDF, PCF), or a .c file\n"
         "                      an export wrote, its glyphs as they are (edited ones too)\n"
         "                      Give --face/--font several times for a stack: each code is drawn\n"
         "                      by the first font that has it, all on one baseline.\n"
         "  --size PX           character height in pixels (default: 16)\n"
         "  --cell-height PX    cell height in pixels (ascent + descent) instead\n"
         "  --hinting MODE      light (default on Linux): FreeType's autohinter, light, which\n"
         "                      keeps every stroke of CJK faces at small sizes; font: the font's\n"
         "                      own, as Windows draws it (the only mode on Windows); auto: the\n"
         "                      autohinter, full; none: unhinted; pixel-fit: strokes placed on\n"
         "                      the pixel grid one pixel wide, as pixel fonts are drawn, for\n"
         "                      outline fonts at small sizes\n"
         "  --strikes use|ignore  use (default): a bitmap strike the font carries for the size\n"
         "                      draws as it is, in every mode; ignore: its outlines draw instead\n"
         "\n"
         "Characters\n"
         "  --text TEXT         export only the characters of this UTF-8 text\n"
         "  --text-file FILE    export only the characters of this UTF-8 file\n"
         "  --text-from PATH    export the characters of a source file, or of every C/C++,\n"
         "                      gettext (.po) and JSON file in a folder: the texts of string and\n"
         "                      character literals, msgstr texts, JSON string values\n"
         "  --include GLOB      in folders, read the files matching GLOB instead\n"
         "  --exclude GLOB      in folders, leave out files and folders matching GLOB\n"
         "  --source-encoding E utf-8 or gbk for every source file (default: UTF-8 when valid,\n"
         "                      otherwise GBK)\n"
         "  --ascii             add the codes 0x20..0x7F to the exported characters\n"
         "  --charset SET       gb2312 (default) or gbk: every code GBK assigns, 21,887 with "
         "ASCII\n"
         "\n"
         "Output\n"
         "  --name NAME         name the file and identifiers are formed from\n"
         "                      (default: the face name; for a file, its family name)\n"
         "  --output-dir DIR    write the file into DIR (default: the current folder)\n"
         "  --preview FILE.png  also draw the exported glyphs, read back from the file\n"
         "  --preview-text TEXT draw this UTF-8 text through the file instead (repeatable)\n"
         "  --preview-text-file FILE  the same, one line of the file per line of the picture\n"
         "  --preview-scale N   enlarge every pixel N times (1..16)\n"
         "  --compare-hinting   draw the preview once per hinting mode, labelled: light, font,\n"
         "                      auto, none, pixel-fit; the file keeps the mode asked for\n"
         "  --max-bytes N       refuse an export whose data would take more than N bytes of a\n"
         "                      32-bit target's flash\n"
         "  --depfile FILE      write a Make dependency file: the output and what it was made of\n"
         "  --bdf FILE          also write the exported glyphs as a BDF font\n"
         "  --include-header NAME  the header the file includes, as #include \"NAME\" (default:\n"
         "                      ..\\core\\GUI.H, where the library keeps it on Windows)\n"
         "  --quiet             no progress bar and no summary\n"
         "  --verbose           also show the copyright line of each font used\n"
         "  --version           show the version\n"
         "  --help              show this text\n"
         "\n"
         "Exit status: 0 exported, 1 the export was refused or failed, 2 bad usage.\n";
}

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  bool sizeGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::optional<std::string> inlineValue;
    if (const auto equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = option.substr(equals + 1);
      option.resize(equals);
    }
    std::string text;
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
    auto flag = [&](bool* out) {
      if (inlineValue) return *error = option + " takes no value", false;
      return *out = true;
    };
    auto choice = [&](const auto& choices, auto* out, const char* words) {
      if (!value()) return false;
      if (!ParseChoice(text, choices, out)) return *error = option + " must be " + words, false;
      return true;
    };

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
      if (sizeGiven) return *error = "give either --size or --cell-height, once", false;
      sizeGiven = true;
      options->lfHeight = option == "--size" ? -pixels : pixels;
    } else if (option == "--name") {
      if (!value()) return false;
      options->name = text;
    } else if (option == "--text") {
      if (!value()) return false;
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
      if (!choice(kEncodings, &options->sourceEncoding, "utf-8 or gbk")) return false;
    } else if (option == "--charset") {
      if (!choice(kCharsets, &options->charset, "gb2312 or gbk")) return false;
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
      if (const char* fault = IncludeHeaderFault(text)) {
        return *error = std::string("--include-header ") + fault +
                        ": it goes between the quotes of the file's #include line",
               false;
      }
      options->includeHeader = text;
    } else if (option == "--hinting") {
      Hinting hinting{};
      if (!choice(kHintings, &hinting, "font, light, auto, none or pixel-fit")) return false;
      options->hinting = hinting;
    } else if (option == "--strikes") {
      if (!choice(kStrikes, &options->useStrikes, "use or ignore")) return false;
    } else if (option == "--compare-hinting") {
      if (!flag(&options->compareHinting)) return false;
    } else if (option.rfind("-", 0) == 0) {
      return *error = "unknown option " + option, false;
    } else {
      return *error = "unexpected argument " + option, false;
    }
  }
  return CheckCombination(*options, error);
}

}  // namespace gw::cli

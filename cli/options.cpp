// Parses "--option VALUE" and "--option=VALUE" arguments into Options.
#include "options.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace gw::cli {

namespace {

// Digits alone pass, so a sign, a space or a unit such as "16px" is refused. The limit of four
// characters keeps atoi far from overflow, and it counts leading zeros: "0016" gives 16, "00016"
// is refused. A number out of range is still written to pixels, so the result counts only when
// this returns true.
bool ParsePixels(const std::string& text, int* pixels) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *pixels = std::atoi(text.c_str());
  return *pixels >= 1 && *pixels <= kMaxPixels;
}

// True for whatever stat can reach at the path, a folder included; a path it cannot examine counts
// as absent.
bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// "FILE:INDEX" names a face inside a collection, unless FILE:INDEX is itself a file.
void SplitFaceIndex(const std::string& argument, Options* options) {
  options->fontFile = argument;
  // Reset first, so that a second --font without an index does not keep the index of the one
  // before.
  options->faceIndex = 0;
  // The last colon is the one that counts, so a path may hold others: "a:b.ttc:2" gives the file
  // "a:b.ttc" and face 2.
  const auto colon = argument.rfind(':');
  if (colon == std::string::npos || colon + 1 == argument.size() || IsFile(argument)) return;
  const std::string index = argument.substr(colon + 1);
  // A tail that is not one to four digits belongs to the file name, and the whole argument stands
  // as set above.
  if (index.size() > 4 || index.find_first_not_of("0123456789") != std::string::npos) return;
  options->fontFile = argument.substr(0, colon);
  options->faceIndex = std::atoi(index.c_str());
}

}  // namespace

// The option list, defaults and exit statuses are written out by hand here, so a change to the
// parser or to the exit codes needs the same change in this text.
const char* UsageText() {
  return "Usage: glyphwright [--face NAME | --font FILE[:INDEX]] [--size PX | --cell-height PX]\n"
         "                   [--name NAME] [--text TEXT | --text-file FILE] [--ascii]\n"
         "                   [--output-dir DIR] [--preview FILE.png] [--hinting font|auto|none]\n"
         "                   [--quiet]\n"
         "\n"
         "Exports a font as C source for the TORVA font driver: every GB2312 character and the\n"
         "printable ASCII codes, or only the characters of a text.\n"
         "\n"
         "  --face NAME         installed face, found with fontconfig (default: 宋体)\n"
         "  --font FILE[:INDEX] font file (TTF, OTF, TTC with face index, BDF, PCF)\n"
         "  --size PX           character height in pixels (default: 16)\n"
         "  --cell-height PX    cell height in pixels (ascent + descent) instead\n"
         "  --name NAME         name the file and identifiers are formed from\n"
         "                      (default: the face name; for a file, its family name)\n"
         "  --text TEXT         export only the characters of this UTF-8 text\n"
         "  --text-file FILE    export only the characters of this UTF-8 file\n"
         "  --ascii             add the codes 0x20..0x7F to the exported characters\n"
         "  --output-dir DIR    write the file into DIR (default: the current folder)\n"
         "  --preview FILE.png  also draw the exported glyphs on a labelled PNG sheet\n"
         "  --hinting MODE      font: the font's own (default); auto: FreeType's autohinter;\n"
         "                      none: unhinted outlines\n"
         "  --quiet             no progress bar and no success message\n"
         "  --help              show this text\n"
         "\n"
         "Exit status: 0 exported, 1 the export was refused or failed, 2 bad usage.\n";
}

// Stops at the first bad argument with the reason in error; the options read before it stay set.
// Fields whose option is not given keep what the caller put there. --help does not end the
// parsing, so a mistake after it is still reported.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  bool sizeGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::optional<std::string> inlineValue;
    // Only the first equals sign splits, so "--text=a=b" gives the value "a=b". Short options are
    // not split: "-q=1" stays whole and ends as an unknown option.
    if (const auto equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = option.substr(equals + 1);
      option.resize(equals);
    }
    auto value = [&](std::string* out) {
      if (inlineValue) {
        *out = *inlineValue;
        return true;
      }
      if (i + 1 >= argc) {
        *error = option + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    auto flag = [&](bool* out) {
      if (inlineValue) {
        *error = option + " takes no value";
        return false;
      }
      return *out = true;
    };
    std::string text;
    if (option == "--help" || option == "-h") {
      if (!flag(&options->help)) return false;
    } else if (option == "--quiet" || option == "-q") {
      if (!flag(&options->quiet)) return false;
    } else if (option == "--ascii") {
      if (!flag(&options->ascii)) return false;
    } else if (option == "--face") {
      if (!value(&text)) return false;
      // The assignment binds tighter than the comma, so the message is stored and false is
      // returned.
      if (text.empty()) return *error = "--face needs a face name", false;
      options->face = text;
    } else if (option == "--font") {
      if (!value(&text)) return false;
      if (text.empty()) return *error = "--font needs a file", false;
      SplitFaceIndex(text, options);
    } else if (option == "--size" || option == "--cell-height") {
      if (!value(&text)) return false;
      int pixels = 0;
      if (!ParsePixels(text, &pixels)) {
        *error =
            option + " must be a whole number of pixels from 1 to " + std::to_string(kMaxPixels);
        return false;
      }
      // Both options set lfHeight, so one flag covers the pair and also refuses a repeat.
      if (sizeGiven) return *error = "give either --size or --cell-height, once", false;
      sizeGiven = true;
      // The sign carries the choice: --size 16 gives -16, a character height, and --cell-height 16
      // gives 16.
      options->lfHeight = option == "--size" ? -pixels : pixels;
    } else if (option == "--name") {
      if (!value(&text)) return false;
      options->name = text;
    } else if (option == "--text") {
      if (!value(&text)) return false;
      // An empty text is accepted and still counts as given, unlike an empty face or file name.
      options->text = text;
    } else if (option == "--text-file") {
      if (!value(&text)) return false;
      options->textFile = text;
    } else if (option == "--output-dir") {
      if (!value(&text)) return false;
      if (text.empty()) return *error = "--output-dir needs a folder", false;
      options->outputDir = text;
    } else if (option == "--preview") {
      if (!value(&text)) return false;
      if (text.empty()) return *error = "--preview needs a file name", false;
      options->preview = text;
    } else if (option == "--hinting") {
      if (!value(&text)) return false;
      if (text == "font") {
        options->hinting = Hinting::kFont;
      } else if (text == "auto") {
        options->hinting = Hinting::kAuto;
      } else if (text == "none") {
        options->hinting = Hinting::kNone;
      } else {
        return *error = "--hinting must be font, auto or none", false;
      }
    } else if (option.rfind("-", 0) == 0) {
      return *error = "unknown option " + option, false;
    } else {
      return *error = "unexpected argument " + option, false;
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (options->face && options->fontFile) return *error = "give either --face or --font", false;
  if (options->text && options->textFile)
    return *error = "give either --text or --text-file", false;
  return true;
}

}  // namespace gw::cli

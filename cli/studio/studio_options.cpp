// Takes the studio's own options out of the arguments and hands the rest to the command's parser.
#include "studio_options.h"

#include <cstdlib>
#include <vector>

namespace gw::cli {

namespace {

// At most five digits keep the value within 99999, so atoi can't overflow, and digits alone rule
// out signs and spaces. *port is written before the range check: "70000" returns false but leaves
// 70000 there.
bool ParsePort(const std::string& text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *port = std::atoi(text.c_str());
  return *port >= 1 && *port <= 65535;
}

}  // namespace

bool ParseStudioOptions(int argc, const char* const* argv, StudioOptions* options,
                        std::string* error) {
  // The command's parser expects the program's name first, so argv[0] is kept and the loop starts
  // at 2, past the word "studio".
  std::vector<const char*> rest = {argv[0]};
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=' only: "--edits=a=b.c" gives the option "--edits" and the value
    // "a=b.c".
    if (const auto equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
      inlineValue = true;
    }
    // Gives the option its value, either the inline one or the next argument, which advances i so
    // that the loop doesn't see it again. "--port=" counts as an empty inline value, which
    // ParsePort then refuses.
    const auto take = [&] {
      if (inlineValue) return true;
      if (i + 1 >= argc) return *error = option + " needs a value", false;
      value = argv[++i];
      return true;
    };
    if (option == "--port") {
      if (!take()) return false;
      if (!ParsePort(value, &options->port))
        return *error = "--port must be a port number from 1 to 65535", false;
    } else if (option == "--edits") {
      if (!take()) return false;
      // Three characters leave at least one before the ".c" and keep size() - 2 from wrapping
      // around.
      if (value.size() < 3 ||
          (value.substr(value.size() - 2) != ".c" && value.substr(value.size() - 2) != ".C")) {
        return *error = "--edits names a generated .c file (the edited glyphs are one)", false;
      }
      options->editsPath = value;
    } else if (option == "--no-browser" && !inlineValue) {
      options->openBrowser = false;
    } else if ((option == "--help" || option == "-h") && !inlineValue) {
      options->help = true;
    } else {
      // Passes on the argument as it was typed, not the split `option`. That includes
      // "--no-browser=1", since the flags here take no value.
      rest.push_back(argv[i]);
    }
  }
  // Help returns before the export options are parsed, so mistakes in them don't hide it.
  if (options->help) return true;
  if (!ParseOptions(static_cast<int>(rest.size()), rest.data(), &options->exportOptions, error))
    return false;
  const Options& given = options->exportOptions;
  if (given.version) return *error = "studio takes no --version", false;
  if (given.compareHinting)
    return *error =
               "studio shows the hinting modes side by side itself; leave out --compare-hinting",
           false;
  return true;
}

const char* StudioUsageText() {
  return "Usage: glyphwright studio [--port N] [--edits FILE.c] [--no-browser] [OPTIONS]\n"
         "\n"
         "Serves a page on 127.0.0.1 to review the export on the firmware's own strings and to\n"
         "finish glyphs by hand. OPTIONS are the export's, as for glyphwright itself; the page\n"
         "changes them, and shows the command line and the glyphwright_add_font() call that\n"
         "give the same file. Ctrl-C stops it.\n"
         "\n"
         "  --port N        listen on port N (default: a free port)\n"
         "  --edits FILE.c  the file the edited glyphs are saved in (default: beside the output,\n"
         "                  NAME_SIZE_edits.c); give it with --font in front of the fonts to\n"
         "                  export the same file from the command line\n"
         "  --no-browser    print the address only, without opening the default browser\n";
}

}  // namespace gw::cli

// The command line of glyphwright: what a run was asked to do.
#pragma once

#include <optional>
#include <string>

#include "freetype_surface.h"

namespace gw::cli {

inline constexpr const char* kDefaultFace = "宋体";
// The target keeps heights in one byte.
inline constexpr int kMaxPixels = 255;

struct Options {
  std::optional<std::string> face;      // UTF-8 face name for fontconfig
  std::optional<std::string> fontFile;  // or a font file, with faceIndex inside it
  int faceIndex = 0;
  int lfHeight = -16;  // negative: character height; positive: cell height
  std::optional<std::string> name;
  std::optional<std::string> text;
  std::optional<std::string> textFile;
  bool ascii = false;
  std::optional<std::string> outputDir;
  std::optional<std::string> preview;
  Hinting hinting = Hinting::kFont;
  bool quiet = false;
  bool help = false;
};

// False with a one-line reason when the arguments are not a valid command.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);
const char* UsageText();

}  // namespace gw::cli

// The command on Linux: faces from fontconfig, glyphs from FreeType, a signal-safe output file.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "font_lookup.h"
#include "freetype_surface.h"
#include "platform.h"
#include "stop_safe_target.h"

namespace gw::cli {

namespace {

// Measured over the installed CJK faces (bench/run_stroke_loss.sh): the light autohinter keeps
// every stroke from 12 to 24 px, where a font's own instructions can drop whole strokes and the
// full autohinter thins some at 20 and 24 px. Strikes at the asked size are used as they are.
constexpr Hinting kDefaultHinting = Hinting::kLight;

// Notes and the member are added only once the surface is open, so a failure leaves `fonts` as it
// was and `error` set.
bool OpenFile(const FontRequest& request, const Options& options, OpenedFonts* fonts,
              std::string* error) {
  // This stream is a temporary that closes at once; it only tests that the path can be opened, so
  // an unreadable file gets this plain message before FreeType is tried.
  if (!std::ifstream(request.name, std::ios::binary)) {
    *error = "cannot read the font file '" + request.name + "'";
    return false;
  }
  SurfaceSetup setup{request.name, request.faceIndex, options.lfHeight, HintingOf(options),
                     options.useStrikes};
  auto surface = FreeTypeSurface::Open(setup, error);
  if (!surface) return false;
  // The cell note must be read before the move below, which leaves `surface` null.
  if (!surface->CellNote().empty()) fonts->notes.push_back(surface->CellNote());
  fonts->members.push_back(std::move(surface));
  return true;
}

// Works in two steps: ChooseFace settles which family to use for the name asked, then FindFace
// turns that family into a file and a face index, which open as a font file's would.
bool OpenFace(const std::string& asked, const Options& options, OpenedFonts* fonts,
              std::string* error) {
  FontconfigCatalog catalog;
  FaceChoice choice;
  if (!ChooseFace(asked, catalog, &choice, error)) return false;
  FontMatch match;
  if (!FindFace(choice.family, &match, error)) return false;
  SurfaceSetup setup{match.file, match.faceIndex, options.lfHeight, HintingOf(options),
                     options.useStrikes};
  auto surface = FreeTypeSurface::Open(setup, error);
  if (!surface) return false;
  // For a file a.ttc and index 2 this gives " (a.ttc, face 2)", the ending of either note below.
  const std::string where = " (" + match.file + ", face " + std::to_string(match.faceIndex) + ")";
  if (!choice.standsInFor.empty()) {
    const bool sameStyle = choice.standInStyle == choice.style;
    fonts->notes.push_back(
        "face \"" + asked + "\" is not installed; " + match.family + " stands in for it" +
        (sameStyle
             ? std::string(" (") + StyleName(choice.style) + " style)"
             : std::string(", as no free ") + StyleName(choice.style) + " face is installed") +
        where);
  } else {
    // An installed face gets a note too, since the family matched and its file may not be evident
    // from the name asked.
    fonts->notes.push_back("face \"" + asked + "\": using " + match.family + where);
  }
  if (!surface->CellNote().empty()) fonts->notes.push_back(surface->CellNote());
  fonts->members.push_back(std::move(surface));
  return true;
}

}  // namespace

// Every combination of options is accepted here, and the error string is left untouched.
bool CheckPlatformOptions(const Options&, std::string*) { return true; }

// Both openers ask here, so all fonts of a stack share one mode.
Hinting HintingOf(const Options& options) { return options.hinting.value_or(kDefaultHinting); }

// For a face, the request's `faceIndex` is ignored: the index comes from the match.
bool OpenFont(const FontRequest& request, const Options& options, OpenedFonts* fonts,
              std::string* error) {
  return request.isFile ? OpenFile(request, options, fonts, error)
                        : OpenFace(request.name, options, fonts, error);
}

std::unique_ptr<OutputTarget> MakeOutputTarget(const std::string& path) {
  return std::make_unique<StopSafeTarget>(path);
}

// Asks the FreeType library in use at run time, which can differ from the headers compiled
// against; the query needs a library handle, released before the text is built.
std::string RendererVersion() {
  FT_Library library = nullptr;
  // A failed start yields no handle to release, so returning here leaks nothing.
  if (FT_Init_FreeType(&library) != 0) return "FreeType (cannot start)";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." +
         std::to_string(patch);
}

}  // namespace gw::cli

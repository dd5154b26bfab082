// What the command needs from the system it runs on; each platform has its own implementation
// beside this header (platform_posix.cpp: FreeType and fontconfig; platform_win.cpp: GDI).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "font_member.h"
#include "options.h"
#include "output_target.h"

namespace gw::cli {

struct OpenedFonts {
  std::vector<std::unique_ptr<FontMember>> members;  // in the options' order
  // What the user should know about the choice, one line each ("宋体 is not installed; ...").
  std::vector<std::string> notes;
  // The face asked for first (or the first file's family): what the file is named after.
  std::string firstName;
};

// False (with the reason) for options this platform cannot carry out, such as a hinting mode its
// renderer lacks; the command then ends as for any bad usage.
bool CheckPlatformOptions(const Options& options, std::string* error);

// The hinting mode the fonts are drawn with: the one asked for, or the platform's default.
Hinting HintingOf(const Options& options);

// Opens one font of the stack (a face or a file) at the options' size and adds it to the fonts,
// with a note when the user should know how it was found. False with a message naming the font.
bool OpenFont(const FontRequest& request, const Options& options, OpenedFonts* fonts,
              std::string* error);

// The export's file: written beside the path and moved over it only when complete.
std::unique_ptr<OutputTarget> MakeOutputTarget(const std::string& path);

// The libraries that draw the glyphs, for --version ("FreeType 2.12.1").
std::string RendererVersion();

}  // namespace gw::cli

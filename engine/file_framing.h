// The banner and the include block at the top of every generated file.
#pragma once

#include <string>

namespace gw {

// Where the library keeps its header on Windows, seen from a font file in a sibling folder.
inline constexpr const char* kLibraryHeader = "..\\core\\GUI.H";

std::string BannerText(const std::string& outputPath, const std::string& fontName);
// The include line names `header`, written between the quotes as it is.
std::string IncludeBlockText(const std::string& fontName, const std::string& header);

}  // namespace gw

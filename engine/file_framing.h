// The banner and the include block at the top of every generated file.
#pragma once

#include <string>

namespace gw {

std::string BannerText(const std::string& outputPath, const std::string& fontName);
std::string IncludeBlockText(const std::string& fontName);

}  // namespace gw

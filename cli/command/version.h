// The version line of --version: the release, the glyph renderer and the source revision.
#pragma once

#include <string>

namespace gw::cli {

std::string VersionText();

}  // namespace gw::cli

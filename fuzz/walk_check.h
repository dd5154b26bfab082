// The slow check of a written file: compiled by the target's compilers, walked like its driver,
// and compared pixel by pixel with the surface that drew it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "glyph_surface.h"
#include "rendering_order.h"

namespace gw::fuzz {

// Fails the run unless the file compiles and walks, the walk reaches exactly the codes (0x00XX
// or 0xLLTT), and every walked width, advance and pixel, and the cell height, are what the
// surface gives.
void CheckWalkAgainstSurface(const std::filesystem::path& file, const std::string& fontName,
                             GlyphSurface& surface, const std::vector<unsigned>& codes);

// The same comparison through the command's own reader of generated files, cheap enough for
// every export: the codes the file holds, their widths, advances and pixels, and the cell height.
void CheckReadBackAgainstSurface(const std::filesystem::path& file, const std::string& fontName,
                                 GlyphSurface& surface, const std::vector<unsigned>& codes);

// The codes of the current selection as the walk names them, in rendering order.
std::vector<unsigned> SelectedCodes();

}  // namespace gw::fuzz

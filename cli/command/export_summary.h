// The lines an export's summary says once its files are written, for the command and the studio.
#pragma once

#include <string>

#include "flash_cost.h"
#include "font_export.h"

namespace gw::cli {

// "flash on a 32-bit target: bitmaps ... total N bytes (...)".
std::string FlashCostText(const FlashCost& cost);

// "wrote /abs/SimSun_16.c (font SimSun_16, 100 glyphs, cell height 16)", or "unchanged ...".
std::string WrittenText(const ExportResult& result, bool leftUnchanged);

}  // namespace gw::cli

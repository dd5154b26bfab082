// The range records and the font descriptor that closes the generated file.
#pragma once

#include <string>

namespace gw {

// Writes the range records highest first, each linked to the one above it; returns the
// suffix of the lowest range (the chain's entry), or an empty text when nothing was selected.
std::string BuildPropListHZ();
// Writes the GUI_FONT descriptor pointing at the entry range.
bool WriteFontHZ(const std::string& entrySuffix);

}  // namespace gw

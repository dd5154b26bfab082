// The codes of an export that no font of the stack draws: grid positions the charset never gave a
// character apart from characters the fonts lack, each with the first place a text needs it, for
// the warning, the report and --strict.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace gw::cli {

struct MissingCharacter {
  unsigned code = 0;
  char32_t character = 0;
  std::string firstPlace;  // "src/menu.c:12", "--text"; empty for a whole export
};

struct MissingGlyphs {
  std::vector<unsigned> unassigned;  // positions of the grid without a character
  std::vector<MissingCharacter> characters;
};

// Sorts the export's missing codes (DEL left out: no text draws it) and, when texts chose the
// characters, finds where each missing one comes from first.
MissingGlyphs FindMissingGlyphs(const std::vector<unsigned>& missingCodes, const Options& options);

// The warning's lines: the unassigned positions in one line, the characters listed as
// `0xa091 "爲" (src/a.c:3)`; `drawnAs` says what they show ("and show its missing-glyph shape").
std::vector<std::string> MissingGlyphWarnings(const MissingGlyphs& missing,
                                              const std::string& fonts, const std::string& drawnAs);

// The report's section: every character with its code and first place.
std::string MissingGlyphReport(const MissingGlyphs& missing);

}  // namespace gw::cli

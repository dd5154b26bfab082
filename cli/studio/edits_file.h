// The file of hand edits the studio saves: a generated .c file holding the edited glyphs only, in
// the form the command reads back as a font (--font EDITS.c in front of the faces).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "code_space.h"

namespace gw::cli {

// One glyph as the user drew it: `rows` hold `width` characters each, 'X' for ink and '_' for
// paper, one row per row of the cell. The target moves the pen by the advance after it.
struct EditedGlyph {
  int width = 0;
  std::vector<std::string> rows;
  int advance = -1;  // -1: as far as the glyph is wide
  bool operator==(const EditedGlyph&) const = default;
  int Advance() const { return advance < 0 ? width : advance; }
};

// By code: the single byte, lead * 256 + trail, or a code point, as the export's charset has it.
using GlyphEdits = std::map<unsigned, EditedGlyph>;

// Why the glyph can't be saved for a cell of `cellHeight` rows, or empty when it can: the target
// keeps widths and advances in a byte, every row must have the width and hold only 'X' and '_'.
std::string GlyphFault(const EditedGlyph& glyph, int cellHeight);

// The glyphs of an edits file and its cell height; false with the reason when it is not a file the
// driver could walk.
bool ReadEditsText(const std::string& text, const std::string& shownAs, GlyphEdits* edits,
                   int* cellHeight, std::string* error);

// The text of the file holding the edits, descriptor GUI_FontHZ_<fontName>; the edits must not be
// empty. Runs the engine, so it must not run beside an export. False with the reason.
bool EditsFileText(const GlyphEdits& edits, int cellHeight, const std::string& fontName,
                   Charset exportCharset, std::string* text, std::string* error);

// The font name an edits file of the export's font takes: SimSun_16 gives SimSun_16_edits.
std::string EditsFontName(const std::string& exportFontName);

// A short tag of a file's bytes (or "none" for no file), to tell one version from another.
std::string VersionOf(const std::string* bytes);

}  // namespace gw::cli

// Room cli/fonts/: fonts and the surfaces that draw them; may use cli/faces/, cli/text/,
// cli/system/, the generated-file and BDF readers of cli/preview/, the engine, FreeType (Linux) or
// windows/ and GDI (Windows), never the command.
// One font of a stack: a surface that also says which codes it has and where its baseline lies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glyph_surface.h"

namespace gw::cli {

// What a font says about being carried inside firmware.
struct EmbeddingRights {
  bool known = false;        // false: the font has no OS/2 table (bitmap fonts)
  std::uint16_t fsType = 0;  // OS/2 fsType
  std::string copyright;     // the name table's copyright line, UTF-8
};

class FontMember : public GlyphSurface {
 public:
  // True when the font has a glyph of its own for the code, not its missing-glyph shape.
  virtual bool HasGlyph(std::string_view gbkText) = 0;
  // Rows above and below the baseline in the font's own cell.
  virtual int Ascent() const = 0;
  virtual int Descent() const = 0;
  // Later codes are drawn in a cell of `height` rows whose baseline lies `ascent` rows below its
  // top, so that fonts of a stack line up.
  virtual void UseCell(int ascent, int height) = 0;
  // The family as the font names it, and the size it draws at ("16 px", "strike 16 px").
  virtual std::string FamilyName() const = 0;
  virtual std::string SizeDescription() const = 0;
  // Why the font's cell is not the cell height asked for, or not its own at any size; empty when
  // it is, or when no cell height was asked for.
  virtual std::string CellNote() const { return {}; }
  // The file the font was read from, for dependency lists; empty when it has none.
  virtual std::string FilePath() const = 0;
  virtual EmbeddingRights Rights() const = 0;
  // Rows of the one cell the font's glyphs come in, when they can't be put in another (a
  // generated file holds whole cells and no baseline); 0 when the font draws in any cell.
  virtual int FixedCellHeight() const { return 0; }
  // True when the font lines up on the baseline like any font but its cell, Ascent() + Descent()
  // rows, can't be made taller or shorter (a BDF font's glyphs fill the cell its editor drew).
  virtual bool KeepsCellHeight() const { return false; }
  // False when the font has no shape to show for a code it lacks.
  virtual bool DrawsMissingGlyph() const { return true; }
  // True for a font of glyphs finished by hand (a generated file, a BDF): the export protects them
  // where it writes over the file, and says which differ from what the fonts behind draw.
  virtual bool HoldsHandEdits() const { return false; }
  // For a font of hand edits: every code it has a glyph of (0x00XX or 0xLLTT), in no order.
  virtual std::vector<unsigned> HeldCodes() const { return {}; }
};

}  // namespace gw::cli

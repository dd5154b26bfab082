// A drawing surface that renders a font file with FreeType, monochrome, as GDI draws it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "glyph_surface.h"

namespace gw::cli {

enum class Hinting {
  kFont,  // the font's own instructions (what GDI runs for the same file)
  kAuto,  // FreeType's autohinter, for fonts whose own hinting drops strokes at small sizes
  kNone,
};

struct SurfaceSetup {
  std::string file;
  int faceIndex = 0;
  // As a LOGFONT's lfHeight: negative for the character height, positive for the cell height.
  int lfHeight = -16;
  Hinting hinting = Hinting::kFont;
};

class FreeTypeSurface final : public GlyphSurface {
 public:
  // Null (with the reason in error) when the file cannot be opened as a font at that size.
  static std::unique_ptr<FreeTypeSurface> Open(const SurfaceSetup& setup, std::string* error);
  ~FreeTypeSurface() override;

  void DrawText(std::string_view gbkText) override;
  TextExtent MeasureText(std::string_view gbkText) override;
  bool IsInk(int x, int y) override;
  void ReadRow(int y, int width, std::uint8_t* ink) override;

  std::string familyName() const;
  int cellHeight() const;
  // The baseline's row in the cell.
  int ascent() const;
  // Every code (0x00XX or 0xLLTT) drawn with the font's missing-glyph shape, ascending.
  std::vector<unsigned> missingCodes() const;

 private:
  struct State;
  explicit FreeTypeSurface(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace gw::cli

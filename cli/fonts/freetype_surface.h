// A drawing surface that renders a font file with FreeType, monochrome, as GDI draws it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "font_member.h"
#include "hinting.h"

namespace gw::cli {

struct SurfaceSetup {
  std::string file;
  int faceIndex = 0;
  // As a LOGFONT's lfHeight: negative for the character height, positive for the cell height.
  int lfHeight = -16;
  Hinting hinting = Hinting::kFont;
  // False: outlines draw every size, even where the font carries a bitmap strike for it.
  bool useStrikes = true;
};

class FreeTypeSurface final : public FontMember {
 public:
  // Null (with the reason in error) when the file cannot be opened as a font at that size.
  static std::unique_ptr<FreeTypeSurface> Open(const SurfaceSetup& setup, std::string* error);
  ~FreeTypeSurface() override;

  void DrawText(std::string_view gbkText) override;
  TextExtent MeasureText(std::string_view gbkText) override;
  bool IsInk(int x, int y) override;
  void ReadRow(int y, int width, std::uint8_t* ink) override;

  bool HasGlyph(std::string_view gbkText) override;
  int Ascent() const override;
  int Descent() const override;
  void UseCell(int ascent, int height) override;
  std::string FamilyName() const override;
  std::string SizeDescription() const override;
  std::string CellNote() const override;
  std::string FilePath() const override;
  EmbeddingRights Rights() const override;

  std::string familyName() const { return FamilyName(); }
  // The cell codes are drawn in, and the baseline's row in it.
  int cellHeight() const;
  int ascent() const;
  // How many glyphs FreeType has loaded for the surface: one per code measured and drawn.
  long glyphLoads() const;
  // Every code (0x00XX or 0xLLTT) drawn with the font's missing-glyph shape, ascending.
  std::vector<unsigned> missingCodes() const;

 private:
  struct State;
  explicit FreeTypeSurface(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace gw::cli

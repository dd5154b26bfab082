// A generated font file (ours, or one in the same form) as a font of a stack: its glyphs keep the
// pixels, widths and cell the file holds, so glyphs finished by hand survive the next export.
#pragma once

#include <memory>
#include <string>

#include "font_member.h"

namespace gw::cli {

// True for a path the command reads as a generated file rather than as a font file (a .c file).
bool IsGeneratedFontPath(const std::string& utf8Path);

class GeneratedFontMember final : public FontMember {
 public:
  // Null, with the reason and the line at fault, when the file is not one the target's driver
  // could walk, or holds magnified glyphs.
  static std::unique_ptr<GeneratedFontMember> Open(const std::string& utf8Path, std::string* error);
  ~GeneratedFontMember() override;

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
  std::string FilePath() const override;
  EmbeddingRights Rights() const override { return {}; }
  int FixedCellHeight() const override;
  bool DrawsMissingGlyph() const override { return false; }
  bool HoldsHandEdits() const override { return true; }
  std::vector<unsigned> HeldCodes() const override;

 private:
  struct State;
  explicit GeneratedFontMember(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace gw::cli

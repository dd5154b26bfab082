// A BDF font as a font of a stack, read by our own strict reader on every platform: its glyphs keep
// the pixels, box widths, advances and baseline the file holds.
#pragma once

#include <memory>
#include <string>

#include "font_member.h"

namespace gw::cli {

// True for a path the command reads as a BDF font (a .bdf file, in any case).
bool IsBdfFontPath(const std::string& utf8Path);

class BdfFontMember final : public FontMember {
 public:
  // Null, with "FILE:LINE: ..." for the line at fault, when the file is not a well-formed BDF font.
  static std::unique_ptr<BdfFontMember> Open(const std::string& utf8Path, std::string* error);
  ~BdfFontMember() override;

  void DrawText(std::string_view gbkText) override;
  // The advance is the glyph's DWIDTH; its cell is as wide, or as far as its box reaches right of
  // the origin when that is farther, so that no ink is lost.
  TextExtent MeasureText(std::string_view gbkText) override;
  bool IsInk(int x, int y) override;

  bool HasGlyph(std::string_view gbkText) override;
  int Ascent() const override;
  int Descent() const override;
  void UseCell(int ascent, int height) override;
  std::string FamilyName() const override;
  std::string SizeDescription() const override;
  std::string FilePath() const override;
  EmbeddingRights Rights() const override;
  bool KeepsCellHeight() const override { return true; }
  // The BDF copy of an export is a file for editing; any other BDF font is a font like the rest.
  bool HoldsHandEdits() const override;
  std::vector<unsigned> HeldCodes() const override;
  // DEFAULT_CHAR's glyph, when the font names one.
  bool DrawsMissingGlyph() const override;

 private:
  struct State;
  explicit BdfFontMember(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace gw::cli

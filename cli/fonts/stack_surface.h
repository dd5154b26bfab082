// A surface over several fonts: each code is drawn by the first font that has it, on one baseline.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "font_member.h"
#include "rendering_order.h"

namespace gw::cli {

class StackSurface final : public GlyphSurface {
 public:
  // The members in priority order; there is at least one.
  explicit StackSurface(std::vector<std::unique_ptr<FontMember>> members);

  // Chooses the font of every code the export will draw and puts the fonts that draw any of them
  // on one baseline: the cell holds the largest ascent and the largest descent among them. A code
  // no font has is drawn by the first font that has a missing-glyph shape.
  void Assign(const std::vector<GlyphCode>& codes);
  // Why the fonts that draw can't share one cell (a generated file's cells of another height), or
  // empty when they can.
  const std::string& cellConflict() const { return cellConflict_; }

  void DrawText(std::string_view gbkText) override;
  TextExtent MeasureText(std::string_view gbkText) override;
  bool IsInk(int x, int y) override;
  void ReadRow(int y, int width, std::uint8_t* ink) override;

  int cellHeight() const { return ascent_ + descent_; }
  int ascent() const { return ascent_; }
  const std::vector<std::unique_ptr<FontMember>>& members() const { return members_; }
  // Glyphs each member draws, in member order.
  const std::vector<int>& glyphsPerMember() const { return glyphCounts_; }
  // The assigned codes (0x00XX or 0xLLTT) that no font has, ascending, and the font that draws
  // them.
  const std::vector<unsigned>& missingCodes() const { return missing_; }
  const FontMember& missingGlyphFont() const { return *members_[missingGlyphMember_]; }

 private:
  FontMember& MemberOf(std::string_view gbkText);
  void PlaceCell(bool nothingDrawn);

  std::vector<std::unique_ptr<FontMember>> members_;
  std::vector<std::uint8_t> memberOfCode_;  // by code value; 0 for codes never assigned
  std::vector<int> glyphCounts_;
  std::vector<unsigned> missing_;
  std::size_t missingGlyphMember_ = 0;
  std::string cellConflict_;
  FontMember* drawn_ = nullptr;
  int ascent_ = 0;
  int descent_ = 0;
};

}  // namespace gw::cli

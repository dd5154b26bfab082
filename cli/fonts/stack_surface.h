// A surface over several fonts: each code is drawn by the first font that has it, on one baseline.
#pragma once

#include <memory>
#include <set>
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
  // no font has is drawn by the first font that has a missing-glyph shape. The reverted codes are
  // drawn by the fonts behind any font of hand edits that has them.
  void Assign(const std::vector<GlyphCode>& codes, const std::set<unsigned>& reverted = {});
  // Why the fonts that draw can't share one cell (a generated file's cells of another height), or
  // empty when they can.
  const std::string& cellConflict() const { return cellConflict_; }

  void DrawText(std::string_view gbkText) override;
  TextExtent MeasureText(std::string_view gbkText) override;
  bool IsInk(int x, int y) override;
  void ReadRow(int y, int width, std::uint8_t* ink) override;
  // A character no font has is marked in the file, so that a file read back as a font doesn't
  // take its missing-glyph shape for a glyph.
  std::string RecordRemark(std::string_view gbkText) override;

  int cellHeight() const { return ascent_ + descent_; }
  int ascent() const { return ascent_; }
  const std::vector<std::unique_ptr<FontMember>>& members() const { return members_; }
  // Glyphs each member draws, in member order.
  const std::vector<int>& glyphsPerMember() const { return glyphCounts_; }
  // The assigned codes (0x00XX or 0xLLTT) that no font has, ascending, and the font that draws
  // them.
  const std::vector<unsigned>& missingCodes() const { return missing_; }
  const FontMember& missingGlyphFont() const { return *members_[missingGlyphMember_]; }
  // The member that draws an assigned code (0x00XX or 0xLLTT), and whether no font has it.
  std::size_t MemberIndexOf(unsigned code) const { return memberOfCode_[code]; }
  bool IsMissing(unsigned code) const { return missingFlag_[code]; }

 private:
  FontMember& MemberOf(std::string_view gbkText);
  void PlaceCell(bool nothingDrawn);
  bool PlaceAsTheOthersWould(int height);

  std::vector<std::unique_ptr<FontMember>> members_;
  std::vector<std::uint8_t> memberOfCode_;  // by code value; 0 for codes never assigned
  std::vector<int> glyphCounts_;
  std::vector<unsigned> missing_;
  std::vector<bool> missingFlag_;  // by code value
  std::size_t missingGlyphMember_ = 0;
  std::string cellConflict_;
  FontMember* drawn_ = nullptr;
  int ascent_ = 0;
  int descent_ = 0;
};

}  // namespace gw::cli

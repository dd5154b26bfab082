// Picks each code's font and forwards drawing and reading to it.
#include "stack_surface.h"

#include <algorithm>

#include "code_selection.h"
#include "missing_glyph_mark.h"
#include "text_format.h"

namespace gw::cli {

StackSurface::StackSurface(std::vector<std::unique_ptr<FontMember>> members)
    : members_(std::move(members)),
      memberOfCode_(0x10000, 0),
      glyphCounts_(members_.size(), 0),
      missingFlag_(0x10000, false),
      ascent_(members_.front()->Ascent()),
      descent_(members_.front()->Descent()) {}

void StackSurface::Assign(const std::vector<GlyphCode>& codes, const std::set<unsigned>& reverted) {
  std::fill(glyphCounts_.begin(), glyphCounts_.end(), 0);
  for (const unsigned code : missing_) missingFlag_[code] = false;
  missing_.clear();
  missingGlyphMember_ = 0;
  while (missingGlyphMember_ + 1 < members_.size() &&
         !members_[missingGlyphMember_]->DrawsMissingGlyph()) {
    ++missingGlyphMember_;
  }
  for (const GlyphCode& code : codes) {
    const std::string text = CodeText(code);
    const bool revert = reverted.count(CodeOfText(text)) > 0;
    std::size_t chosen = 0;
    while (chosen < members_.size() &&
           ((revert && members_[chosen]->HoldsHandEdits()) || !members_[chosen]->HasGlyph(text))) {
      ++chosen;
    }
    if (chosen == members_.size()) {
      chosen = missingGlyphMember_;
      missing_.push_back(CodeOfText(text));
      missingFlag_[CodeOfText(text)] = true;
    }
    memberOfCode_[CodeOfText(text)] = static_cast<std::uint8_t>(chosen);
    ++glyphCounts_[chosen];
  }
  PlaceCell(codes.empty());
  for (const auto& member : members_) member->UseCell(ascent_, ascent_ + descent_);
}

// The first font's own cell stands when nothing is drawn; a single font keeps its own cell. A font
// of whole cells without a baseline (a generated file) sizes the cell only when no other font
// draws; otherwise its cells must be as tall as the cell the others make, and so must the cell of
// a font that keeps its cell's height (a BDF font), though it lines up by its baseline.
void StackSurface::PlaceCell(bool nothingDrawn) {
  auto draws = [&](std::size_t i) { return glyphCounts_[i] > 0 || (i == 0 && nothingDrawn); };
  bool placed = false;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (!draws(i) || members_[i]->FixedCellHeight() > 0) continue;
    const int ascent = members_[i]->Ascent();
    const int descent = members_[i]->Descent();
    ascent_ = placed ? std::max(ascent_, ascent) : ascent;
    descent_ = placed ? std::max(descent_, descent) : descent;
    placed = true;
  }
  cellConflict_.clear();
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const FontMember& member = *members_[i];
    const int height = member.FixedCellHeight() > 0 ? member.FixedCellHeight()
                       : member.KeepsCellHeight()   ? member.Ascent() + member.Descent()
                                                    : 0;
    if (!draws(i) || height == 0) continue;
    if (!placed) {
      // No font with a baseline draws; those of the stack still line up as they would if they
      // drew, when their cell is as tall, so that their glyphs can be set beside the file's.
      if (!PlaceAsTheOthersWould(height)) {
        ascent_ = height;
        descent_ = 0;
      }
      placed = true;
    } else if (height != ascent_ + descent_ && cellConflict_.empty()) {
      cellConflict_ = members_[i]->FamilyName() + " (" + members_[i]->FilePath() + ") has " +
                      std::to_string(height) + "-row cells, but the other fonts make a cell of " +
                      std::to_string(ascent_ + descent_) +
                      " rows; its glyphs can only join a cell of their own height";
    }
  }
}

std::string StackSurface::RecordRemark(std::string_view gbkText) {
  const unsigned code = CodeOfText(gbkText);
  if (!missingFlag_[code]) return {};
  // DEL and the grid's positions without a character have no glyph to lack.
  const CodeSpace& space = CurrentCodeSpace();
  return space.Assigns(space.CodeOfValue(code)) ? std::string(kMissingGlyphMark) : std::string();
}

bool StackSurface::PlaceAsTheOthersWould(int height) {
  int ascent = 0, descent = 0;
  bool any = false;
  for (const auto& member : members_) {
    if (member->FixedCellHeight() > 0) continue;
    ascent = any ? std::max(ascent, member->Ascent()) : member->Ascent();
    descent = any ? std::max(descent, member->Descent()) : member->Descent();
    any = true;
  }
  if (!any || ascent + descent != height) return false;
  ascent_ = ascent;
  descent_ = descent;
  return true;
}

FontMember& StackSurface::MemberOf(std::string_view gbkText) {
  return *members_[memberOfCode_[CodeOfText(gbkText)]];
}

void StackSurface::DrawText(std::string_view gbkText) {
  drawn_ = &MemberOf(gbkText);
  drawn_->DrawText(gbkText);
}

TextExtent StackSurface::MeasureText(std::string_view gbkText) {
  return MemberOf(gbkText).MeasureText(gbkText);
}

bool StackSurface::IsInk(int x, int y) { return drawn_ && drawn_->IsInk(x, y); }

void StackSurface::ReadRow(int y, int width, std::uint8_t* ink) {
  if (drawn_) return drawn_->ReadRow(y, width, ink);
  std::fill(ink, ink + width, 0);
}

}  // namespace gw::cli

// The scripted surface used by every engine test.
#include "fake_surface.h"

#include "text_format.h"

namespace gw::test {

namespace {

// Answers drawing and measuring from scripted glyphs and logs both calls with their text in hex.
// DrawText chooses the glyph that later IsInk calls read; MeasureText leaves that choice alone.
// The cast keeps bytes from 0x80 up from turning negative where char is signed.
std::string HexOf(std::string_view text) {
  std::string hex;
  for (char byte : text) hex += Hex02(static_cast<unsigned char>(byte));
  return hex;
}

}  // namespace

ScriptedGlyph GlyphFromRows(int width, const std::vector<std::string>& rows) {
  ScriptedGlyph glyph{width, static_cast<int>(rows.size()), {}};
  for (int y = 0; y < static_cast<int>(rows.size()); ++y)
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
      if (rows[y][x] == 'X') glyph.ink.insert({x, y});
  return glyph;
}

const ScriptedGlyph& FakeSurface::GlyphOf(std::string_view gbkText) const {
  const auto found = glyphs_.find(std::string(gbkText));
  return found == glyphs_.end() ? defaultGlyph_ : found->second;
}

void FakeSurface::DrawText(std::string_view gbkText) {
  calls.push_back("draw " + HexOf(gbkText));
  // The pointer outlives later Script calls because map nodes don't move; scripting the drawn code
  // again changes the glyph in place.
  drawn_ = &GlyphOf(gbkText);
}

TextExtent FakeSurface::MeasureText(std::string_view gbkText) {
  calls.push_back("measure " + HexOf(gbkText));
  const ScriptedGlyph& glyph = GlyphOf(gbkText);
  return {glyph.width, glyph.height, glyph.measurable, glyph.advance};
}

bool FakeSurface::IsInk(int x, int y) {
  if (!drawn_ || x < 0 || y < 0 || x >= drawn_->width || y >= drawn_->height) {
    ++strayReads;
    return false;
  }
  return drawn_->ink.count({x, y}) > 0;
}

}  // namespace gw::test

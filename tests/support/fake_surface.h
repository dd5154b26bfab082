// A scripted drawing surface: each code's extent and ink are given by the test.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "glyph_surface.h"

namespace gw::test {

struct ScriptedGlyph {
  int width = 0;
  int height = 0;
  std::set<std::pair<int, int>> ink;  // (x, y)
  bool measurable = true;             // false: the platform fails to measure the code
  int advance = -1;                   // the pen's move apart from the width; -1: the width
};

// Builds a glyph from rows of 'X' (ink) and anything else, all rows the same length.
ScriptedGlyph GlyphFromRows(int width, const std::vector<std::string>& rows);

class FakeSurface : public GlyphSurface {
 public:
  void Script(const std::string& gbkText, ScriptedGlyph glyph) {
    glyphs_[gbkText] = std::move(glyph);
  }
  void SetDefaultGlyph(ScriptedGlyph glyph) { defaultGlyph_ = std::move(glyph); }

  void DrawText(std::string_view gbkText) override;
  TextExtent MeasureText(std::string_view gbkText) override;
  bool IsInk(int x, int y) override;

  // "draw <hex>" and "measure <hex>" in call order.
  std::vector<std::string> calls;
  // Pixels read outside the last drawn cell or with nothing drawn.
  int strayReads = 0;

 private:
  const ScriptedGlyph& GlyphOf(std::string_view gbkText) const;
  std::map<std::string, ScriptedGlyph> glyphs_;
  ScriptedGlyph defaultGlyph_{8, 4, {}};
  const ScriptedGlyph* drawn_ = nullptr;
};

}  // namespace gw::test

// Draws a generated file's glyphs from its bitmap arrays, found through its range chain.
#include "generated_member.h"

#include "export_state.h"
#include "generated_font.h"
#include "text_format.h"

namespace gw::cli {

bool IsGeneratedFontPath(const std::string& utf8Path) {
  return utf8Path.size() > 2 && utf8Path[utf8Path.size() - 2] == '.' &&
         (utf8Path.back() == 'c' || utf8Path.back() == 'C');
}

struct GeneratedFontMember::State {
  std::string path;
  GeneratedFont font;
  const DriverGlyph* drawn = nullptr;
};

GeneratedFontMember::GeneratedFontMember(std::unique_ptr<State> state) : state_(std::move(state)) {}
GeneratedFontMember::~GeneratedFontMember() = default;

std::unique_ptr<GeneratedFontMember> GeneratedFontMember::Open(const std::string& utf8Path,
                                                               std::string* error) {
  auto state = std::make_unique<State>();
  state->path = utf8Path;
  // A file of the export's own font type is one the export could have written.
  state->font.AcceptFontType(g_fontType);
  if (!state->font.Read(utf8Path, "", error)) return nullptr;
  const std::string at = utf8Path + ":" + std::to_string(state->font.descriptorLine()) + ": ";
  if (state->font.xMag() != 1 || state->font.yMag() != 1) {
    *error = at + "the font magnifies its glyphs (" + std::to_string(state->font.xMag()) + " x " +
             std::to_string(state->font.yMag()) + "); only unmagnified glyphs are read";
    return nullptr;
  }
  if (state->font.ySize() == 0) {
    *error = at + "the font's glyphs have no rows (YSize 0)";
    return nullptr;
  }
  return std::unique_ptr<GeneratedFontMember>(new GeneratedFontMember(std::move(state)));
}

void GeneratedFontMember::DrawText(std::string_view gbkText) {
  state_->drawn = state_->font.Find(CodeOfText(gbkText));
}

// The entry's XDist is the advance, kept as written even where it differs from the width.
TextExtent GeneratedFontMember::MeasureText(std::string_view gbkText) {
  const DriverGlyph* glyph = state_->font.Find(CodeOfText(gbkText));
  TextExtent extent{glyph ? static_cast<int>(glyph->xSize) : 0,
                    static_cast<int>(state_->font.ySize())};
  if (glyph) extent.advance = static_cast<int>(glyph->xDist);
  return extent;
}

bool GeneratedFontMember::IsInk(int x, int y) {
  const DriverGlyph* glyph = state_->drawn;
  if (!glyph || !glyph->bits || x < 0 || y < 0) return false;
  const unsigned column = static_cast<unsigned>(x), row = static_cast<unsigned>(y);
  return column < glyph->xSize && row < state_->font.ySize() && glyph->Ink(column, row);
}

void GeneratedFontMember::ReadRow(int y, int width, std::uint8_t* ink) {
  for (int x = 0; x < width; ++x) ink[x] = IsInk(x, y) ? 1 : 0;
}

// An array marked as a missing-glyph shape stands in for a character the file's font lacks.
bool GeneratedFontMember::HasGlyph(std::string_view gbkText) {
  const unsigned code = CodeOfText(gbkText);
  return state_->font.Find(code) != nullptr && !state_->font.IsMarkedMissing(code);
}

// The file keeps no baseline: its whole cell lies above it, and the stack lines it up by height.
int GeneratedFontMember::Ascent() const { return static_cast<int>(state_->font.ySize()); }

int GeneratedFontMember::Descent() const { return 0; }

void GeneratedFontMember::UseCell(int, int) {}

std::string GeneratedFontMember::FamilyName() const {
  return FamilyOfFontName(state_->font.fontName());
}

std::string GeneratedFontMember::SizeDescription() const {
  const std::size_t slash = state_->path.find_last_of("/\\");
  const std::string file =
      slash == std::string::npos ? state_->path : state_->path.substr(slash + 1);
  return std::to_string(state_->font.ySize()) + " rows from the generated file " + file;
}

std::vector<unsigned> GeneratedFontMember::HeldCodes() const {
  std::vector<unsigned> codes;
  for (const unsigned code : state_->font.Codes()) {
    if (!state_->font.IsMarkedMissing(code)) codes.push_back(code);
  }
  return codes;
}

std::string GeneratedFontMember::FilePath() const { return state_->path; }

int GeneratedFontMember::FixedCellHeight() const { return static_cast<int>(state_->font.ySize()); }

}  // namespace gw::cli

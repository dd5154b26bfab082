// Draws a BDF font's glyphs from their boxes, found by the Unicode character of each GBK code.
#include "bdf_member.h"

#include <algorithm>

#include "bdf_font.h"
#include "file_read.h"
#include "code_space.h"
#include "text_format.h"
#include "utf8.h"

namespace gw::cli {

bool IsBdfFontPath(const std::string& utf8Path) {
  if (utf8Path.size() < 5) return false;
  std::string extension = utf8Path.substr(utf8Path.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return extension == ".bdf";
}

struct BdfFontMember::State {
  std::string path;
  BdfFont font;
  int ascent = 0, cellHeight = 0;  // the cell codes are drawn in
  const BdfGlyph* drawn = nullptr;

  // The font's glyph for the code, or null: a code without a Unicode character is looked up
  // under its own code, as the command's BDF copy keeps it.
  const BdfGlyph* OwnGlyph(std::string_view gbkText) {
    const char32_t character = CharacterOfText(gbkText);
    return character ? font.OfCharacter(character) : font.OfOwnCode(CodeOfText(gbkText));
  }
  const BdfGlyph* Glyph(std::string_view gbkText) {
    const BdfGlyph* glyph = OwnGlyph(gbkText);
    return glyph ? glyph : font.DefaultGlyph();
  }
};

BdfFontMember::BdfFontMember(std::unique_ptr<State> state) : state_(std::move(state)) {}
BdfFontMember::~BdfFontMember() = default;

std::unique_ptr<BdfFontMember> BdfFontMember::Open(const std::string& utf8Path,
                                                   std::string* error) {
  auto state = std::make_unique<State>();
  state->path = utf8Path;
  if (!state->font.Read(utf8Path, error)) return nullptr;
  state->ascent = state->font.ascent();
  state->cellHeight = state->font.ascent() + state->font.descent();
  return std::unique_ptr<BdfFontMember>(new BdfFontMember(std::move(state)));
}

void BdfFontMember::DrawText(std::string_view gbkText) { state_->drawn = state_->Glyph(gbkText); }

TextExtent BdfFontMember::MeasureText(std::string_view gbkText) {
  const BdfGlyph* glyph = state_->Glyph(gbkText);
  TextExtent extent{0, state_->cellHeight};
  if (glyph) {
    extent.width = std::max(glyph->advance, glyph->left + glyph->width);
    extent.advance = glyph->advance;
  }
  return extent;
}

// The box's rows stand on the baseline, `ascent` rows below the cell's top; what lies left of the
// origin can't be drawn by the target and is left out.
bool BdfFontMember::IsInk(int x, int y) {
  const BdfGlyph* glyph = state_->drawn;
  if (!glyph || x < 0 || y < 0 || y >= state_->cellHeight) return false;
  const int boxTop = state_->ascent - (glyph->bottom + glyph->height);
  return glyph->Ink(x - glyph->left, y - boxTop);
}

bool BdfFontMember::HasGlyph(std::string_view gbkText) { return state_->OwnGlyph(gbkText); }

bool BdfFontMember::HoldsHandEdits() const { return state_->font.foundry() == "Glyphwright"; }

std::vector<unsigned> BdfFontMember::HeldCodes() const {
  std::vector<unsigned> codes = state_->font.OwnCodes();
  const CodeSpace& space = CurrentCodeSpace();
  for (const char32_t character : state_->font.Characters()) {
    GlyphCode code;
    if (space.CodeOf(character, &code) && space.Holds(code)) codes.push_back(code.value);
  }
  return codes;
}

int BdfFontMember::Ascent() const { return state_->font.ascent(); }

int BdfFontMember::Descent() const { return state_->font.descent(); }

void BdfFontMember::UseCell(int ascent, int height) {
  state_->ascent = ascent;
  state_->cellHeight = std::max(height, 0);
}

// A font without FAMILY_NAME is named after its file, as messages must name it somehow.
std::string BdfFontMember::FamilyName() const {
  if (!state_->font.familyName().empty()) return state_->font.familyName();
  return Utf8FromPath(PathFromUtf8(state_->path).stem());
}

// A BDF font is one bitmap strike: its own size, whatever the size asked for.
std::string BdfFontMember::SizeDescription() const {
  return std::to_string(state_->font.pixelSize()) + " px bitmap strike";
}

std::string BdfFontMember::FilePath() const { return state_->path; }

EmbeddingRights BdfFontMember::Rights() const {
  EmbeddingRights rights;
  rights.copyright = state_->font.copyright();
  return rights;
}

bool BdfFontMember::DrawsMissingGlyph() const { return state_->font.DefaultGlyph() != nullptr; }

}  // namespace gw::cli

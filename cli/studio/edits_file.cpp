// Reads the edits file back through the driver's walk, and writes it with the engine's own run
// over a surface that draws the edited glyphs.
#include "edits_file.h"

#include <cstdio>

#include "code_selection.h"
#include "code_space.h"
#include "export_run.h"
#include "export_state.h"
#include "generated_font.h"
#include "glyph_records.h"
#include "output_target.h"
#include "text_format.h"
#include "utf8.h"

namespace gw::cli {

namespace {

// Draws each edited glyph in the cell: its width, its rows.
class EditsSurface final : public GlyphSurface {
 public:
  // The surface keeps a reference to the edits, so the map must outlive it and stay unchanged
  // while drawn_ points into it.
  EditsSurface(const GlyphEdits& edits, int cellHeight) : edits_(edits), cellHeight_(cellHeight) {}
  // Remembers the glyph that later IsInk calls read; a text without an edit sets it to null, and
  // every pixel is then paper.
  void DrawText(std::string_view gbkText) override { drawn_ = Find(gbkText); }
  // A text without an edit measures 0 wide with advance -1, the same mark EditedGlyph uses for an
  // advance equal to the width.
  TextExtent MeasureText(std::string_view gbkText) override {
    const EditedGlyph* glyph = Find(gbkText);
    return {glyph ? glyph->width : 0, cellHeight_, true, glyph ? glyph->advance : -1};
  }
  bool IsInk(int x, int y) override {
    // The signs are tested before the casts to size_t, which would turn a negative coordinate into
    // a huge index. Anything outside the rows counts as paper.
    if (!drawn_ || x < 0 || y < 0 || y >= static_cast<int>(drawn_->rows.size())) return false;
    const std::string& row = drawn_->rows[static_cast<std::size_t>(y)];
    return x < static_cast<int>(row.size()) && row[static_cast<std::size_t>(x)] == 'X';
  }

 private:
  const EditedGlyph* Find(std::string_view gbkText) const {
    const auto found = edits_.find(CodeOfText(gbkText));
    return found == edits_.end() ? nullptr : &found->second;
  }
  const GlyphEdits& edits_;
  int cellHeight_;
  const EditedGlyph* drawn_ = nullptr;
};

// The run's messages are kept to say why it failed.
class QuietHost final : public ExportHost {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
  // Each message replaces the one before, so EditsFileText reports the last.
  void ShowMessage(std::string_view text, std::string_view) override { message = text; }
  std::string message;
};

// Comments in UTF-8, so that an editor's search finds the character.
class Utf8Comment final : public CommentText {
 public:
  std::string Of(std::string_view codeText) const override {
    // A single byte is passed through as it is. Longer texts go through the character lookup,
    // where a result of 0 becomes U+FFFD so that the comment still holds valid UTF-8.
    if (codeText.size() < 2) return std::string(codeText);
    const char32_t c = CharacterOfText(codeText);
    std::string utf8;
    AppendUtf8(c ? c : U'\uFFFD', &utf8);
    return utf8;
  }
};

// Splits the code into its two bytes, 0xb6c8 into lead 0xb6 and trail 0xc8, and wants both in
// range and the row not skipped. Single-byte codes are let through by the caller, not here.
bool InGb2312Grid(unsigned code) {
  const unsigned lead = code >> 8, trail = code & 0xFF;
  return lead >= kFirstLead && lead <= kLastLead && !IsSkippedRow(static_cast<int>(lead)) &&
         trail >= kFirstTrail && trail <= kLastTrail;
}

// Selects exactly the edited codes: an export's in GB2312 or GBK is in GB2312 when they all lie in
// its grid; any other is in the export's own charset.
void SelectEdited(const GlyphEdits& edits, Charset exportCharset) {
  bool gb2312 = exportCharset == Charset::kGb2312 || exportCharset == Charset::kGbk;
  // One two-byte code outside the grid settles it for the whole map, as the && can't turn true
  // again; the run has one charset for all its glyphs.
  for (const auto& [code, glyph] : edits) gb2312 = gb2312 && (code < 0x100 || InGb2312Grid(code));
  const bool chinese = exportCharset == Charset::kGb2312 || exportCharset == Charset::kGbk;
  g_charset = gb2312 ? Charset::kGb2312 : chinese ? Charset::kGbk : exportCharset;
  ClearAll();
  for (const auto& [code, glyph] : edits) {
    if (gb2312 && code < 0x100) {
      // A range with equal ends selects just this one character.
      SetAscRange(static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code));
    } else if (gb2312) {
      SetCharsFromText(CodeText(static_cast<int>(code >> 8), static_cast<int>(code & 0xFF)));
    } else {
      SelectCode(CurrentCodeSpace().CodeOfValue(code));
    }
  }
}

}  // namespace

// Returns the first fault found: width, advance, row count, then the rows from the top. A width of
// 0 is allowed, with cellHeight empty rows, and so is the advance -1.
std::string GlyphFault(const EditedGlyph& glyph, int cellHeight) {
  if (glyph.width < 0 || glyph.width > kMaxGlyphWidth)
    return "the width must be 0 to " + std::to_string(kMaxGlyphWidth) +
           " pixels: the target keeps it in a byte";
  if (glyph.advance < -1 || glyph.advance > kMaxGlyphWidth)
    return "the advance must be 0 to " + std::to_string(kMaxGlyphWidth) +
           " pixels: the target keeps it in a byte";
  if (static_cast<int>(glyph.rows.size()) != cellHeight)
    return "the glyph needs " + std::to_string(cellHeight) + " rows, the cell's height; it has " +
           std::to_string(glyph.rows.size());
  for (std::size_t y = 0; y < glyph.rows.size(); ++y) {
    const std::string& row = glyph.rows[y];
    if (static_cast<int>(row.size()) != glyph.width)
      return "row " + std::to_string(y + 1) + " has " + std::to_string(row.size()) +
             " pixels; every row has the width, " + std::to_string(glyph.width);
    if (row.find_first_not_of("X_") != std::string::npos)
      return "row " + std::to_string(y + 1) + " holds other characters than 'X' and '_'";
  }
  return {};
}

// Both refusals come before the first write to edits and cellHeight, so a caller keeps its old
// glyphs when the file can't be read.
bool ReadEditsText(const std::string& text, const std::string& shownAs, GlyphEdits* edits,
                   int* cellHeight, std::string* error) {
  GeneratedFont font;
  if (!font.ReadText(text, shownAs, "", error)) return false;
  // An edited glyph holds one character per pixel and has no place for a magnification, so only
  // fonts with factors of 1 are taken.
  if (font.xMag() != 1 || font.yMag() != 1 || font.ySize() == 0) {
    *error = "'" + shownAs + "' holds magnified glyphs or glyphs of no rows";
    return false;
  }
  *cellHeight = static_cast<int>(font.ySize());
  edits->clear();
  for (const unsigned code : font.Codes()) {
    const DriverGlyph& glyph = *font.Find(code);
    // An advance equal to the width comes back as -1: xSize 8 with xDist 8 gives -1, with xDist 9
    // gives 9. A glyph saved with an explicit advance of 8 therefore compares unequal to itself
    // once read back, though Advance() is the same.
    EditedGlyph edited{static_cast<int>(glyph.xSize),
                       {},
                       glyph.xDist == glyph.xSize ? -1 : static_cast<int>(glyph.xDist)};
    for (unsigned y = 0; y < font.ySize(); ++y) {
      std::string row;
      for (unsigned x = 0; x < glyph.xSize; ++x) row += glyph.Ink(x, y) ? 'X' : '_';
      edited.rows.push_back(std::move(row));
    }
    (*edits)[code] = std::move(edited);
  }
  return true;
}

bool EditsFileText(const GlyphEdits& edits, int cellHeight, const std::string& fontName,
                   Charset exportCharset, std::string* text, std::string* error) {
  if (edits.empty()) return *error = "there are no edits to save", false;
  // Every glyph is checked before any global is touched, so these returns need no cleanup. The
  // code leads the message in at least four digits, as in 0041.
  for (const auto& [code, glyph] : edits) {
    if (std::string fault = GlyphFault(glyph, cellHeight); !fault.empty()) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04x", code);
      return *error = std::string(hex) + ": " + fault, false;
    }
  }
  EditsSurface surface(edits, cellHeight);
  QuietHost host;
  Utf8Comment comments;
  // SelectEdited overwrites g_charset, so the caller's value is taken first and put back after the
  // run.
  const Charset charset = g_charset;
  // The engine takes its input from globals, and these three point at locals of this function.
  // They must be null again before it returns.
  g_surface = &surface;
  g_host = &host;
  g_commentText = &comments;
  g_fontName = fontName;
  // This only names the output; the bytes go to the MemoryTarget and so into *text.
  g_outputPath = fontName + ".c";
  SelectEdited(edits, exportCharset);
  MemoryTarget target(text);
  const ExportOutcome outcome = RunExportWithOutcome(target);
  g_surface = nullptr;
  g_host = nullptr;
  g_commentText = nullptr;
  g_fontName.clear();
  g_outputPath.clear();
  g_charset = charset;
  // The selection is emptied, not restored: whatever was selected before the call is gone, and an
  // export afterwards has to select its own characters.
  ClearAll();
  if (outcome == ExportOutcome::kExported) return true;
  *error = "the edits file could not be formed: " + host.message;
  return false;
}

std::string EditsFontName(const std::string& exportFontName) { return exportFontName + "_edits"; }

// A null pointer means no file and gives "none"; an empty file is hashed like any other and gives
// cbf29ce484222325, the hash's starting value.
std::string VersionOf(const std::string* bytes) {
  if (!bytes) return "none";
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : *bytes) {
    // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and change
    // the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace gw::cli

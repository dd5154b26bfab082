// Writes "GUI_FLASH  const unsigned char acFontHZ..." records from the surface's pixels.
#include "glyph_records.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "export_state.h"
#include "line_writer.h"
#include "text_format.h"

namespace gw {

namespace {

// The code as the comment shows it: a single byte followed by "00", as the dialogs have always
// written it, a two-byte code or code point by its two bytes.
std::string RecordComment(GlyphCode code) {
  const std::string number =
      code.singleByte ? Hex02(code.value) + Hex02(0) : Hex02(code.high()) + Hex02(code.low());
  return "/* " + CommentOf(CodeText(code)) + " 0x" + number + "*/";
}

std::string RecordHeader(GlyphCode code, int arraySize) {
  // A single-byte code is named "00" and its code, a two-byte code by its lead and trail bytes.
  return "GUI_FLASH  const unsigned char acFontHZ" + g_fontName + "_" +
         CodeSuffix(code.high(), code.low()) + "[" + std::to_string(arraySize) + "] = {\t" +
         RecordComment(code);
}

std::string RowText(const std::uint8_t* ink, int width, int storedWidth) {
  std::string row;
  row.reserve(storedWidth + storedWidth / 8);
  for (int x = 0; x < storedWidth; ++x) {
    if (x > 0 && x % 8 == 0) row += ',';
    row += (x < width && ink[x]) ? 'X' : '_';
  }
  row += ',';
  return row;
}

}  // namespace

GlyphOutcome WriteGlyphRecord(GlyphCode code) {
  const std::string text = CodeText(code);
  g_surface->DrawText(text);
  const TextExtent extent = g_surface->MeasureText(text);
  if (!extent.measured) return GlyphOutcome::kNotMeasured;
  const int width = std::max(extent.width, 0);
  const int height = extent.height;
  if (width > kMaxGlyphWidth) return GlyphOutcome::kTooWide;
  // A cell of no rows has nothing to show, and a taller one would wrap in the descriptor.
  if (height < 1 || height > kMaxGlyphHeight) return GlyphOutcome::kBadHeight;
  g_cellHeight = height;
  const int storedWidth = (width + 7) / 8 * 8;
  if (const std::string remark = g_surface->RecordRemark(text); !remark.empty()) WriteLine(remark);

  if (width == 0) {
    // No column to store: one blank byte keeps the array valid C; its entry says 0 bytes a row.
    WriteLine(RecordHeader(code, 1));
    WriteLine("________,");
    WriteLine("};\n");
    return GlyphOutcome::kWritten;
  }

  WriteLine(RecordHeader(code, height * (storedWidth / 8)));
  std::vector<std::uint8_t> ink(width);
  for (int y = 0; y < height; ++y) {
    g_surface->ReadRow(y, width, ink.data());
    WriteLine(RowText(ink.data(), width, storedWidth));
  }
  WriteLine("};\n");
  return GlyphOutcome::kWritten;
}

GlyphOutcome WriteGlyphRecord(int first, int second) {
  return WriteGlyphRecord(GlyphCode::OfBytes(first, second));
}

bool GenOneFontHZ(int first, int second) {
  const bool bytes = first >= 0 && first <= 0xFF && second >= 0 && second <= 0xFF;
  if (!bytes || first == 0 || !g_surface || !IsOutputOpen() || g_fontName.empty()) return false;
  return WriteGlyphRecord(GlyphCode::OfBytes(first, second)) == GlyphOutcome::kWritten;
}

}  // namespace gw

// Writes "GUI_FLASH const GUI_CHARINFO ..._CharInfo[] = {" and one entry per rendered code.
#include "char_info.h"

#include <string>

#include "export_state.h"
#include "glyph_records.h"
#include "line_writer.h"
#include "rendering_order.h"
#include "text_format.h"

namespace gw {

namespace {

// The record's symbol is put together from g_fontName and the code's suffix, so it must spell the
// name the glyph record is declared under. The number goes only into the trailing C comment and
// has no effect on the generated data.
std::string EntryLine(GlyphCode code, const GlyphMetrics& metrics, int number) {
  return "{ " + std::to_string(metrics.width) + ", " + std::to_string(metrics.widthAgain) + ", " +
         std::to_string(metrics.bytesPerLine) + ", (void GUI_FLASH *)&acFontHZ" + g_fontName + "_" +
         CodeSuffix(code.high(), code.low()) + "},/* " + CommentOf(CodeText(code)) + " " +
         std::to_string(number) + " */";
}

GlyphOutcome WriteEntry(GlyphCode code, int number) {
  const TextExtent extent = g_surface->MeasureText(CodeText(code));
  if (!extent.measured) return GlyphOutcome::kNotMeasured;
  // This has to come before MetricsForExtent, which keeps the low eight bits: a width of 256 would
  // be stored as 0.
  if (extent.width > kMaxGlyphWidth || extent.Advance() > kMaxGlyphWidth)
    return GlyphOutcome::kTooWide;
  WriteLine(EntryLine(code, MetricsForExtent(extent), number));
  return GlyphOutcome::kWritten;
}

}  // namespace

GlyphMetrics MetricsForWidth(int width) {
  // Rounds up to whole bytes: a width of 17 gives 24 stored pixels and 3 bytes per line, a width
  // of 0 gives none.
  const int storedWidth = (width + 7) / 8 * 8;
  GlyphMetrics metrics;
  metrics.width = static_cast<std::uint8_t>(width & 0xFF);
  metrics.widthAgain = metrics.width;
  metrics.bytesPerLine = static_cast<std::uint8_t>((storedWidth / 8) & 0xFF);
  return metrics;
}

GlyphMetrics MetricsForExtent(const TextExtent& extent) {
  // A negative advance means the font gave none, and the second width then stays equal to the
  // first.
  GlyphMetrics metrics = MetricsForWidth(extent.width);
  // The driver moves the pen by the second width: a font's own advance goes there.
  if (extent.advance >= 0) metrics.widthAgain = static_cast<std::uint8_t>(extent.advance & 0xFF);
  return metrics;
}

GlyphMetrics GetCharMetricsHZ(int first, int second) {
  return MetricsForExtent(g_surface->MeasureText(CodeText(first, second)));
}

GlyphOutcome WriteCharInfoTable() {
  WriteLine("GUI_FLASH const GUI_CHARINFO GUI_FontHZ" + g_fontName + "_CharInfo[] = {");
  int singleByteNumber = 0;
  int twoByteNumber = 96;  // two-byte entries are numbered from 96 whatever precedes them
  for (const GlyphCode& code : RenderingOrder()) {
    // A reference, so that number++ below moves the counter of this code's own kind. With ten
    // single-byte codes selected, they get 0 to 9 and the first two-byte code still gets 96.
    int& number = code.isSingleByte() ? singleByteNumber : twoByteNumber;
    const GlyphOutcome outcome = WriteEntry(code, number++);
    if (outcome != GlyphOutcome::kWritten) return outcome;
  }
  WriteLine("};\n");
  return GlyphOutcome::kWritten;
}

bool WriteCharInfoHZ() { return WriteCharInfoTable() == GlyphOutcome::kWritten; }

}  // namespace gw

// Writes "GUI_FLASH const GUI_CHARINFO ..._CharInfo[] = {" and one entry per rendered code.
#include "char_info.h"

#include <string>

#include "code_selection.h"
#include "export_state.h"
#include "glyph_records.h"
#include "line_writer.h"
#include "text_format.h"

namespace gw {

namespace {

int MeasuredWidth(int first, int second) {
  return g_surface->MeasureText(CodeText(first, second)).width;
}

std::string EntryLine(int first, int second, const GlyphMetrics& metrics, int number) {
  const int high = second == 0 ? 0 : first;
  const int low = second == 0 ? first : second;
  return "{ " + std::to_string(metrics.width) + ", " + std::to_string(metrics.widthAgain) + ", " +
         std::to_string(metrics.bytesPerLine) + ", (void GUI_FLASH *)&acFontHZ" + g_fontName + "_" +
         Hex02(high) + Hex02(low) + "},/* " + CodeText(first, second) + " " +
         std::to_string(number) + " */";
}

// False when the code is too wide for the table.
bool WriteEntry(int first, int second, int number) {
  const int width = MeasuredWidth(first, second);
  if (width > kMaxGlyphWidth) return false;
  WriteLine(EntryLine(first, second, MetricsForWidth(width), number));
  return true;
}

}  // namespace

GlyphMetrics MetricsForWidth(int width) {
  const int storedWidth = (width + 7) / 8 * 8;
  GlyphMetrics metrics;
  metrics.width = static_cast<std::uint8_t>(width & 0xFF);
  metrics.widthAgain = metrics.width;
  metrics.bytesPerLine = static_cast<std::uint8_t>((storedWidth / 8) & 0xFF);
  return metrics;
}

GlyphMetrics GetCharMetricsHZ(int first, int second) {
  return MetricsForWidth(MeasuredWidth(first, second));
}

bool WriteCharInfoHZ() {
  WriteLine("GUI_FLASH const GUI_CHARINFO GUI_FontHZ" + g_fontName + "_CharInfo[] = {");
  int number = 0;
  for (int code = kFirstAscii; code <= kLastAscii; ++code) {
    if (IsAscSelected(code) && !WriteEntry(code, 0, number++)) return false;
  }
  number = 96;  // two-byte entries are numbered from 96 whatever precedes them
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    if (IsSkippedRow(lead)) continue;
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      if (IsHzSelected(lead, trail) && !WriteEntry(lead, trail, number++)) return false;
    }
  }
  WriteLine("};\n");
  return true;
}

}  // namespace gw

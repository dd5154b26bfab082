// Lists the selected codes in rendering order for the current charset.
#include "rendering_order.h"

#include "code_selection.h"

namespace gw {

namespace {

// The dialogs' set: single-byte codes, then the grid's rows.
void AppendGb2312Codes(std::vector<GlyphCode>& codes) {
  for (int code = kFirstAscii; code <= kLastAscii; ++code) {
    if (IsAscSelected(code)) codes.push_back(GlyphCode::OfBytes(code, 0));
  }
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    if (IsSkippedRow(lead)) continue;
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      if (IsHzSelected(lead, trail)) codes.push_back(GlyphCode::OfBytes(lead, trail));
    }
  }
}

void AppendSelectedCodes(std::vector<GlyphCode>& codes) {
  const unsigned singleByteEnd = g_charset == Charset::kUnicode ? 0x80 : 0x100;
  for (unsigned value = 0; value < singleByteEnd; ++value) {
    if (IsCodeSelected(GlyphCode{value, true})) codes.push_back(GlyphCode{value, true});
  }
  for (unsigned value = g_charset == Charset::kUnicode ? 0x80 : 0x100; value < 0x10000; ++value) {
    if (IsCodeSelected(GlyphCode{value, false})) codes.push_back(GlyphCode{value, false});
  }
}

}  // namespace

std::vector<GlyphCode> RenderingOrder() {
  std::vector<GlyphCode> codes;
  if (g_charset == Charset::kGb2312) {
    AppendGb2312Codes(codes);
  } else {
    AppendSelectedCodes(codes);
  }
  return codes;
}

}  // namespace gw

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

// The code space says which values are single-byte codes; those come first.
void AppendSelectedCodes(std::vector<GlyphCode>& codes) {
  const CodeSpace& space = CurrentCodeSpace();
  for (const bool singleBytes : {true, false}) {
    for (unsigned value = 0; value < 0x10000; ++value) {
      const GlyphCode code = space.CodeOfValue(value);
      if (code.singleByte == singleBytes && IsCodeSelected(code)) codes.push_back(code);
    }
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

// Lists the selected codes in rendering order for the current charset.
#include "rendering_order.h"

#include "code_selection.h"

namespace gw {

namespace {

void AppendGb2312Codes(std::vector<GlyphCode>& codes) {
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    if (IsSkippedRow(lead)) continue;
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      if (IsHzSelected(lead, trail)) codes.push_back({lead, trail});
    }
  }
}

void AppendGbkCodes(std::vector<GlyphCode>& codes) {
  for (int lead = kFirstGbkLead; lead <= kLastGbkLead; ++lead) {
    for (int trail = kFirstGbkTrail; trail <= kLastGbkTrail; ++trail) {
      if (IsGbkSelected(lead, trail)) codes.push_back({lead, trail});
    }
  }
}

}  // namespace

std::vector<GlyphCode> RenderingOrder() {
  std::vector<GlyphCode> codes;
  for (int code = kFirstAscii; code <= kLastAscii; ++code) {
    if (IsAscSelected(code)) codes.push_back({code, 0});
  }
  if (g_charset == Charset::kGbk) {
    AppendGbkCodes(codes);
  } else {
    AppendGb2312Codes(codes);
  }
  return codes;
}

}  // namespace gw

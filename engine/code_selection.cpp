// Selection operations: plain bit arithmetic over the one process-wide set.
#include "code_selection.h"

#include <bit>
#include <string>

#include "export_state.h"
#include "gb2312_code_table.h"
#include "gbk_code_table.h"
#include "rendering_order.h"

namespace gw {

CodeSelection g_codeSelection;
Charset g_charset = Charset::kGb2312;

namespace {

bool IsBitSet(int index) { return (g_codeSelection.words[index / 32] >> (index % 32)) & 1u; }

void SetBit(int index) { g_codeSelection.words[index / 32] |= 1u << (index % 32); }

bool IsGbkLead(std::uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsGbkTrail(std::uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}
bool IsGridByte(std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; }

void TraceBytePos(int index) {
  if (g_host) g_host->Trace("BytePos is " + std::to_string(index));
}

int CountSelectedBelow(int index) {
  int count = 0;
  for (int word = 0; word < index / 32; ++word) count += std::popcount(g_codeSelection.words[word]);
  const int bitsBelow = index % 32;
  if (bitsBelow) {
    const std::uint32_t mask = (1u << bitsBelow) - 1u;
    count += std::popcount(g_codeSelection.words[index / 32] & mask);
  }
  return count;
}

constexpr int kGbkTrailsPerLead = kLastGbkTrail - kFirstGbkTrail + 1;
constexpr int kGbkPositions = (kLastGbkLead - kFirstGbkLead + 1) * kGbkTrailsPerLead;

// One bit per GBK two-byte position, for the assigned codes and for the selected ones.
using GbkBits = std::array<std::uint32_t, (kGbkPositions + 31) / 32>;
GbkBits g_gbkSelection{};

bool IsGbkPair(std::uint8_t lead, std::uint8_t trail) {
  return lead >= kFirstGbkLead && lead <= kLastGbkLead && trail >= kFirstGbkTrail &&
         trail <= kLastGbkTrail && trail != 0x7F;
}

int GbkIndex(std::uint8_t lead, std::uint8_t trail) {
  return (lead - kFirstGbkLead) * kGbkTrailsPerLead + (trail - kFirstGbkTrail);
}

bool TestBit(const GbkBits& bits, int index) { return (bits[index / 32] >> (index % 32)) & 1u; }

const GbkBits& GbkAssigned() {
  static const GbkBits assigned = [] {
    GbkBits bits{};
    for (const GbkRun& run : kGbkAssignedRuns) {
      for (int trail = run.firstTrail; trail <= run.lastTrail; ++trail) {
        const int index = GbkIndex(run.lead, static_cast<std::uint8_t>(trail));
        bits[index / 32] |= 1u << (index % 32);
      }
    }
    return bits;
  }();
  return assigned;
}

}  // namespace

bool IsAscSelected(std::uint8_t code) { return IsBitSet(AscIndex(code)); }

bool IsHzSelected(std::uint8_t lead, std::uint8_t trail) {
  if (lead < 0xA1 || trail < 0xA1) return false;
  return IsBitSet(HzIndex(lead, trail));
}

int GetCharOrdinal(std::uint8_t lead, std::uint8_t trail) {
  int index;
  if (trail == 0) {
    if (lead < 0x20 || lead > 0x80) return 0;
    index = AscIndex(lead);
  } else {
    if (trail <= 0xA0 || lead < 0xA1) return 0;
    index = HzIndex(lead, trail);
  }
  return CountSelectedBelow(index);
}

bool SetAscRange(std::uint8_t first, std::uint8_t last) {
  // Bounds are signed bytes in the original interface, so 0x80 and above never pass.
  auto inRange = [](std::uint8_t bound) { return bound >= 0x20 && bound <= 0x7F; };
  if (!inRange(first) || !inRange(last)) return false;
  for (int code = first; code <= last; ++code) SetBit(AscIndex(code));
  return true;
}

bool SetCharsFromText(std::string_view gbkText) {
  const std::string_view text = gbkText.substr(0, gbkText.find('\0'));
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const auto byte = static_cast<std::uint8_t>(text[pos]);
    if (byte >= 0x20 && byte <= 0x7F) {
      SetBit(AscIndex(byte));
      continue;
    }
    if (!IsGbkLead(byte) || pos + 1 >= text.size()) continue;
    const auto trail = static_cast<std::uint8_t>(text[pos + 1]);
    if (!IsGbkTrail(trail)) continue;
    ++pos;  // one GBK character, consumed whole
    if (byte >= 0xA1) TraceBytePos(HzIndex(byte, trail));
    if (IsGridByte(byte) && IsGridByte(trail)) SetBit(HzIndex(byte, trail));
  }
  return true;
}

void SelectAll() { g_codeSelection.words.fill(0xFFFFFFFFu); }

void ClearAll() {
  g_codeSelection.words.fill(0);
  g_gbkSelection.fill(0);
}

int SkippedRowCorrection() { return GetCharOrdinal(0xB0, 0xA1) - GetCharOrdinal(0xA9, 0xFF); }

bool IsGb2312Assigned(std::uint8_t lead, std::uint8_t trail) {
  for (const GbkRun& run : kGb2312AssignedRuns) {
    if (run.lead == lead) {
      if (trail >= run.firstTrail && trail <= run.lastTrail) return true;
    } else if (run.lead > lead) {
      break;
    }
  }
  return false;
}

bool IsGbkAssigned(std::uint8_t lead, std::uint8_t trail) {
  return IsGbkPair(lead, trail) && TestBit(GbkAssigned(), GbkIndex(lead, trail));
}

bool IsGbkSelected(std::uint8_t lead, std::uint8_t trail) {
  return IsGbkPair(lead, trail) && TestBit(g_gbkSelection, GbkIndex(lead, trail));
}

bool SelectGbkCode(std::uint8_t lead, std::uint8_t trail) {
  if (!IsGbkAssigned(lead, trail)) return false;
  const int index = GbkIndex(lead, trail);
  g_gbkSelection[index / 32] |= 1u << (index % 32);
  return true;
}

void SelectAllGbk() {
  g_gbkSelection = GbkAssigned();
  SetAscRange(kFirstAscii, kLastAscii);
}

void SetGbkCharsFromText(std::string_view gbkText) {
  for (std::size_t pos = 0; pos < gbkText.size(); ++pos) {
    const auto byte = static_cast<std::uint8_t>(gbkText[pos]);
    if (byte >= kFirstAscii && byte <= kLastAscii) {
      SetBit(AscIndex(byte));
      continue;
    }
    if (!IsGbkLead(byte) || pos + 1 >= gbkText.size()) continue;
    const auto trail = static_cast<std::uint8_t>(gbkText[pos + 1]);
    if (!IsGbkTrail(trail)) continue;
    ++pos;  // one GBK character, consumed whole
    SelectGbkCode(byte, trail);
  }
}

int RenderedCodeCount() { return static_cast<int>(RenderingOrder().size()); }

}  // namespace gw

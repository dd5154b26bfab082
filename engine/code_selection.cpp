// Selection operations: plain bit arithmetic over the one process-wide set.
#include "code_selection.h"

#include <bit>
#include <string>

#include "export_state.h"

namespace gw {

CodeSelection g_codeSelection;

namespace {

bool IsBitSet(int index) {
  return (g_codeSelection.words[index / 32] >> (index % 32)) & 1u;
}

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

void ClearAll() { g_codeSelection.words.fill(0); }

int SkippedRowCorrection() { return GetCharOrdinal(0xB0, 0xA1) - GetCharOrdinal(0xA9, 0xFF); }

int RenderedCodeCount() { return GetCharOrdinal(0xF7, 0xFF) - SkippedRowCorrection(); }

}  // namespace gw

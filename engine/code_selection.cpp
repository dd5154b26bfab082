// Selection operations: plain bit arithmetic over the one process-wide set.
#include "code_selection.h"

#include <bit>
#include <string>

#include "export_state.h"
#include "gb2312_code_table.h"
#include "gbk_code_table.h"
#include "rendering_order.h"

namespace gw {

// Position i is bit i % 32 of word i / 32. The single-byte codes take positions 0 to 95 and
// HzIndex(0xA1, 0xA1) is 96. Even HzIndex(0xFE, 0xFE), 8931, stays below the 9600 positions there
// are.
CodeSelection g_codeSelection;

namespace {

// Neither this nor SetBit checks the index, so callers must test the bytes before they compute it.
bool IsBitSet(int index) { return (g_codeSelection.words[index / 32] >> (index % 32)) & 1u; }

void SetBit(int index) { g_codeSelection.words[index / 32] |= 1u << (index % 32); }

// Texts the dialogs and the GBK selection read are GBK, whichever charset an export writes.
bool IsGbkLead(std::uint8_t byte) { return CodeSpaceOf(Charset::kGbk).IsLeadByte(byte); }
bool IsGbkTrail(std::uint8_t byte) { return CodeSpaceOf(Charset::kGbk).IsTrailByte(byte); }
bool IsGridByte(std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; }

void TraceBytePos(int index) {
  if (g_host) g_host->Trace("BytePos is " + std::to_string(index));
}

// Counts whole words first, then the low bits of the word that holds the index. For index 100 that
// is words 0 to 2 and the lowest four bits of word 3.
int CountSelectedBelow(int index) {
  int count = 0;
  for (int word = 0; word < index / 32; ++word) count += std::popcount(g_codeSelection.words[word]);
  const int bitsBelow = index % 32;
  // Without a partial word nothing more is read, so an index just past the last word stays within
  // the array.
  if (bitsBelow) {
    const std::uint32_t mask = (1u << bitsBelow) - 1u;
    count += std::popcount(g_codeSelection.words[index / 32] & mask);
  }
  return count;
}

// One bit per code value, for the charsets other than GB2312.
using CodeBits = std::array<std::uint32_t, 0x10000 / 32>;
// Holds bare values with no note of their charset, so the same bit means another character once
// g_charset changes. IsCodeSelected therefore asks the current code space again.
CodeBits g_codeBits{};

bool IsGbkPair(std::uint8_t lead, std::uint8_t trail) {
  return lead >= kFirstGbkLead && lead <= kLastGbkLead && trail >= kFirstGbkTrail &&
         trail <= kLastGbkTrail && trail != 0x7F;
}

bool TestCodeBit(unsigned value) {
  return value < 0x10000 && (g_codeBits[value / 32] >> (value % 32) & 1u);
}

// Unlike TestCodeBit this has no range check: the value must be below 0x10000.
void SetCodeBit(unsigned value) { g_codeBits[value / 32] |= 1u << (value % 32); }

}  // namespace

bool IsAscSelected(std::uint8_t code) { return IsBitSet(AscIndex(code)); }

bool IsHzSelected(std::uint8_t lead, std::uint8_t trail) {
  if (lead < 0xA1 || trail < 0xA1) return false;
  return IsBitSet(HzIndex(lead, trail));
}

// A code out of range gives 0, the same result as a code with nothing selected below it.
int GetCharOrdinal(std::uint8_t lead, std::uint8_t trail) {
  int index;
  if (trail == 0) {
    // 0x80 is let through as an end bound: its index is 96, so the result is the number of
    // selected single-byte codes.
    if (lead < 0x20 || lead > 0x80) return 0;
    index = AscIndex(lead);
  } else {
    if (trail <= 0xA0 || lead < 0xA1) return 0;
    index = HzIndex(lead, trail);
  }
  return CountSelectedBelow(index);
}

// When first is above last, nothing is selected and the result is still true.
bool SetAscRange(std::uint8_t first, std::uint8_t last) {
  // Bounds are signed bytes in the original interface, so 0x80 and above never pass.
  auto inRange = [](std::uint8_t bound) { return bound >= 0x20 && bound <= 0x7F; };
  if (!inRange(first) || !inRange(last)) return false;
  for (int code = first; code <= last; ++code) SetBit(AscIndex(code));
  return true;
}

bool SetCharsFromText(std::string_view gbkText) {
  // The text ends at its first NUL, if it has one; SetGbkCharsFromText reads on past NULs instead.
  const std::string_view text = gbkText.substr(0, gbkText.find('\0'));
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const auto byte = static_cast<std::uint8_t>(text[pos]);
    if (byte >= 0x20 && byte <= 0x7F) {
      SetBit(AscIndex(byte));
      continue;
    }
    if (!IsGbkLead(byte) || pos + 1 >= text.size()) continue;
    const auto trail = static_cast<std::uint8_t>(text[pos + 1]);
    // The second byte is not consumed here, so the next round reads it by itself: 0xB0 0x20
    // selects the space.
    if (!IsGbkTrail(trail)) continue;
    ++pos;  // one GBK character, consumed whole
    // The trace comes before the grid test, so it also reports pairs whose trail is below 0xA1,
    // which select nothing.
    if (byte >= 0xA1) TraceBytePos(HzIndex(byte, trail));
    if (IsGridByte(byte) && IsGridByte(trail)) SetBit(HzIndex(byte, trail));
  }
  return true;
}

// Sets the skipped rows and the spare positions at the end too, and leaves g_codeBits as it is.
void SelectAll() { g_codeSelection.words.fill(0xFFFFFFFFu); }

void ClearAll() {
  g_codeSelection.words.fill(0);
  g_codeBits.fill(0);
}

// Trail 0xFF stands for the end of row 0xA9: its index, 942, is also that of 0xAA 0xA1. Up to 1506
// for 0xB0 0xA1 there are 564 positions, six rows of 94.
int SkippedRowCorrection() { return GetCharOrdinal(0xB0, 0xA1) - GetCharOrdinal(0xA9, 0xFF); }

bool IsGb2312Assigned(std::uint8_t lead, std::uint8_t trail) {
  for (const GbkRun& run : kGb2312AssignedRuns) {
    // A lead byte can have several runs, so a miss in one goes on to the next. The runs must be
    // sorted by lead byte for the early break to hold.
    if (run.lead == lead) {
      if (trail >= run.firstTrail && trail <= run.lastTrail) return true;
    } else if (run.lead > lead) {
      break;
    }
  }
  return false;
}

// Asks the GBK space by name, so the answer does not depend on g_charset.
bool IsGbkAssigned(std::uint8_t lead, std::uint8_t trail) {
  return IsGbkPair(lead, trail) &&
         CodeSpaceOf(Charset::kGbk).Holds(GlyphCode::OfBytes(lead, trail));
}

bool IsGbkSelected(std::uint8_t lead, std::uint8_t trail) {
  return IsGbkPair(lead, trail) && TestCodeBit(static_cast<unsigned>(lead) << 8 | trail);
}

bool SelectGbkCode(std::uint8_t lead, std::uint8_t trail) {
  if (!IsGbkAssigned(lead, trail)) return false;
  SetCodeBit(static_cast<unsigned>(lead) << 8 | trail);
  return true;
}

void SelectAllGbk() {
  for (const GbkRun& run : kGbkAssignedRuns) {
    for (int trail = run.firstTrail; trail <= run.lastTrail; ++trail)
      SetCodeBit(static_cast<unsigned>(run.lead) << 8 | static_cast<unsigned>(trail));
  }
  for (unsigned code = kFirstAscii; code <= kLastAscii; ++code) SetCodeBit(code);
}

void SetGbkCharsFromText(std::string_view gbkText) {
  for (std::size_t pos = 0; pos < gbkText.size(); ++pos) {
    const auto byte = static_cast<std::uint8_t>(gbkText[pos]);
    if (byte >= kFirstAscii && byte <= kLastAscii) {
      SetCodeBit(byte);
      continue;
    }
    if (!IsGbkLead(byte) || pos + 1 >= gbkText.size()) continue;
    const auto trail = static_cast<std::uint8_t>(gbkText[pos + 1]);
    if (!IsGbkTrail(trail)) continue;
    ++pos;  // one GBK character, consumed whole
    // The result is ignored on purpose: an unassigned pair is consumed but selects nothing.
    SelectGbkCode(byte, trail);
  }
}

bool SelectCode(GlyphCode code) {
  if (!CurrentCodeSpace().Holds(code)) return false;
  SetCodeBit(code.value);
  return true;
}

bool IsCodeSelected(GlyphCode code) {
  // The bit first: most values are not selected, and the code space need not be asked of them.
  return TestCodeBit(code.value) && CurrentCodeSpace().Holds(code);
}

void SelectAllCodes() {
  const CodeSpace& space = CurrentCodeSpace();
  for (unsigned byte = 0; byte < 0x100; ++byte) {
    if (space.IsSingleByteCode(byte)) SetCodeBit(byte);
  }
  if (g_charset == Charset::kUnicode) return;
  // No lead byte of the table charsets is below 0x81, so no two-byte code lies under 0x8000.
  for (unsigned code = 0x8000; code < 0x10000; ++code) {
    if (space.Holds(GlyphCode{code, false})) SetCodeBit(code);
  }
}

// Counts the same list that WriteCharInfoTable walks, so the two agree on the number of entries.
int RenderedCodeCount() { return static_cast<int>(RenderingOrder().size()); }

}  // namespace gw

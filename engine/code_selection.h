// The set of codes an export covers: 96 single-byte codes, then the GB2312 grid, 94 to a row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "code_space.h"

namespace gw {

inline constexpr int kSelectionWords = 300;
inline constexpr int kSelectionPositions = kSelectionWords * 32;

inline constexpr std::uint8_t kFirstAscii = 0x20;
inline constexpr std::uint8_t kLastAscii = 0x7F;
inline constexpr std::uint8_t kFirstLead = 0xA1;
inline constexpr std::uint8_t kLastLead = 0xF7;
inline constexpr std::uint8_t kFirstTrail = 0xA1;
inline constexpr std::uint8_t kLastTrail = 0xFE;
// Rows 0xAA..0xAF hold no GB2312 characters and are never rendered.
inline constexpr std::uint8_t kFirstSkippedRow = 0xAA;
inline constexpr std::uint8_t kLastSkippedRow = 0xAF;

struct CodeSelection {
  std::array<std::uint32_t, kSelectionWords> words{};
};

extern CodeSelection g_codeSelection;

inline bool IsSkippedRow(int lead) { return lead >= kFirstSkippedRow && lead <= kLastSkippedRow; }
inline int AscIndex(int code) { return code - 0x20; }
inline int HzIndex(int lead, int trail) { return (lead - 0xA1) * 94 + trail - 0x41; }

bool IsAscSelected(std::uint8_t code);
bool IsHzSelected(std::uint8_t lead, std::uint8_t trail);
// Selected positions below the code; trail 0 means a single-byte code given as lead.
int GetCharOrdinal(std::uint8_t lead, std::uint8_t trail);
bool SetAscRange(std::uint8_t first, std::uint8_t last);
// Selects the printable ASCII and GB2312 characters of a GBK text.
bool SetCharsFromText(std::string_view gbkText);
void SelectAll();
void ClearAll();

// Selected positions of the rows 0xAA..0xAF, which the table and the ranges leave out.
int SkippedRowCorrection();

// GBK's two-byte codes: lead 0x81..0xFE, trail 0x40..0xFE (0x7F never). Their selection is kept
// apart from the GB2312 positions above, which serve single-byte codes in both charsets.
inline constexpr std::uint8_t kFirstGbkLead = 0x81;
inline constexpr std::uint8_t kLastGbkLead = 0xFE;
inline constexpr std::uint8_t kFirstGbkTrail = 0x40;
inline constexpr std::uint8_t kLastGbkTrail = 0xFE;

// True for the positions of the GB2312 grid that hold a character; the others show whatever a
// font draws there, usually its missing-glyph shape.
bool IsGb2312Assigned(std::uint8_t lead, std::uint8_t trail);

// True for the two-byte codes GBK gives a character (user-defined areas left out).
bool IsGbkAssigned(std::uint8_t lead, std::uint8_t trail);
bool IsGbkSelected(std::uint8_t lead, std::uint8_t trail);
// Selects an assigned code; false (nothing selected) for any other pair.
bool SelectGbkCode(std::uint8_t lead, std::uint8_t trail);
// Every code GBK assigns, and the 96 single-byte codes.
void SelectAllGbk();
// Selects the printable ASCII and the assigned GBK characters of a GBK text.
void SetGbkCharsFromText(std::string_view gbkText);

// The selection of every charset but GB2312, whose set above the dialogs keep as it is: one bit
// per code value, single-byte codes and two-byte codes (or code points) alike.
// Selects a code the current charset holds; false (nothing selected) for any other.
bool SelectCode(GlyphCode code);
bool IsCodeSelected(GlyphCode code);
// Every code the current charset's table assigns, and its single-byte codes (Unicode: the
// single-byte codes only; which code points a whole export holds depends on the fonts).
void SelectAllCodes();

// Codes an export renders: selected single-byte codes, then the selected two-byte codes of the
// charset (GB2312's skipped rows left out).
int RenderedCodeCount();

}  // namespace gw

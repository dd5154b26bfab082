// Counts where Windows' code pages 950, 932 and 949 read a two-byte code otherwise than the
// engine's tables, which glibc's iconv wrote and which both commands draw by: a figure for the
// README, not a failure, since the command never asks Windows what a code is.
// Usage: code_page_table   (prints one line per code page, then up to five codes of each)
#include <windows.h>

#include <cstdio>

#include "code_space.h"

namespace {

struct Page {
  UINT codePage;
  gw::Charset charset;
};

// The one UTF-16 unit Windows reads the pair as, or 0 when it reads none (or more than one).
wchar_t WindowsCharacter(UINT codePage, unsigned code) {
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  wchar_t wide[4] = {};
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, 2, wide, 4);
  return length == 1 ? wide[0] : 0;
}

bool IsPrivateUse(unsigned c) { return c >= 0xE000 && c <= 0xF8FF; }

}  // namespace

int main() {
  const Page pages[] = {
      {950, gw::Charset::kBig5}, {932, gw::Charset::kShiftJis}, {949, gw::Charset::kEucKr}};
  for (const Page& page : pages) {
    const gw::CodeSpace& space = gw::CodeSpaceOf(page.charset);
    int differing = 0, windowsOnly = 0, tableOnly = 0;
    char examples[5][64] = {};
    for (unsigned code = 0x8140; code <= 0xFEFE; ++code) {
      if ((code & 0xFF) < 0x40) continue;
      unsigned windows = WindowsCharacter(page.codePage, code);
      if (IsPrivateUse(windows)) windows = 0;
      const unsigned table = space.CharacterOf(gw::GlyphCode{code, false});
      if (windows == table) continue;
      if (differing < 5) {
        std::snprintf(examples[differing], sizeof examples[differing],
                      "0x%04x: Windows U+%04X, table U+%04X", code, windows, table);
      }
      ++differing;
      windowsOnly += table == 0;
      tableOnly += windows == 0;
    }
    std::printf(
        "code page %u: %d two-byte codes read otherwise than %s's table (%d only Windows "
        "reads, %d only the table)\n",
        page.codePage, differing, space.name(), windowsOnly, tableOnly);
    for (int i = 0; i < 5 && i < differing; ++i) std::printf("  %s\n", examples[i]);
  }
  return 0;
}

// Typed text through the selection and then the whole export: the selection holds exactly the
// text's characters the charset has, the run ends as the selection and the glyphs say it must,
// and a sample of the written files is compiled and walked the way the target's driver reads them.
//
// Input: flags, cell height, width seed, write budget, then the typed text (GBK bytes). Heights
// byte 0..249 gives 1..32 pixels; 250 gives a cell of no rows and 251..255 cells taller than 255.
//   flags bit 0: also select every printable single-byte code (the custom dialog's option)
//   flags bit 1: let some glyphs measure wider than 255 pixels
//   flags bit 2: run again with writes failing part-way and check nothing is committed
//   flags bit 3: the GBK charset: SetGbkCharsFromText instead of GB2312's SetCharsFromText
//   flags bit 4 (with bit 3): every code GBK assigns (SelectAllGbk), 1 to 3 pixels high
// GW_FUZZ_COMPILE_EVERY=N compiles every Nth successful export (default 500; 1 = every one, and
// one file of every GBK code).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ccheck.h"
#include "code_selection.h"
#include "export_run.h"
#include "fuzz_support.h"
#include "text_oracle.h"

namespace gw::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFontName = "Typed_16";

struct Tally {
  long exports = 0, gbkExports = 0, fullGbkExports = 0, refused = 0, failedWrites = 0, compiled = 0;
  Losses losses;
  ~Tally() {
    std::fprintf(
        stderr,
        "typed text: %ld successful exports (%ld GBK, %ld of every GBK code), %ld refused, "
        "%ld with failing writes left uncommitted; %ld compiled and walked; files lost %ld\n",
        exports, gbkExports, fullGbkExports, refused, failedWrites, compiled, losses.count());
    EndRun("typed_text_fuzzer", losses.count(),
           {{exports > 0 && compiled > 0, "exported and walked a typed text"},
            {gbkExports > 0, "exported a GBK text"},
            {fullGbkExports > 0, "exported every GBK code"},
            {refused > 0, "refused a text"}});
  }
};
Tally g_tally;

bool IsLead(std::uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsTrail(std::uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

// What a GBK reader sees in the text: printable single bytes and two-byte characters; GB2312's
// selection stops at a NUL, as the dialog's text did. The codes come in rendering order: single
// bytes, then pairs ascending (GB2312's rows 0xAA..0xAF left out).
std::vector<unsigned> ExpectedCodes(std::string_view text, bool gbk, bool allGbk, bool allAscii) {
  // Every pair GBK assigns, as iconv says, asked once.
  static const std::vector<unsigned> kAssigned = [] {
    std::vector<unsigned> codes;
    for (unsigned code = 0x8100; code <= 0xFEFF; ++code)
      if (GbkPairCharacter(code >> 8, code & 0xFF) != 0) codes.push_back(code);
    return codes;
  }();
  std::vector<unsigned> codes;
  for (std::size_t at = 0; at < text.size() && (gbk || text[at] != '\0'); ++at) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte >= 0x20 && byte <= 0x7F) {
      codes.push_back(byte);
    } else if (IsLead(byte) && at + 1 < text.size() &&
               IsTrail(static_cast<std::uint8_t>(text[at + 1]))) {
      const auto trail = static_cast<std::uint8_t>(text[++at]);
      const bool inGrid =
          byte >= 0xA1 && byte <= 0xF7 && !(byte >= 0xAA && byte <= 0xAF) && trail >= 0xA1;
      if (gbk ? GbkPairCharacter(byte, trail) != 0 : inGrid) codes.push_back(byte << 8 | trail);
    }
  }
  for (unsigned code = 0x20; code <= 0x7F && (allAscii || allGbk); ++code) codes.push_back(code);
  if (allGbk) codes.insert(codes.end(), kAssigned.begin(), kAssigned.end());
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

// The selection as the engine's own queries report it, in the same order.
std::vector<unsigned> SelectedCodes(bool gbk) {
  std::vector<unsigned> codes;
  // GBK keeps its single-byte codes in its own selection, apart from the dialogs' GB2312 set.
  for (unsigned code = 0x20; code <= 0x7F; ++code)
    if (gbk ? IsCodeSelected(GlyphCode{code, true}) : IsAscSelected(code)) codes.push_back(code);
  const unsigned firstLead = gbk ? 0x81 : 0xA1, lastLead = gbk ? 0xFE : 0xF7,
                 firstTrail = gbk ? 0x40 : 0xA1;
  for (unsigned lead = firstLead; lead <= lastLead; ++lead) {
    if (!gbk && IsSkippedRow(lead)) continue;
    for (unsigned trail = firstTrail; trail <= 0xFE; ++trail) {
      if (gbk ? IsGbkSelected(lead, trail) : IsHzSelected(lead, trail))
        codes.push_back(lead << 8 | trail);
    }
  }
  return codes;
}

std::string TextOf(unsigned code) {
  return code < 0x100 ? CodeBytes(code, 0) : CodeBytes(code >> 8, code & 0xFF);
}

void CheckWalk(const std::string& bytes, const PatternSurface& surface,
               const std::vector<unsigned>& codes) {
  const fs::path file =
      fs::temp_directory_path() / ("gw-fuzz-typed-" + std::to_string(getpid()) + ".c");
  std::ofstream(file, std::ios::binary) << bytes;
  ccheck::WalkedFont font;
  std::string error;
  const bool walked = ccheck::CompileAndWalk(file.string(), kFontName, &font, &error);
  if (walked) fs::remove(file);
  Require(walked, "the written file fails the compile-and-walk check (kept at " + file.string() +
                      "): " + error);
  ++g_tally.compiled;
  Require(font.ySize == static_cast<unsigned>(surface.height()),
          "descriptor height differs from the glyphs'");
  Require(font.glyphs.size() == codes.size(),
          "the chain reaches " + std::to_string(font.glyphs.size()) +
              " codes, the selection renders " + std::to_string(codes.size()));
  for (unsigned code : codes) {
    const auto found = font.glyphs.find(code);
    Require(found != font.glyphs.end(),
            "a rendered code is missing from the chain: " + std::to_string(code));
    const ccheck::WalkedGlyph& glyph = found->second;
    const std::string text = TextOf(code);
    const int width = surface.WidthOf(text);
    Require(glyph.width == static_cast<unsigned>(width) && glyph.distance == glyph.width,
            "walked width differs for code " + std::to_string(code));
    Require(glyph.bytesPerLine == static_cast<unsigned>((width + 7) / 8),
            "walked bytes per line differ");
    if (width == 0) continue;
    Require(glyph.rows.size() == static_cast<std::size_t>(surface.height()),
            "walked row count differs");
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < static_cast<int>(glyph.rows[y].size()); ++x)
        if ((glyph.rows[y][x] == 'X') != surface.InkAt(text, x, y))
          Fail("walked pixel differs for code " + std::to_string(code));
  }
}

// Selects as the front end would.
void ApplySelection(std::string_view text, std::uint8_t flags) {
  const bool gbk = flags & 8;
  ClearAll();
  g_charset = gbk ? Charset::kGbk : Charset::kGb2312;
  if (gbk && (flags & 16)) {
    SelectAllGbk();
  } else if (gbk) {
    SetGbkCharsFromText(text);
  } else {
    Require(SetCharsFromText(text), "SetCharsFromText reported false");
  }
  if (flags & 1) Require(SetAscRange(0x20, 0x7F), "SetAscRange refused the printable codes");
}

// Selects, and checks the engine's selection against the text, step by step.
std::vector<unsigned> Select(std::string_view text, std::uint8_t flags) {
  const bool gbk = flags & 8, allGbk = gbk && (flags & 16);
  ApplySelection(text, flags & ~1);
  std::vector<unsigned> codes = ExpectedCodes(text, gbk, allGbk, false);
  Require(SelectedCodes(gbk) == codes,
          "the selection differs from the text's characters of the charset");
  if (flags & 1) {
    Require(SetAscRange(0x20, 0x7F), "SetAscRange refused the printable codes");
    // The dialogs' ASCII range is GB2312's: a GBK export reads its own selection alone.
    codes = ExpectedCodes(text, gbk, allGbk, !gbk);
    Require(SelectedCodes(gbk) == codes, "SetAscRange selected other positions");
  }
  Require(RenderedCodeCount() == static_cast<int>(codes.size()),
          "the rendered count differs from the selection");
  return codes;
}

// The first code the target cannot hold decides the refusal: too wide, or a cell height outside
// 1..255 pixels.
const char* ExpectedRefusal(const PatternSurface& surface, const std::vector<unsigned>& codes) {
  for (unsigned code : codes) {
    if (surface.WidthOf(TextOf(code)) > 255) return kGlyphTooWideMessage;
    if (surface.height() < 1 || surface.height() > 255) return kGlyphHeightMessage;
  }
  return nullptr;
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  const std::uint8_t flags = data[0];
  const bool gbk = flags & 8, allGbk = gbk && (flags & 16);
  int height = data[1] < 250 ? 1 + data[1] % 32 : data[1] == 250 ? 0 : data[1] + 6;
  // Every GBK code at once is a large file: a few rows keep each run short.
  if (allGbk && height >= 1 && height <= 255) height = 1 + height % 3;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  const std::vector<unsigned> codes = Select(text, flags);
  // Exporting every GBK code takes as long as a thousand other inputs, and any text selects the
  // same: the selection is checked every time, the export until one succeeded and then on every
  // fiftieth such input.
  static long fullSelections = 0;
  if (allGbk && fullSelections++ % 50 != 0 && g_tally.fullGbkExports > 0) return;
  PatternSurface surface(height, data[2], (flags & 2) != 0);
  const char* refusal = ExpectedRefusal(surface, codes);

  RecordingHost host;
  BufferTarget target;
  bool succeeded;
  {
    RunScope scope(surface, host, kFontName);
    ApplySelection(text, flags);
    succeeded = RunExport(target);
    Require(SelectedCodes(gbk) == codes, "the run changed the selection");
  }
  const std::string caption = std::string(kRunFailedCaption) + ": ";
  if (codes.empty() || refusal) {
    Require(!succeeded, "a run that must be refused succeeded");
    Require(codes.empty() ? !target.opened : target.abandoned,
            "a refused run left its output open");
    g_tally.losses.Check(target.committed ? "a refused run committed its output" : "");
    Require(
        host.messages ==
            std::vector<std::string>{caption + (codes.empty() ? kNothingSelectedMessage : refusal)},
        "wrong refusal");
    ++g_tally.refused;
    return;
  }
  Require(succeeded && host.messages.empty(), "a sound run failed");
  const bool whole = target.committed && !target.abandoned &&
                     target.bytes.rfind("/* Typed_16.c - Typed_16 font", 0) == 0 &&
                     target.bytes.ends_with("};\n");
  g_tally.losses.Check(whole ? "" : "a successful run did not commit one whole file");
  Require(host.range == static_cast<int>(codes.size()) && host.lastPosition == host.range,
          "progress did not cover the rendered codes");
  Require(target.bytes.find('\r') == std::string::npos, "the file holds a CR");
  ++g_tally.exports;
  if (gbk) ++(allGbk ? g_tally.fullGbkExports : g_tally.gbkExports);

  // A file of every GBK code takes the compilers about ten seconds, the fuzzer's whole budget
  // for an input: it is compiled only where every export is, once in a process (fuzz/run.sh
  // replays such a seed after the run).
  static bool fullGbkCompiled = false;
  const bool compile = allGbk ? CompileEvery(500) == 1 && !fullGbkCompiled
                              : (g_tally.exports - 1) % CompileEvery(500) == 0;
  if (compile && whole) CheckWalk(target.bytes, surface, codes);
  fullGbkCompiled = fullGbkCompiled || (compile && allGbk);
  if (flags & 4) {
    PatternSurface again(height, data[2], (flags & 2) != 0);
    RecordingHost failingHost;
    BufferTarget failing;
    failing.failAfterBytes = static_cast<long>(target.bytes.size() * data[3] / 256);
    bool failedRun;
    {
      RunScope scope(again, failingHost, kFontName);
      ApplySelection(text, flags);
      failedRun = !RunExport(failing);
    }
    Require(failedRun, "a run whose writes failed reported success");
    g_tally.losses.Check(
        failing.committed || !failing.abandoned ? "a run whose writes failed was committed" : "");
    Require(failingHost.messages == std::vector<std::string>{caption + kWriteFailedMessage},
            "a failed write did not show its message");
    ++g_tally.failedWrites;
  }
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::SetCurrentInput(data, size);
  gw::fuzz::RunOne(data, size);
  gw::ClearAll();
  gw::g_charset = gw::Charset::kGb2312;
  return 0;
}

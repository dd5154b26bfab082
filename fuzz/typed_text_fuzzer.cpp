// Typed text through SetCharsFromText and then the whole export: the selection holds exactly the
// GBK characters of the text, the run ends as the selection and the glyphs say it must, and a
// sample of the written files is compiled and walked the way the target's driver reads them.
//
// Input: flags, cell height, width seed, write budget, then the typed text (GBK bytes). Heights
// byte 0..249 gives 1..32 pixels; 250 gives a cell of no rows and 251..255 cells taller than 255.
//   flags bit 0: also select every printable single-byte code (the custom dialog's option)
//   flags bit 1: let some glyphs measure wider than 255 pixels
//   flags bit 2: run again with writes failing part-way and check nothing is committed
// GW_FUZZ_COMPILE_EVERY=N compiles every Nth successful export (default 500; 1 = every one).
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ccheck.h"
#include "code_selection.h"
#include "export_run.h"
#include "fuzz_support.h"

namespace gw::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFontName = "Typed_16";

struct Tally {
  long exports = 0;
  long refused = 0;
  long failedWrites = 0;
  long compiled = 0;
  ~Tally() {
    std::fprintf(stderr,
                 "typed text: %ld successful exports, %ld refused, %ld with failing writes left "
                 "uncommitted; %ld compiled and walked\n",
                 exports, refused, failedWrites, compiled);
  }
};
Tally g_tally;

long CompileEvery() {
  static const long every = [] {
    const char* text = std::getenv("GW_FUZZ_COMPILE_EVERY");
    const long value = text ? std::atol(text) : 500;
    return value > 0 ? value : 500;
  }();
  return every;
}

bool IsLead(std::uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsTrail(std::uint8_t byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE); }

// What a GBK reader sees in the text: printable single bytes and two-byte characters, GB2312
// ones among them by their grid position; everything else selects nothing.
std::array<std::uint32_t, kSelectionWords> ExpectedSelection(std::string_view text) {
  std::array<std::uint32_t, kSelectionWords> words{};
  auto set = [&words](int index) { words[index / 32] |= 1u << (index % 32); };
  for (std::size_t at = 0; at < text.size() && text[at] != '\0'; ++at) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte >= 0x20 && byte <= 0x7F) {
      set(byte - 0x20);
    } else if (IsLead(byte) && at + 1 < text.size() && IsTrail(static_cast<std::uint8_t>(text[at + 1]))) {
      const auto trail = static_cast<std::uint8_t>(text[++at]);
      if (byte >= 0xA1 && trail >= 0xA1) set(96 + (byte - 0xA1) * 94 + (trail - 0xA1));
    }
  }
  return words;
}

// Codes the run renders, as the walk names them (0x00XX or 0xLLTT), in rendering order.
std::vector<unsigned> RenderedCodes(const std::array<std::uint32_t, kSelectionWords>& words) {
  auto selected = [&words](int index) { return (words[index / 32] >> (index % 32)) & 1u; };
  std::vector<unsigned> codes;
  for (int code = 0x20; code <= 0x7F; ++code)
    if (selected(code - 0x20)) codes.push_back(code);
  for (int lead = 0xA1; lead <= 0xF7; ++lead) {
    if (lead >= 0xAA && lead <= 0xAF) continue;
    for (int trail = 0xA1; trail <= 0xFE; ++trail)
      if (selected(96 + (lead - 0xA1) * 94 + (trail - 0xA1))) codes.push_back(lead << 8 | trail);
  }
  return codes;
}

std::string TextOf(unsigned code) { return code < 0x100 ? CodeBytes(code, 0) : CodeBytes(code >> 8, code & 0xFF); }

void CheckWalk(const std::string& bytes, const PatternSurface& surface, const std::vector<unsigned>& codes) {
  const fs::path file = fs::temp_directory_path() / ("gw-fuzz-typed-" + std::to_string(getpid()) + ".c");
  std::ofstream(file, std::ios::binary) << bytes;
  ccheck::WalkedFont font;
  std::string error;
  const bool walked = ccheck::CompileAndWalk(file.string(), kFontName, &font, &error);
  if (walked) fs::remove(file);
  Require(walked, "the written file fails the compile-and-walk check (kept at " + file.string() + "): " + error);
  ++g_tally.compiled;
  Require(font.ySize == static_cast<unsigned>(surface.height()), "descriptor height differs from the glyphs'");
  Require(font.glyphs.size() == codes.size(), "the chain reaches " + std::to_string(font.glyphs.size()) +
                                                  " codes, the selection renders " + std::to_string(codes.size()));
  for (unsigned code : codes) {
    const auto found = font.glyphs.find(code);
    Require(found != font.glyphs.end(), "a rendered code is missing from the chain: " + std::to_string(code));
    const ccheck::WalkedGlyph& glyph = found->second;
    const std::string text = TextOf(code);
    const int width = surface.WidthOf(text);
    Require(glyph.width == static_cast<unsigned>(width) && glyph.distance == glyph.width,
            "walked width differs for code " + std::to_string(code));
    Require(glyph.bytesPerLine == static_cast<unsigned>((width + 7) / 8), "walked bytes per line differ");
    if (width == 0) continue;
    Require(glyph.rows.size() == static_cast<std::size_t>(surface.height()), "walked row count differs");
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < static_cast<int>(glyph.rows[y].size()); ++x)
        Require((glyph.rows[y][x] == 'X') == surface.InkAt(text, x, y),
                "walked pixel differs for code " + std::to_string(code));
  }
}

void CheckFailedWrites(PatternSurface& surface, long budget) {
  RecordingHost host;
  RunScope scope(surface, host, kFontName);
  BufferTarget target;
  target.failAfterBytes = budget;
  Require(!RunExport(target), "a run whose writes failed reported success");
  Require(target.abandoned && !target.committed, "a failed run was not abandoned");
  Require(host.messages == std::vector<std::string>{std::string(kRunFailedCaption) + ": " + kWriteFailedMessage},
          "a failed write did not show its message");
  ++g_tally.failedWrites;
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  const std::uint8_t flags = data[0];
  const int height = data[1] < 250 ? 1 + data[1] % 32 : data[1] == 250 ? 0 : data[1] + 6;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  ClearAll();
  Require(SetCharsFromText(text), "SetCharsFromText reported false");
  std::array<std::uint32_t, kSelectionWords> expected = ExpectedSelection(text);
  Require(g_codeSelection.words == expected, "the selection differs from the GBK characters of the text");
  if (flags & 1) {
    Require(SetAscRange(0x20, 0x7F), "SetAscRange refused the printable codes");
    for (int index = 0; index < 96; ++index) expected[index / 32] |= 1u << (index % 32);
    Require(g_codeSelection.words == expected, "SetAscRange selected other positions");
  }

  const std::vector<unsigned> codes = RenderedCodes(expected);
  PatternSurface surface(height, data[2], (flags & 2) != 0);
  // The first code that the target cannot hold decides the refusal: too wide, or a cell height
  // outside 1..255 pixels.
  const char* refusal = nullptr;
  for (unsigned code : codes) {
    if (surface.WidthOf(TextOf(code)) > 255) {
      refusal = kGlyphTooWideMessage;
    } else if (height < 1 || height > 255) {
      refusal = kGlyphHeightMessage;
    }
    if (refusal) break;
  }

  RecordingHost host;
  BufferTarget target;
  bool succeeded;
  {
    RunScope scope(surface, host, kFontName);
    g_codeSelection.words = expected;
    succeeded = RunExport(target);
    Require(g_codeSelection.words == expected, "the run changed the selection");
  }
  const std::string caption = std::string(kRunFailedCaption) + ": ";
  if (codes.empty()) {
    Require(!succeeded && !target.opened, "a run with nothing to render opened its output");
    Require(host.messages == std::vector<std::string>{caption + kNothingSelectedMessage}, "wrong refusal");
    ++g_tally.refused;
    return;
  }
  if (refusal) {
    Require(!succeeded && target.abandoned && !target.committed, "a glyph the target cannot hold was committed");
    Require(host.messages == std::vector<std::string>{caption + refusal}, "wrong refusal for a glyph the target cannot hold");
    ++g_tally.refused;
    return;
  }
  Require(succeeded && target.committed && !target.abandoned && host.messages.empty(), "a sound run failed");
  Require(host.range == static_cast<int>(codes.size()) && host.lastPosition == host.range,
          "progress did not cover the rendered codes");
  Require(target.bytes.rfind("/* Typed_16.c - Typed_16 font", 0) == 0, "the file does not start with its banner");
  Require(target.bytes.size() >= 3 && target.bytes.compare(target.bytes.size() - 3, 3, "};\n") == 0,
          "the file does not end with the descriptor");
  Require(target.bytes.find('\r') == std::string::npos, "the file holds a CR");

  if (g_tally.exports++ % CompileEvery() == 0) {
    ClearAll();
    CheckWalk(target.bytes, surface, codes);
  }
  if (flags & 4) {
    ClearAll();
    g_codeSelection.words = expected;
    CheckFailedWrites(surface, static_cast<long>(target.bytes.size() * data[3] / 256));
  }
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::RunOne(data, size);
  gw::ClearAll();
  return 0;
}

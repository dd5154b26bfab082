// Shared pieces of the fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "code_selection.h"
#include "export_state.h"
#include "line_writer.h"

namespace gw::fuzz {

namespace {

std::uint32_t Mix(std::uint32_t value) {
  value ^= value >> 16;
  value *= 0x7feb352dU;
  value ^= value >> 15;
  value *= 0x846ca68bU;
  value ^= value >> 16;
  return value;
}

std::uint32_t CodeKey(std::string_view text) {
  std::uint32_t key = 0;
  for (char byte : text) key = key * 257 + static_cast<unsigned char>(byte) + 1;
  return key;
}

}  // namespace

void Fail(const std::string& what) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

int PatternSurface::WidthOf(std::string_view gbkText) const {
  const std::uint32_t key = Mix(CodeKey(gbkText) ^ widthSeed_);
  // One code in seventeen is wider than the target's byte field when the input asks for it.
  if (someTooWide_ && key % 17 == 0) return 256 + static_cast<int>(key % 64);
  return static_cast<int>(key % 41);  // 0..40: empty glyphs and several bytes per row
}

bool PatternSurface::InkAt(std::string_view gbkText, int x, int y) const {
  if (x < 0 || y < 0 || x >= WidthOf(gbkText) || y >= height_) return false;
  return Mix(CodeKey(gbkText) * 31 + static_cast<std::uint32_t>(x * 977 + y)) & 1;
}

void RecordingHost::SetProgressPosition(int position) {
  Require(position == lastPosition + 1, "progress did not advance by one");
  Require(position <= range, "progress ran past its range");
  lastPosition = position;
}

bool BufferTarget::Write(std::string_view data) {
  Require(opened && !committed && !abandoned, "write to a target that is not open");
  if (failAfterBytes >= 0 && static_cast<long>(bytes.size() + data.size()) > failAfterBytes) {
    bytes.append(data.substr(0, static_cast<std::size_t>(failAfterBytes) - bytes.size()));
    return false;
  }
  bytes.append(data);
  return true;
}

std::string CodeBytes(int first, int second) {
  std::string text(1, static_cast<char>(first));
  if (second != 0) text += static_cast<char>(second);
  return text;
}

RunScope::RunScope(GlyphSurface& surface, ExportHost& host, const std::string& fontName) {
  g_surface = &surface;
  g_host = &host;
  g_fontName = fontName;
  g_outputPath = fontName + ".c";
  g_cellHeight = kInitialCellHeight;
}

RunScope::~RunScope() {
  EndOutput();
  g_surface = nullptr;
  g_host = nullptr;
  g_fontName.clear();
  g_outputPath.clear();
  ClearAll();
}

}  // namespace gw::fuzz

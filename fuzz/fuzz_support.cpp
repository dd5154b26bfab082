// Shared pieces of the fuzz targets.
#include "fuzz_support.h"

#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "code_selection.h"
#include "export_state.h"
#include "line_writer.h"

namespace gw::fuzz {

namespace {

// The real standard error while a capture is active; -1 otherwise.
int g_realStderr = -1;
std::string g_currentInput;

// Each step can be undone in 32 bits, since both multipliers are odd, so different values never
// mix to the same result. Zero stays zero.
std::uint32_t Mix(std::uint32_t value) {
  value ^= value >> 16;
  value *= 0x7feb352dU;
  value ^= value >> 15;
  value *= 0x846ca68bU;
  value ^= value >> 16;
  return value;
}

// Reads the bytes as digits 1 to 256 in base 257. The added 1 makes a NUL byte count, so one NUL
// gives 1 and empty text 0; bytes B0 A1 give 177 * 257 + 162 = 45651.
std::uint32_t CodeKey(std::string_view text) {
  std::uint32_t key = 0;
  for (char byte : text) key = key * 257 + static_cast<unsigned char>(byte) + 1;
  return key;
}

void SetSanitizerReportFd(int fd) {
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
}

// A name for a saved input that two different inputs are unlikely to share.
std::string InputName(std::string_view bytes) {
  // The name follows from the bytes alone, so saving the same input again overwrites its own file.
  std::uint64_t hash = 1469598103934665603ull;
  for (char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "lost-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

void Fail(const std::string& what) {
  // During a capture descriptor 2 is the memory file, so the real one must be put back before
  // printing. Flushing first leaves buffered messages in the capture.
  if (g_realStderr >= 0) {
    std::fflush(stderr);
    dup2(g_realStderr, STDERR_FILENO);
  }
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  kept_ = memfd_create("gw-fuzz-stderr", 0);
  real_ = dup(STDERR_FILENO);
  // Checked before descriptor 2 is redirected, so a failure here still prints to the untouched
  // standard error.
  Require(kept_ >= 0 && real_ >= 0, "cannot keep the command's messages");
  dup2(kept_, STDERR_FILENO);
  g_realStderr = real_;
  SetSanitizerReportFd(real_);
}

// Flushes while descriptor 2 is still the memory file, and moves sanitizer reports off real_
// before closing it. g_realStderr becomes -1, not an earlier capture's value, so captures must not
// nest.
StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  dup2(real_, STDERR_FILENO);
  SetSanitizerReportFd(STDERR_FILENO);
  g_realStderr = -1;
  close(real_);
  close(kept_);
}

std::string StderrCapture::Text() const {
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread leaves the file position alone; descriptor 2 shares it, so later messages still
    // append.
    const ssize_t got = pread(kept_, buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return text;
}

void SetCurrentInput(const std::uint8_t* data, std::size_t size) {
  g_currentInput.assign(reinterpret_cast<const char*>(data), size);
}

bool Losses::Check(const std::string& fault) {
  if (fault.empty()) return true;
  ++count_;
  std::fprintf(stderr, "\n*** fuzz: files lost: %s\n", fault.c_str());
  if (const char* folder = std::getenv("GW_FUZZ_LOST_DIR")) {
    const std::filesystem::path saved = std::filesystem::path(folder) / InputName(g_currentInput);
    std::ofstream(saved, std::ios::binary) << g_currentInput;
    std::fprintf(stderr, "*** fuzz: the input is kept as %s\n", saved.c_str());
  }
  return false;
}

void EndRun(const char* target, long lost,
            std::initializer_list<std::pair<bool, const char*>> work) {
  std::string faults;
  if (lost > 0) faults += std::to_string(lost) + " input(s) left an output as it must not be; ";
  const char* expectWork = std::getenv("GW_FUZZ_EXPECT_WORK");
  // Unset, empty or starting with 0 all mean off.
  if (expectWork && *expectWork && *expectWork != '0') {
    for (const auto& [done, what] : work) {
      if (!done) faults += std::string("the run never ") + what + "; ";
    }
  }
  if (faults.empty()) return;
  std::fprintf(stderr, "\n*** fuzz check failed: %s: %s\n", target, faults.c_str());
  std::fflush(stderr);
  // Skips exit handlers and static destructors, so the flush above is needed and callers must
  // flush their own figures first.
  std::_Exit(1);
}

int PatternSurface::WidthOf(std::string_view gbkText) const {
  const std::uint32_t key = Mix(CodeKey(gbkText) ^ widthSeed_);
  // One code in seventeen is wider than the target's byte field when the input asks for it.
  if (someTooWide_ && key % 17 == 0) return 256 + static_cast<int>(key % 64);
  return static_cast<int>(key % 41);  // 0..40: empty glyphs and several bytes per row
}

bool PatternSurface::InkAt(std::string_view gbkText, int x, int y) const {
  if (x < 0 || y < 0 || x >= WidthOf(gbkText) || y >= height_) return false;
  // The low bit decides, and widthSeed_ plays no part: another seed moves a glyph's right edge but
  // keeps the pixels inside it.
  return Mix(CodeKey(gbkText) * 31 + static_cast<std::uint32_t>(x * 977 + y)) & 1;
}

// The first position must be 1. range starts at -1, so a position reported before SetProgressRange
// fails too.
void RecordingHost::SetProgressPosition(int position) {
  Require(position == lastPosition + 1, "progress did not advance by one");
  Require(position <= range, "progress ran past its range");
  lastPosition = position;
}

bool BufferTarget::Write(std::string_view data) {
  Require(opened && !committed && !abandoned, "write to a target that is not open");
  // With a limit of 10 and 8 bytes held, a write of 5 keeps 2 and fails, like a disk filling up
  // midway. A write ending exactly at the limit succeeds.
  if (failAfterBytes >= 0 && static_cast<long>(bytes.size() + data.size()) > failAfterBytes) {
    bytes.append(data.substr(0, static_cast<std::size_t>(failAfterBytes) - bytes.size()));
    return false;
  }
  bytes.append(data);
  return true;
}

// A second value of 0 means a one-byte code, so a trail byte of 0 cannot be expressed.
std::string CodeBytes(int first, int second) {
  std::string text(1, static_cast<char>(first));
  if (second != 0) text += static_cast<char>(second);
  return text;
}

// Keeps only the addresses of surface and host, so both must outlive the scope. The cell height is
// reset here so that each run starts from the same one.
RunScope::RunScope(GlyphSurface& surface, ExportHost& host, const std::string& fontName) {
  g_surface = &surface;
  g_host = &host;
  g_fontName = fontName;
  g_outputPath = fontName + ".c";
  g_cellHeight = kInitialCellHeight;
}

RunScope::~RunScope() {
  // Runs first, while the surface, host and names are still installed.
  EndOutput();
  g_surface = nullptr;
  g_host = nullptr;
  g_fontName.clear();
  g_outputPath.clear();
  ClearAll();
}

long CompileEvery(long targetDefault) {
  const char* text = std::getenv("GW_FUZZ_COMPILE_EVERY");
  const long value = text ? std::atol(text) : targetDefault;
  // atol gives 0 for text without a number, so that, zero and negative values fall back to the
  // default.
  return value > 0 ? value : targetDefault;
}

}  // namespace gw::fuzz

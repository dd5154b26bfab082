// A glyphwright command that runs out of memory while it exports refuses the export: exit status
// 1, the engine's message, the previous file kept and no temporary file left. The memory cap under
// which the export itself runs short is found from the smallest cap under which the export
// completes: every cap a little below it is tried.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "command_runner.h"
#include "test_files.h"
#include "tiny_truetype.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

const std::string kPrevious = "/* the previous export */\n";
const char* const kOutOfMemory = "failed: 内存不足, 无法导出!";
constexpr rlim_t kKiB = 1024;
// The export's own allocations (its output buffer, the cell, the glyph's drawing) come to a few
// hundred KiB once it has started; caps this far below the smallest that suffices cover them.
constexpr rlim_t kSweptBelow = 1024 * kKiB;
constexpr rlim_t kStep = 8 * kKiB;
// Too little for the program's own libraries to load.
constexpr rlim_t kNothingRuns = 1024 * kKiB;
constexpr unsigned kCommandSeconds = 60;

// A sanitizer build reserves terabytes of address space for its shadow memory and ends the
// process on a failed allocation instead of throwing, so the cap can't single out the export.
constexpr bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
  return __has_feature(address_sanitizer) || __has_feature(memory_sanitizer);
#else
  return false;
#endif
}

using Outcome = test::ChildOutcome;
// The child's own exit status when it can't cap its memory.
constexpr int kUncapped = 122;

// Runs glyphwright under an address-space cap; its messages come through a pipe.
Outcome RunCapped(const std::vector<std::string>& arguments, rlim_t cap) {
  return test::RunGlyphwrightInChild(
      arguments,
      [cap] {
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(kUncapped);
      },
      kCommandSeconds);
}

// One glyph, a box of 64 units each way at 16 units to the em: at 255 px about 1020 pixels each
// way, the largest glyph the surface draws whole, and drawn only once the export has started.
test::Bytes BigGlyphFont() {
  test::OutlineFontInfo info;
  info.family = "Big";
  info.unitsPerEm = 16;
  info.hheaAscender = info.typoAscender = info.winAscent = 13;
  info.hheaDescender = info.typoDescender = -3;
  info.winDescent = 3;
  info.bearingsFromOutlines = true;
  return test::TrueTypeFont(
      {{0, 8, {test::Box(1, 0, 7, 10)}}, {U'A', 16, {test::Box(-24, -24, 40, 40)}}}, info);
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class OutOfMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gw-out-of-memory-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    out_ = work_ / "out";
    fs::create_directory(out_);
    test::WriteFile(work_ / "big.ttf", BigGlyphFont());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // The export under the cap, into a folder holding only the previous file.
  Outcome ExportUnder(rlim_t cap) {
    for (const std::string& name : Entries(out_)) fs::remove_all(out_ / name);
    test::WriteFile(written(), kPrevious);
    return RunCapped({"--font", (work_ / "big.ttf").string(), "--size", "255", "--text", "A",
                      "--name", "Memory", "--output-dir", out_.string(), "--quiet"},
                     cap);
  }
  fs::path written() const { return out_ / "Memory_255.c"; }

  fs::path work_;
  fs::path out_;
};

TEST_F(OutOfMemoryTest, AnExportThatRunsOutOfMemoryIsRefusedAndKeepsThePreviousFile) {
  if (SanitizerBuild()) GTEST_SKIP() << "a sanitizer build can't run under an address-space cap";
  // The smallest cap (to a step) under which the export completes.
  rlim_t fails = kNothingRuns, exports = rlim_t{1} << 30;
  ASSERT_NE(ExportUnder(fails).status, 0) << "the command exported in " << fails << " bytes";
  const Outcome roomy = ExportUnder(exports);
  ASSERT_TRUE(roomy.exited && roomy.status == 0) << roomy.err;
  while (exports - fails > kStep) {
    const rlim_t middle = (fails + exports) / 2 / kStep * kStep;
    const Outcome run = ExportUnder(middle);
    if (run.exited && run.status == 0) {
      exports = middle;
    } else {
      fails = middle;
    }
  }
  int refused = 0;
  for (rlim_t cap = exports - kSweptBelow; cap < exports; cap += kStep) {
    const Outcome run = ExportUnder(cap);
    if (run.err.find(kOutOfMemory) == std::string::npos) continue;
    ++refused;
    EXPECT_TRUE(run.exited && run.status == 1)
        << "cap " << cap << ": " << (run.exited ? "status " : "signal ") << run.status;
    EXPECT_EQ(Entries(out_), std::vector<std::string>{written().filename()}) << "cap " << cap;
    EXPECT_EQ(test::ReadFile(written()), kPrevious) << "cap " << cap;
  }
  EXPECT_GT(refused, 0) << "no cap from " << exports - kSweptBelow << " to " << exports
                        << " bytes made the export itself run out of memory";
}

}  // namespace
}  // namespace gw

// Fine coverage maps through PixelFit: whatever the map, its size and the cell, the result is the
// cell's size, holds only 0 and 1, is the same on a second run, and a map without ink draws none.
//
// Input: scale, em in pixels, the map's left and top (in cell pixels, signed), its width and
// height (in cell pixels), the cell's width and rows; then the coverage bytes, repeated to fill
// the map (none: a blank map).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "pixel_fit.h"

namespace gw::fuzz {
namespace {

constexpr std::size_t kHeader = 8;

struct Tally {
  long inked = 0;
  long blank = 0;
  ~Tally() {
    std::fprintf(stderr, "coverage maps: %ld drew ink, %ld drew none\n", inked, blank);
    EndRun("pixel_fit_fuzzer", 0, {{inked > 0, "drew ink"}, {blank > 0, "drew a blank cell"}});
  }
};
Tally g_tally;

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gw;
  using namespace gw::fuzz;
  if (size < kHeader) return 0;
  SetCurrentInput(data, size);
  FineCoverage fine;
  fine.scale = 1 + data[0] % 8;
  fine.pixelsPerEm = 1 + data[1] % 64;
  fine.left = static_cast<std::int8_t>(data[2]) % 12;
  fine.top = static_cast<std::int8_t>(data[3]) % 12;
  fine.width = data[4] % 40 * fine.scale;
  fine.height = data[5] % 40 * fine.scale;
  const int cellWidth = data[6] % 40;
  const int cellRows = data[7] % 40;
  fine.coverage.resize(static_cast<std::size_t>(fine.width) * fine.height);
  bool anyInk = false;
  for (std::size_t i = 0; i < fine.coverage.size(); ++i) {
    fine.coverage[i] = size > kHeader ? data[kHeader + i % (size - kHeader)] : 0;
    anyInk = anyInk || fine.coverage[i] >= 128;
  }

  const std::vector<std::uint8_t> ink = PixelFit(fine, cellWidth, cellRows);
  Require(ink.size() == static_cast<std::size_t>(cellWidth) * cellRows,
          "the cell has " + std::to_string(ink.size()) + " pixels, not " +
              std::to_string(cellWidth * cellRows));
  bool drew = false;
  for (std::uint8_t pixel : ink) {
    Require(pixel <= 1, "a pixel holds " + std::to_string(pixel));
    drew = drew || pixel;
  }
  Require(anyInk || !drew, "a map without ink drew ink");
  Require(PixelFit(fine, cellWidth, cellRows) == ink, "a second run drew another cell");
  ++(drew ? g_tally.inked : g_tally.blank);
  return 0;
}

// What a generated file costs in a target's flash, counted before anything is written.
#pragma once

#include <cstdint>

namespace gw {

// Sizes of the target's font types on its compiler. The defaults are a 32-bit target's: a
// character entry of three bytes and a pointer (8), a range of two 16-bit codes and two pointers
// (12), and a descriptor of an int, four bytes and a pointer (12), as the usual target header
// declares them; a header of a different shape changes the last.
struct TargetLayout {
  int charInfoBytes = 8;
  int rangeBytes = 12;
  int descriptorBytes = 12;
};

struct FlashCost {
  std::uint64_t bitmapBytes = 0;
  std::uint64_t charInfoBytes = 0;
  std::uint64_t rangeBytes = 0;
  std::uint64_t descriptorBytes = 0;
  int glyphs = 0;
  int ranges = 0;

  std::uint64_t total() const { return bitmapBytes + charInfoBytes + rangeBytes + descriptorBytes; }
};

// Measures every code the export will render on the surface (drawing nothing) and counts the
// bytes of its bitmap array, its table entry, the ranges and the descriptor.
FlashCost EstimateFlashCost(const TargetLayout& layout = {});

}  // namespace gw

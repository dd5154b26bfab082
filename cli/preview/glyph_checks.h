// The strict check of one character-table entry against the bitmap array it points to: the file
// must say what the driver will draw, with nothing dropped, cut short or filled in by the compiler.
#pragma once

#include <cstdint>
#include <string>

#include "generated_records.h"

namespace gw::cli {

struct EntryInFile {
  unsigned code = 0;
  const std::string* table = nullptr;  // the character table's name
  std::size_t index = 0;               // the entry's place in it
  const TableEntry* entry = nullptr;
};

struct CheckedBits {
  const std::uint8_t* bits = nullptr;  // where the driver starts reading; null: it reads nothing
  bool markedMissing = false;
};

// Checks that the entry's rows fit its width (BytesPerLine * 8 >= XSize) and that its array
// exists and holds every byte the driver reads of `ySize` rows, written, with no ink at or beyond
// XSize. An array written as rows of X and _ must have exactly `ySize` rows, each a line of
// BytesPerLine groups. False with "line N: ..." naming the line at fault and quoting it.
bool CheckEntryBits(const EntryInFile& entry, unsigned ySize, const FileRecords& records,
                    const FileLines& lines, CheckedBits* checked, std::string* error);

}  // namespace gw::cli

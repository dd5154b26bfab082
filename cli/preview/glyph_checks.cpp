// Each check names the line a person would fix: the entry for its widths and pointer, the array for
// its size and rows, the row that holds stray ink.
#include "glyph_checks.h"

#include <cstdio>

namespace gw::cli {

namespace {

// Pads to at least four lower-case hex digits, so code 0x41 reads 0x0041 and a two-byte code such
// as 0xb0a1 keeps its four.
std::string Hex(unsigned code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", code);
  return text;
}

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

class EntryCheck {
 public:
  // The checker keeps references to the table entry and the file's lines, so both must outlive it;
  // CheckEntryBits uses it as a local for one call. what_ is built once because nearly every
  // message names the entry the same way.
  EntryCheck(const EntryInFile& at, unsigned ySize, const FileLines& lines)
      : entry_(*at.entry), ySize_(ySize), lines_(lines) {
    what_ =
        "entry " + std::to_string(at.index) + " of " + *at.table + " (code " + Hex(at.code) + ")";
  }

  // Bytes the driver reads: every row's first (XSize + 7) / 8 bytes, rows BytesPerLine apart.
  unsigned long long Needed() const {
    // The last row counts only the bytes that hold its pixels, not its full stride. With XSize 12,
    // YSize 16 and BytesPerLine 2 this gives 15 * 2 + 2 = 32; with XSize 8 it gives 15 * 2 + 1 =
    // 31. The test for zero keeps both subtractions from wrapping, and 1ull makes the product 64
    // bits wide.
    return entry_.xSize && ySize_
               ? (ySize_ - 1ull) * entry_.bytesPerLine + (entry_.xSize - 1) / 8 + 1
               : 0;
  }

  bool RowsHoldTheWidth(std::string* error) const {
    // The product is taken in 64 bits so that a huge BytesPerLine can't wrap to a small number.
    // The 32-bit product in the message is reached only when it is below XSize, where it can't
    // wrap.
    if (entry_.bytesPerLine * 8ull >= entry_.xSize) return true;
    *error = AtLine(entry_.line) + what_ + " is " + lines_.Quoted(entry_.line) + ": BytesPerLine " +
             std::to_string(entry_.bytesPerLine) + " stores " +
             std::to_string(entry_.bytesPerLine * 8) + " pixels a row, fewer than its XSize " +
             std::to_string(entry_.xSize) + "; it must be at least " +
             std::to_string((entry_.xSize + 7) / 8);
    return false;
  }

  // The pointer returned leads into the records' own map, so it lasts only as long as they keep
  // that array.
  const BitmapArray* FindArray(const FileRecords& records, std::string* error) const {
    const auto array = records.arrays.find(entry_.array);
    if (array != records.arrays.end()) return &array->second;
    *error =
        AtLine(entry_.line) + what_ + " is " + lines_.Quoted(entry_.line) + ": it " +
        (entry_.array.empty() ? "has no bitmap" : "points to " + entry_.array + ", not a bitmap") +
        "; it must point to the array of the glyph's rows";
    return nullptr;
  }

  bool ArrayHoldsTheBytes(const BitmapArray& array, std::string* error) const {
    const std::size_t size = array.bytes.size();
    const unsigned long long needed = Needed();
    // The offset is compared first, because size - offset would wrap for an offset past the end:
    // with size 32 and offset 40 the second test alone would see a huge remainder and pass.
    if (entry_.offset <= size && needed <= size - entry_.offset) return true;
    *error = AtLine(array.line) + what_ + " reads " + std::to_string(needed) + " bytes of " +
             entry_.array +
             (entry_.offset ? " from byte " + std::to_string(entry_.offset) : std::string()) +
             ", which holds " + std::to_string(size) + ": " + lines_.Quoted(array.line) + "; " +
             std::to_string(ySize_) + " rows (YSize) of " + std::to_string(entry_.bytesPerLine) +
             " bytes (BytesPerLine) are needed";
    return false;
  }

  // Our own form: a line to a row, BytesPerLine groups a line, YSize rows.
  bool RowsAreWhole(const BitmapArray& array, std::string* error) const {
    // Built before the loop because two of the three faults below end with the same explanation.
    const std::string expected = "; each row is a line of " +
                                 Plural(entry_.bytesPerLine, "group", "groups") +
                                 " of eight X or _ (BytesPerLine of " + what_ + ")";
    // Row y must start at value y * BytesPerLine and fill a line of its own: with BytesPerLine 2,
    // row 3 is the line whose first value is 6 and whose count is 2. This counts from the start of
    // the array, so the caller runs it only for an entry with offset 0.
    for (unsigned y = 0; y < ySize_; ++y) {
      const std::size_t first = static_cast<std::size_t>(y) * entry_.bytesPerLine;
      // Tested before LineOf, which is asked only about values that were written. The earlier rows
      // have all passed by now, so y is also the number of whole rows the array has, as the
      // message says.
      if (first >= array.values) {
        *error = AtLine(array.line) + "a short glyph: " + entry_.array + " " +
                 lines_.Quoted(array.line) + " has " + Plural(y, "row", "rows") +
                 ", fewer than the glyph's height of " + std::to_string(ySize_) + " (YSize)" +
                 expected;
        return false;
      }
      const LineOfValues& row = array.LineOf(first);
      // Both tests are needed: a line may have the right count yet start elsewhere, or start at
      // the right value and hold too many or too few groups.
      if (row.first != first || row.count != entry_.bytesPerLine) {
        *error = AtLine(row.line) + "a row of the wrong length: " + lines_.Quoted(row.line) +
                 " holds " + Plural(row.count, "group", "groups") + " of " + entry_.array +
                 expected;
        return false;
      }
    }
    // The loop looks no further than YSize rows, so surplus lines show only here; lines[ySize_] is
    // the first of them, counting from zero.
    if (array.lines.size() > ySize_) {
      const int extra = array.lines[ySize_].line;
      *error = AtLine(extra) + entry_.array + " has " + Plural(array.lines.size(), "row", "rows") +
               ", more than the glyph's height of " + std::to_string(ySize_) +
               " (YSize): " + lines_.Quoted(extra) + " is one too many";
      return false;
    }
    return true;
  }

  // C fills what the initializers leave out with zeros: rows deleted by mistake read as blank.
  bool BytesAreWritten(const BitmapArray& array, std::string* error) const {
    // An array declared with 32 bytes but given 30 values passes ArrayHoldsTheBytes, since its
    // bytes are filled up to 32, and fails here when all 32 are read. That earlier check must have
    // passed: it bounds the offset and the length, so their sum can't overflow.
    if (entry_.offset + Needed() <= array.values) return true;
    *error = AtLine(array.line) + "a short glyph: " + entry_.array + " " +
             lines_.Quoted(array.line) + " has " + std::to_string(array.values) +
             " values, fewer than its size " + std::to_string(array.bytes.size()) + ", and " +
             what_ + " reads " + std::to_string(Needed()) +
             (entry_.offset ? " from byte " + std::to_string(entry_.offset) : std::string()) +
             "; every byte the driver reads must be written";
    return false;
  }

  // Every stored pixel of a row from column XSize on, where the array has it, must be blank: the
  // driver never draws it.
  bool NoInkBeyondTheWidth(const BitmapArray& array, std::string* error) const {
    for (unsigned y = 0; y < ySize_; ++y) {
      // Starts at the byte that holds column XSize. With XSize 12 and BytesPerLine 2 that is byte
      // 1, whose bits 0 to 3 are columns 8 to 11 and are skipped below, while bits 4 to 7 must be
      // blank. With XSize 16 the loop has nothing to do.
      for (unsigned byte = entry_.xSize / 8; byte < entry_.bytesPerLine; ++byte) {
        const std::size_t index =
            entry_.offset + static_cast<std::size_t>(y) * entry_.bytesPerLine + byte;
        // The last row's padding may be missing altogether, since the driver doesn't read it and
        // Needed doesn't count it.
        if (index >= array.values) break;
        for (unsigned bit = 0; bit < 8; ++bit) {
          const unsigned x = byte * 8 + bit;
          // The highest bit of a byte is its leftmost pixel, so bit 0 here tests 0x80 and bit 7
          // tests 0x01.
          if (x < entry_.xSize || !(array.bytes[index] & (0x80u >> bit))) continue;
          return InkFault(array, index, y, x, error);
        }
      }
    }
    return true;
  }

 private:
  // Returns false in every case, so that the caller can report and leave in one statement. Rows
  // and columns are counted from 1 in the message, and the line quoted is the one that holds the
  // byte, not the array's first.
  bool InkFault(const BitmapArray& array, std::size_t index, unsigned y, unsigned x,
                std::string* error) const {
    const int line = array.LineOf(index).line;
    *error = AtLine(line) + "ink beyond the glyph's width: " + lines_.Quoted(line) +
             " inks column " + std::to_string(x + 1) + " of row " + std::to_string(y + 1) + " of " +
             entry_.array + ", whose XSize is " + std::to_string(entry_.xSize) + " (" + what_ +
             ", line " + std::to_string(entry_.line) + "); only its first " +
             std::to_string(entry_.xSize) + " columns may hold ink";
    return false;
  }

  const TableEntry& entry_;
  unsigned ySize_;
  const FileLines& lines_;
  std::string what_;
};

}  // namespace

// The checks run from the entry to the array's contents, each relying on those before it: the
// array must exist before its size is compared, and its size must fit before single bytes are
// looked at. The first fault found is the only one reported.
bool CheckEntryBits(const EntryInFile& at, unsigned ySize, const FileRecords& records,
                    const FileLines& lines, CheckedBits* checked, std::string* error) {
  *checked = CheckedBits{};
  const auto marked = records.arrays.find(at.entry->array);
  // Set before any check, so an entry that draws nothing, or one that fails, still carries the
  // mark. An entry that starts further into the array doesn't take it.
  checked->markedMissing =
      marked != records.arrays.end() && marked->second.markedMissing && at.entry->offset == 0;
  const EntryCheck check(at, ySize, lines);
  // A glyph without width or rows succeeds with bits left null, and its array isn't looked at, so
  // such an entry may have no bitmap at all.
  if (check.Needed() == 0) return true;
  if (!check.RowsHoldTheWidth(error)) return false;
  const BitmapArray* array = check.FindArray(records, error);
  if (!array || !check.ArrayHoldsTheBytes(*array, error)) return false;
  if (array->rows && at.entry->offset == 0 && !check.RowsAreWhole(*array, error)) return false;
  if (!check.BytesAreWritten(*array, error) || !check.NoInkBeyondTheWidth(*array, error))
    return false;
  // Points into the records' own bytes, so it is valid only while the records live and the array
  // isn't changed.
  checked->bits = array->bytes.data() + at.entry->offset;
  return true;
}

}  // namespace gw::cli

// The records of a generated file as its definitions give them, before the driver's view is
// built from them: bitmap arrays with the lines their values stand on, character tables, range
// records and descriptors.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c_initializers.h"

namespace gw::cli {

// The values of an array that stand on one line of the file.
struct LineOfValues {
  int line = 0;
  std::size_t first = 0;  // the index of its first value
  std::size_t count = 0;
};

struct BitmapArray {
  int line = 0;                     // where its definition starts
  std::vector<std::uint8_t> bytes;  // its whole length, what C leaves unwritten as zeros
  std::size_t values = 0;           // the values written
  bool rows = false;                // written as groups of eight X or _, a line to a row
  std::vector<LineOfValues> lines;
  bool markedMissing = false;  // a missing-glyph shape, as the line above it says

  // The line of the file that value `index` stands on.
  const LineOfValues& LineOf(std::size_t index) const;
};

struct TableEntry {
  int line = 0;
  unsigned xSize = 0, xDist = 0, bytesPerLine = 0;
  std::string array;  // empty for a null pointer
  unsigned long long offset = 0;
};

struct RangeRecord {
  int line = 0;
  unsigned first = 0, last = 0;
  std::string table;
  unsigned long long entry = 0;
  std::string next;
};

struct Descriptor {
  int line = 0;
  unsigned ySize = 0, yDist = 0, xMag = 0, yMag = 0;
  std::string firstRange;
};

// The font type a descriptor must name unless the reader was told another.
inline constexpr const char* kDoubleByteFontTypeName = "GUI_FONTTYPE_PROP_SJIS";

struct FileRecords {
  std::string fontType = kDoubleByteFontTypeName;  // the type the descriptors must name
  std::map<std::string, BitmapArray> arrays;
  std::map<std::string, std::vector<TableEntry>> tables;
  std::map<std::string, RangeRecord> ranges;
  std::map<std::string, Descriptor> descriptors;
  std::set<std::string> defined;
};

// The lines of the file, fetched again for messages that quote them as they stand.
class FileLines {
 public:
  explicit FileLines(std::string utf8Path) : path_(std::move(utf8Path)) {}
  // A file's text held in memory.
  static FileLines OfText(const std::string* text) {
    FileLines lines("");
    lines.text_ = text;
    return lines;
  }
  // 'text of the line', cut after 100 bytes; '' when the file no longer has it.
  std::string Quoted(int line) const;
  // The number of the file's last line.
  int Count() const;

 private:
  std::string path_;
  const std::string* text_ = nullptr;
};

// A line of a file quoted for a message: 'as it stands', in UTF-8 (a line that isn't is read as
// GBK, the encoding of a generated file's comments), what can't be shown as '?', cut after 100
// bytes, without its line end.
std::string QuotedLine(std::string line);

// "line N: " for messages.
std::string AtLine(int line);

// Adds the definition to the records when it is one the driver reads (a bitmap array, a character
// table, a range record or a descriptor); false with "line N: ..." when it is not well formed.
bool AddDefinition(CDefinition&& definition, const FileLines& lines, FileRecords& records,
                   std::string* error);

}  // namespace gw::cli

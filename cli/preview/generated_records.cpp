// Reads each definition the driver follows into its record, checking the values' forms and bounds.
#include "generated_records.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "charset.h"
#include "file_read.h"
#include "missing_glyph_mark.h"
#include "utf8.h"

namespace gw::cli {

namespace {

// Far beyond a 255 x 255 glyph (8160 bytes) or a full character table (about 22000 entries).
constexpr unsigned long long kMaxArrayLength = 1 << 20;
// Counted in bytes of UTF-8, not in characters; the "..." after a shortened line comes on top.
constexpr std::size_t kMaxQuotedLength = 100;

// Compares whole words, so GUI_FONT_PROP does not pass for GUI_FONT.
bool Has(const std::vector<std::string>& words, const char* word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A field must hold its value, as the compiler demands of a constant it narrows.
bool ReadField(const CInitializer& item, unsigned long long max, const std::string& what,
               unsigned* out, std::string* error) {
  CValue value;
  if (!EvaluateC(item, &value, error)) return false;
  // With a maximum of 0xFF, 256 is refused rather than stored as 0. A name is refused too, because
  // no constant is looked up here.
  if (value.kind != CValue::kNumber || value.number > max) {
    *error = AtLine(item.line) + what + " must be a number from 0 to " + std::to_string(max);
    return false;
  }
  *out = static_cast<unsigned>(value.number);
  return true;
}

// &name, &name[index], an array's name, or 0 (an empty name).
bool ReadPointer(const CInitializer& item, const std::string& what, std::string* name,
                 unsigned long long* index, std::string* error) {
  CValue value;
  if (!EvaluateC(item, &value, error)) return false;
  // The number 0 is the null pointer and leaves value.name empty, which callers take as "no link".
  // A cast in front, as in (void*)0, has already been passed over by EvaluateC.
  if (value.kind == CValue::kNumber && value.number != 0) {
    *error = AtLine(item.line) + what + " must be an address or 0";
    return false;
  }
  *name = value.name;
  *index = value.kind == CValue::kAddress ? value.index : 0;
  return true;
}

// A count of 0 stands for any number of values, an empty list included; arrays use it so.
bool HasItems(const CDefinition& definition, std::size_t count, std::string* error) {
  if (definition.value.braced && (count == 0 || definition.value.items.size() == count))
    return true;
  *error = AtLine(definition.line) + definition.name + " must be a braced list of " +
           (count ? std::to_string(count) + " values" : "values");
  return false;
}

// The array's length: its declared size, else its initializers, within the reader's bound.
bool ArrayLength(const CDefinition& definition, unsigned long long* length, std::string* error) {
  const std::size_t values = definition.value.items.size();
  *length = definition.arraySize.value_or(values);
  // A declared size may exceed the values given: a[16] with 12 values has length 16. The opposite
  // is an error, as it is in C.
  if (values > *length) {
    *error = AtLine(definition.line) + definition.name + " has " + std::to_string(values) +
             " values, more than its size " + std::to_string(*length);
    return false;
  }
  // Checked before the callers allocate. A declared size takes only a few characters in the file,
  // so a[4000000000] would otherwise ask for that much memory.
  if (*length > kMaxArrayLength) {
    *error = AtLine(definition.line) + definition.name + " is longer than " +
             std::to_string(kMaxArrayLength) + ", far beyond any font's";
    return false;
  }
  return true;
}

// The leftmost character is bit 7, the same order in which DriverGlyph::Ink reads pixels: X______X
// gives 0x81, and XX______ gives 0xC0.
bool BitmapByte(const std::string& name, std::uint8_t* byte) {
  if (name.size() != 8) return false;
  *byte = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    if (name[i] != 'X' && name[i] != '_') return false;
    if (name[i] == 'X') *byte |= static_cast<std::uint8_t>(0x80 >> i);
  }
  return true;
}

// One value of a bitmap array: eight X or _ (a row's group), or a byte.
bool ReadBitmapValue(const CInitializer& item, std::uint8_t* byte, bool* group) {
  CValue value;
  // The message of EvaluateC is dropped because AddBitmap writes its own, which quotes the whole
  // line.
  std::string ignored;
  if (!EvaluateC(item, &value, &ignored)) return false;
  *group = value.kind == CValue::kName;
  if (*group) return BitmapByte(value.name, byte);
  if (value.kind != CValue::kNumber || value.number > 0xFF) return false;
  *byte = static_cast<std::uint8_t>(value.number);
  return true;
}

bool AddBitmap(const CDefinition& definition, const FileLines& lines, FileRecords& records,
               std::string* error) {
  unsigned long long length = 0;
  if (!HasItems(definition, 0, error) || !ArrayLength(definition, &length, error)) return false;
  BitmapArray array;
  array.line = definition.line;
  // Elements without an initializer stay 0, as C defines for a partly initialized array. The
  // number of values really written is kept separately from this length.
  array.bytes.assign(length, 0);
  array.values = definition.value.items.size();
  // Stays true only while each value is a group of X and _; one plain byte makes it false for
  // good. An empty array never counts as rows.
  array.rows = array.values > 0;
  // The whole line directly above must equal the mark. A blank line in between, or extra text on
  // that line, leaves the array unmarked.
  array.markedMissing = definition.lineAbove == kMissingGlyphMark;
  for (std::size_t i = 0; i < definition.value.items.size(); ++i) {
    const CInitializer& item = definition.value.items[i];
    bool group = false;
    if (!ReadBitmapValue(item, &array.bytes[i], &group)) {
      *error = AtLine(item.line) + definition.name + " holds " + lines.Quoted(item.line) +
               ", where each value must be eight X or _ (a byte of a row) or a byte";
      return false;
    }
    array.rows = array.rows && group;
    if (array.lines.empty() || array.lines.back().line != item.line)
      array.lines.push_back(LineOfValues{item.line, i, 0});
    ++array.lines.back().count;
  }
  records.arrays[definition.name] = std::move(array);
  return true;
}

bool AddTable(const CDefinition& definition, FileRecords& records, std::string* error) {
  unsigned long long length = 0;
  if (!HasItems(definition, 0, error) || !ArrayLength(definition, &length, error)) return false;
  // Sized by the declared length, so entries the file leaves out still exist, in their default
  // state and without an array name from the file.
  std::vector<TableEntry> entries(length);
  for (std::size_t i = 0; i < definition.value.items.size(); ++i) {
    const CInitializer& item = definition.value.items[i];
    const std::string what = "entry " + std::to_string(i) + " of " + definition.name;
    if (!item.braced || item.items.size() != 4) {
      *error = AtLine(item.line) + what + " must be { XSize, XDist, BytesPerLine, bitmap }";
      return false;
    }
    TableEntry& entry = entries[i];
    entry.line = item.line;
    // The chain stops at the first field that fails, so the error names the leftmost bad one.
    if (!ReadField(item.items[0], 0xFF, what + "'s XSize", &entry.xSize, error) ||
        !ReadField(item.items[1], 0xFF, what + "'s XDist", &entry.xDist, error) ||
        !ReadField(item.items[2], 0xFF, what + "'s BytesPerLine", &entry.bytesPerLine, error) ||
        !ReadPointer(item.items[3], what + "'s bitmap", &entry.array, &entry.offset, error)) {
      return false;
    }
  }
  records.tables[definition.name] = std::move(entries);
  return true;
}

bool AddRange(const CDefinition& definition, FileRecords& records, std::string* error) {
  // The message below replaces the one HasItems has just written, because it shows the expected
  // form of the record.
  if (definition.isArray || !HasItems(definition, 4, error)) {
    *error = AtLine(definition.line) + definition.name + " must be { First, Last, entry, next }";
    return false;
  }
  const auto& items = definition.value.items;
  RangeRecord range;
  range.line = definition.line;
  unsigned long long nextIndex = 0;
  // Codes have at most two bytes, hence the limit of 0xFFFF. ClaimRange relies on it to loop over
  // the range without overflow.
  if (!ReadField(items[0], 0xFFFF, definition.name + "'s First", &range.first, error) ||
      !ReadField(items[1], 0xFFFF, definition.name + "'s Last", &range.last, error) ||
      !ReadPointer(items[2], definition.name + "'s entry", &range.table, &range.entry, error) ||
      !ReadPointer(items[3], definition.name + "'s link", &range.next, &nextIndex, error)) {
    return false;
  }
  // Range records are single objects, not arrays, so only &name or &name[0] can lead to one.
  if (nextIndex != 0) {
    *error = AtLine(items[3].line) + definition.name + "'s link must name a range record";
    return false;
  }
  records.ranges[definition.name] = range;
  return true;
}

bool AddDescriptor(const CDefinition& definition, FileRecords& records, std::string* error) {
  const std::string& name = definition.name;
  if (definition.isArray || !HasItems(definition, 6, error)) {
    *error =
        AtLine(definition.line) + name + " must be { type, YSize, YDist, XMag, YMag, first range }";
    return false;
  }
  const auto& items = definition.value.items;
  CValue type;
  if (!EvaluateC(items[0], &type, error)) return false;
  // The type is compared by its name as written, since its value is not known here. The expected
  // name comes from AcceptFontType by way of the records.
  if (type.kind != CValue::kName || type.name != records.fontType) {
    *error = AtLine(items[0].line) + name + " must be of type " + records.fontType;
    return false;
  }
  Descriptor font;
  font.line = definition.line;
  unsigned long long index = 0;
  // The fields are only checked to fit a byte here. A magnification of 0 passes and is refused in
  // ReadFile, and only for the descriptor that is used.
  if (!ReadField(items[1], 0xFF, name + "'s YSize", &font.ySize, error) ||
      !ReadField(items[2], 0xFF, name + "'s YDist", &font.yDist, error) ||
      !ReadField(items[3], 0xFF, name + "'s XMag", &font.xMag, error) ||
      !ReadField(items[4], 0xFF, name + "'s YMag", &font.yMag, error) ||
      !ReadPointer(items[5], name + "'s first range", &font.firstRange, &index, error)) {
    return false;
  }
  records.descriptors[name] = font;
  return true;
}

}  // namespace

// Finds the first run that starts after the index and steps back one. With runs starting at 0 and
// 2, index 1 stops at the second run and returns the first. The array must have at least one
// value; the first run then starts at 0, so there is always a run to step back to.
const LineOfValues& BitmapArray::LineOf(std::size_t index) const {
  const auto after =
      std::upper_bound(lines.begin(), lines.end(), index,
                       [](std::size_t at, const LineOfValues& line) { return at < line.first; });
  return *(after - 1);
}

namespace {

// As UTF-8 if it is, else read in the export's charset, with what can't be shown as '?'.
std::string ShownText(const std::string& line) {
  std::string text;
  bool utf8 = true;
  // The loop only tests whether the whole line is valid UTF-8. One bad sequence sends the entire
  // line to the charset conversion, since mixing two encodings within a line would garble it.
  for (std::size_t at = 0, length = 1; at < line.size() && utf8; at += length) {
    length = Utf8Length(std::string_view(line).substr(at));
    utf8 = length > 0;
  }
  // If the conversion fails as well, the raw bytes are used, and the loop below replaces those it
  // cannot show.
  if (utf8 || !CodeSpaceToUtf8(line, CurrentCodeSpace(), &text)) text = line;
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8Length(std::string_view(text).substr(at));
    const unsigned char first = static_cast<unsigned char>(text[at]);
    // Tested before the character is added, so the cut falls between characters and never inside a
    // multi-byte sequence.
    if (shown.size() + std::max<std::size_t>(length, 1) > kMaxQuotedLength) return shown + "...";
    if (length == 0 || (first < 0x20 && first != '\t') || first == 0x7F) {
      shown += '?';
      // Moves at least one byte on even where no valid character starts; a step of 0 would loop
      // for ever.
      at += std::max<std::size_t>(length, 1);
    } else {
      shown.append(text, at, length);
      at += length;
    }
  }
  return shown;
}

}  // namespace

std::string FileLines::Quoted(int line) const {
  std::ifstream file;
  std::istringstream held(text_ ? *text_ : std::string());
  if (!text_) file.open(PathFromUtf8(path_), std::ios::binary);
  // The two stream types have no common type for the conditional operator, so one branch is cast
  // to the shared base class. Both streams live until the function returns, which keeps the
  // reference valid.
  std::istream& in = text_ ? static_cast<std::istream&>(held) : file;
  std::string text;
  for (int number = 1; number <= line && std::getline(in, text); ++number) {
    if (number == line) {
      return QuotedLine(text);
    }
  }
  // Reached when the line lies past the end or the file cannot be opened again. The message then
  // shows empty quotes instead of failing.
  return "''";
}

int FileLines::Count() const {
  std::ifstream file;
  std::istringstream held(text_ ? *text_ : std::string());
  if (!text_) file.open(PathFromUtf8(path_), std::ios::binary);
  std::istream& in = text_ ? static_cast<std::istream&>(held) : file;
  int count = 0;
  for (std::string text; std::getline(in, text);) ++count;
  // At least 1, so that a message about an empty file still names a line that exists. A last line
  // without a line end counts too: "a\nb" has two lines, and so does "a\nb\n".
  return std::max(count, 1);
}

std::string QuotedLine(std::string line) {
  // getline removes only the '\n', so a file with Windows line ends would otherwise show a '?' at
  // the end of each quote.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return "'" + ShownText(line) + "'";
}

std::string AtLine(int line) { return "line " + std::to_string(line) + ": "; }

// Sorts a definition by the words of its type and passes it to the matching reader. Definitions
// with none of the four words are accepted and ignored, so other code in the file does no harm as
// long as it can be parsed.
bool AddDefinition(CDefinition&& definition, const FileLines& lines, FileRecords& records,
                   std::string* error) {
  const auto& words = definition.typeWords;
  const bool table = Has(words, "GUI_CHARINFO"), range = Has(words, "GUI_FONT_PROP"),
             font = Has(words, "GUI_FONT"), bitmap = Has(words, "char");
  if (!table && !range && !font && !bitmap) return true;  // nothing the driver reads
  // One set serves all four kinds, so a table and a bitmap cannot share a name either. The readers
  // can therefore store by name without overwriting an earlier record.
  if (!records.defined.insert(definition.name).second) {
    *error = AtLine(definition.line) + definition.name + " is defined twice";
    return false;
  }
  if (table) return AddTable(definition, records, error);
  if (range) return AddRange(definition, records, error);
  if (font) return AddDescriptor(definition, records, error);
  return AddBitmap(definition, lines, records, error);
}

}  // namespace gw::cli

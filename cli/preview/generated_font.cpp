// Turns the file's definitions into the driver's view and checks every link the driver follows.
#include "generated_font.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "c_initializers.h"
#include "file_read.h"

namespace gw::cli {

namespace {

// Far beyond a 255 x 255 glyph (8160 bytes) or a full character table (about 22000 entries).
constexpr unsigned long long kMaxArrayLength = 1 << 20;
constexpr const char* kFontType = "GUI_FONTTYPE_PROP_SJIS";

struct TableEntry {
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

struct FileRecords {
  std::map<std::string, std::vector<std::uint8_t>>* arrays = nullptr;
  std::map<std::string, std::vector<TableEntry>> tables;
  std::map<std::string, RangeRecord> ranges;
  std::map<std::string, Descriptor> descriptors;
  std::set<std::string> defined;
};

std::string AtLine(int line) { return "line " + std::to_string(line) + ": "; }

std::string Hex(unsigned code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", code);
  return text;
}

bool Has(const std::vector<std::string>& words, const char* word) {
  for (const std::string& w : words) {
    if (w == word) return true;
  }
  return false;
}

// A field must hold its value, as the compiler demands of a constant it narrows.
bool ReadField(const CInitializer& item, unsigned long long max, const std::string& what,
               unsigned* out, std::string* error) {
  CValue value;
  if (!EvaluateC(item, &value, error)) return false;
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
  if (value.kind == CValue::kNumber && value.number != 0) {
    *error = AtLine(item.line) + what + " must be an address or 0";
    return false;
  }
  *name = value.name;
  *index = value.kind == CValue::kAddress ? value.index : 0;
  return true;
}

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
  if (values > *length) {
    *error = AtLine(definition.line) + definition.name + " has " + std::to_string(values) +
             " values, more than its size " + std::to_string(*length);
    return false;
  }
  if (*length > kMaxArrayLength) {
    *error = AtLine(definition.line) + definition.name + " is longer than " +
             std::to_string(kMaxArrayLength) + ", far beyond any font's";
    return false;
  }
  return true;
}

bool BitmapByte(const std::string& name, std::uint8_t* byte) {
  if (name.size() != 8) return false;
  *byte = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    if (name[i] != 'X' && name[i] != '_') return false;
    if (name[i] == 'X') *byte |= static_cast<std::uint8_t>(0x80 >> i);
  }
  return true;
}

bool AddBitmap(const CDefinition& definition, FileRecords& records, std::string* error) {
  unsigned long long length = 0;
  if (!HasItems(definition, 0, error) || !ArrayLength(definition, &length, error)) return false;
  std::vector<std::uint8_t> bytes(length, 0);
  for (std::size_t i = 0; i < definition.value.items.size(); ++i) {
    const CInitializer& item = definition.value.items[i];
    CValue value;
    if (!EvaluateC(item, &value, error)) return false;
    bool read = false;
    if (value.kind == CValue::kName) {
      read = BitmapByte(value.name, &bytes[i]);
    } else if (value.kind == CValue::kNumber && value.number <= 0xFF) {
      bytes[i] = static_cast<std::uint8_t>(value.number);
      read = true;
    }
    if (!read) {
      const std::string shown =
          value.kind == CValue::kNumber ? std::to_string(value.number) : value.name;
      *error = AtLine(item.line) + definition.name + " holds '" + shown +
               "', neither eight X or _ nor a byte";
      return false;
    }
  }
  (*records.arrays)[definition.name] = std::move(bytes);
  return true;
}

bool AddTable(const CDefinition& definition, FileRecords& records, std::string* error) {
  unsigned long long length = 0;
  if (!HasItems(definition, 0, error) || !ArrayLength(definition, &length, error)) return false;
  std::vector<TableEntry> entries(length);
  for (std::size_t i = 0; i < definition.value.items.size(); ++i) {
    const CInitializer& item = definition.value.items[i];
    const std::string what = "entry " + std::to_string(i) + " of " + definition.name;
    if (!item.braced || item.items.size() != 4) {
      *error = AtLine(item.line) + what + " must be { XSize, XDist, BytesPerLine, bitmap }";
      return false;
    }
    TableEntry& entry = entries[i];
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
  if (definition.isArray || !HasItems(definition, 4, error)) {
    *error = AtLine(definition.line) + definition.name + " must be { First, Last, entry, next }";
    return false;
  }
  const auto& items = definition.value.items;
  RangeRecord range;
  range.line = definition.line;
  unsigned long long nextIndex = 0;
  if (!ReadField(items[0], 0xFFFF, definition.name + "'s First", &range.first, error) ||
      !ReadField(items[1], 0xFFFF, definition.name + "'s Last", &range.last, error) ||
      !ReadPointer(items[2], definition.name + "'s entry", &range.table, &range.entry, error) ||
      !ReadPointer(items[3], definition.name + "'s link", &range.next, &nextIndex, error)) {
    return false;
  }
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
  if (type.kind != CValue::kName || type.name != kFontType) {
    *error = AtLine(items[0].line) + name + " must be of type " + kFontType;
    return false;
  }
  Descriptor font;
  font.line = definition.line;
  unsigned long long index = 0;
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

bool AddDefinition(CDefinition&& definition, FileRecords& records, std::string* error) {
  const auto& words = definition.typeWords;
  const bool table = Has(words, "GUI_CHARINFO"), range = Has(words, "GUI_FONT_PROP"),
             font = Has(words, "GUI_FONT"), bitmap = Has(words, "char");
  if (!table && !range && !font && !bitmap) return true;  // nothing the driver reads
  if (!records.defined.insert(definition.name).second) {
    *error = AtLine(definition.line) + definition.name + " is defined twice";
    return false;
  }
  if (table) return AddTable(definition, records, error);
  if (range) return AddRange(definition, records, error);
  if (font) return AddDescriptor(definition, records, error);
  return AddBitmap(definition, records, error);
}

// The entries of one range that no earlier range holds, each checked against its bitmap array.
bool ClaimRange(const std::string& name, const RangeRecord& range, const FileRecords& records,
                unsigned ySize, std::unordered_map<unsigned, DriverGlyph>* glyphs,
                std::string* error) {
  if (range.first > range.last) {
    *error = AtLine(range.line) + name + " runs backwards from " + Hex(range.first) + " to " +
             Hex(range.last);
    return false;
  }
  const auto table = records.tables.find(range.table);
  if (table == records.tables.end()) {
    *error = AtLine(range.line) + name + "'s entry " +
             (range.table.empty() ? "is 0" : "is in " + range.table + ", not a character table");
    return false;
  }
  const unsigned long long count = range.last - range.first + 1ull;
  if (range.entry + count > table->second.size()) {
    *error = AtLine(range.line) + name + " needs entries " + std::to_string(range.entry) + ".." +
             std::to_string(range.entry + count - 1) + " of " + range.table + ", which has " +
             std::to_string(table->second.size());
    return false;
  }
  for (unsigned code = range.first; code <= range.last; ++code) {
    if (glyphs->count(code)) continue;  // the driver stops at the earlier range
    const std::size_t index = range.entry + (code - range.first);
    const TableEntry& entry = table->second[index];
    DriverGlyph glyph{entry.xSize, entry.xDist, entry.bytesPerLine, nullptr};
    const unsigned long long needed =
        entry.xSize && ySize ? (ySize - 1ull) * entry.bytesPerLine + (entry.xSize - 1) / 8 + 1 : 0;
    if (needed > 0) {
      const std::string what =
          "entry " + std::to_string(index) + " of " + range.table + " (code " + Hex(code) + ")";
      const auto array = records.arrays->find(entry.array);
      if (array == records.arrays->end()) {
        *error = AtLine(range.line) + what +
                 (entry.array.empty() ? " has no bitmap"
                                      : " points to " + entry.array + ", not a bitmap");
        return false;
      }
      const std::size_t size = array->second.size();
      if (entry.offset > size || needed > size - entry.offset) {
        *error = AtLine(range.line) + what + " reads " + std::to_string(needed) + " bytes of " +
                 entry.array + (entry.offset ? " from byte " + std::to_string(entry.offset) : "") +
                 ", which holds " + std::to_string(size);
        return false;
      }
      glyph.bits = array->second.data() + entry.offset;
    }
    glyphs->emplace(code, glyph);
  }
  return true;
}

}  // namespace

std::string FamilyOfFontName(const std::string& fontName) {
  const std::size_t underscore = fontName.rfind('_');
  if (underscore == std::string::npos || underscore == 0 || underscore + 1 == fontName.size())
    return fontName;
  for (std::size_t i = underscore + 1; i < fontName.size(); ++i) {
    if (fontName[i] < '0' || fontName[i] > '9') return fontName;
  }
  return fontName.substr(0, underscore);
}

bool GeneratedFont::Read(const std::string& utf8Path, const std::string& fontName,
                         std::string* error) {
  arrays_.clear();
  glyphs_.clear();
  descriptorName_.clear();
  errno = 0;
  std::ifstream in(PathFromUtf8(utf8Path), std::ios::binary);
  if (!in) {
    *error =
        "cannot read '" + utf8Path + "'" + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  std::string detail;
  const bool walked = ReadFile(in, fontName, &detail);
  if (walked) return true;
  arrays_.clear();
  glyphs_.clear();
  *error = "cannot read the font back from '" + utf8Path + "': " + detail;
  return false;
}

bool GeneratedFont::ReadText(const std::string& text, const std::string& shownAs,
                             const std::string& fontName, std::string* error) {
  arrays_.clear();
  glyphs_.clear();
  descriptorName_.clear();
  std::istringstream in(text);
  std::string detail;
  if (ReadFile(in, fontName, &detail)) return true;
  arrays_.clear();
  glyphs_.clear();
  *error = "cannot read the font back from '" + shownAs + "': " + detail;
  return false;
}

bool GeneratedFont::ReadFile(std::istream& in, const std::string& fontName, std::string* error) {
  FileRecords records;
  records.arrays = &arrays_;
  const auto add = [&records](CDefinition&& definition, std::string* why) {
    return AddDefinition(std::move(definition), records, why);
  };
  if (!ReadCDefinitions(in, add, error)) return false;
  std::string descriptorName = "GUI_FontHZ_" + fontName;
  if (fontName.empty()) {
    // A file read as a font names its descriptor itself: it must hold exactly one.
    if (records.descriptors.size() != 1) {
      *error = records.descriptors.empty()
                   ? "it has no GUI_FONT descriptor"
                   : "it has " + std::to_string(records.descriptors.size()) +
                         " GUI_FONT descriptors, not one";
      return false;
    }
    descriptorName = records.descriptors.begin()->first;
  }
  const auto font = records.descriptors.find(descriptorName);
  if (font == records.descriptors.end()) {
    *error = "it has no descriptor " + descriptorName;
    return false;
  }
  descriptorName_ = descriptorName;
  const Descriptor& descriptor = font->second;
  if (descriptor.xMag == 0 || descriptor.yMag == 0) {
    *error = AtLine(descriptor.line) + descriptorName + " magnifies its glyphs by 0";
    return false;
  }
  ySize_ = descriptor.ySize;
  yDist_ = descriptor.yDist;
  xMag_ = descriptor.xMag;
  yMag_ = descriptor.yMag;
  std::set<std::string> visited;
  int linkLine = descriptor.line;  // the record whose link is followed
  for (std::string name = descriptor.firstRange; !name.empty();) {
    const auto range = records.ranges.find(name);
    if (range == records.ranges.end()) {
      *error =
          AtLine(linkLine) + "the range chain links to " + name + ", which is not a range record";
      return false;
    }
    if (!visited.insert(name).second) {
      *error = AtLine(linkLine) + "the range chain loops back to " + name;
      return false;
    }
    if (!ClaimRange(name, range->second, records, ySize_, &glyphs_, error)) return false;
    linkLine = range->second.line;
    name = range->second.next;
  }
  return true;
}

std::string GeneratedFont::fontName() const {
  return descriptorName_.substr(std::string("GUI_FontHZ_").size());
}

const DriverGlyph* GeneratedFont::Find(unsigned code) const {
  const auto glyph = glyphs_.find(code);
  return glyph == glyphs_.end() ? nullptr : &glyph->second;
}

std::vector<unsigned> GeneratedFont::Codes() const {
  std::vector<unsigned> codes;
  codes.reserve(glyphs_.size());
  for (const auto& glyph : glyphs_) codes.push_back(glyph.first);
  return codes;
}

}  // namespace gw::cli

// Reads the table directory, the name table and the OS/2 table of an sfnt face, choosing names
// the way FreeType does so that a font file gets one name on every platform.
#include "sfnt_info.h"

#include <algorithm>
#include <optional>

#include "utf8.h"

namespace gw::cli {

namespace {

constexpr std::uint32_t Tag(const char (&text)[5]) {
  return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
         std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

constexpr std::uint32_t kTrueType = 0x00010000;
constexpr std::uint32_t kCollection = Tag("ttcf");

// Name IDs, platforms and languages of the name table.
constexpr std::uint16_t kCopyrightId = 0, kFamilyId = 1, kTypographicFamilyId = 16,
                        kWwsFamilyId = 21;
constexpr std::uint16_t kUnicodePlatform = 0, kMacPlatform = 1, kIsoPlatform = 2,
                        kWindowsPlatform = 3;
constexpr std::uint16_t kWindowsEnglishUs = 0x0409;
constexpr std::uint16_t kOs2WwsBit = 0x0100, kOs2BoldBit = 0x0020, kOs2ItalicBit = 0x0001;
constexpr std::uint16_t kMacStyleBold = 0x0001, kMacStyleItalic = 0x0002;

std::optional<std::uint32_t> Read(std::string_view bytes, std::size_t at, std::size_t size) {
  if (at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
  return value;
}

std::uint16_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(Read(bytes, at, 2).value_or(0));
}

// The table of the font whose directory starts at `font`: the first entry of that tag with bytes
// that lie inside the file (FreeType skips the others). Empty when there is none.
std::string_view FindTable(std::string_view file, std::size_t font, std::uint32_t tag) {
  const std::uint16_t tables = U16(file, font + 4);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t entry = font + 12 + 16 * i;
    const auto entryTag = Read(file, entry, 4);
    const auto offset = Read(file, entry + 8, 4);
    const auto length = Read(file, entry + 12, 4);
    if (!entryTag || !offset || !length) break;
    if (*entryTag != tag || *length == 0 || *offset > file.size() ||
        *length > file.size() - *offset) {
      continue;
    }
    return file.substr(*offset, *length);
  }
  return {};
}

struct NameRecord {
  std::uint16_t platform, encoding, language, id;
  std::string_view text;
};

// The name records whose strings lie in the table's storage; empty or misplaced ones are dropped
// as FreeType drops them.
std::vector<NameRecord> NameRecords(std::string_view table) {
  std::vector<NameRecord> records;
  const std::uint16_t format = U16(table, 0);
  const std::uint16_t count = U16(table, 2);
  const std::size_t storage = U16(table, 4);
  std::size_t storageStart = 6 + 12 * std::size_t{count};
  if (format == 1) storageStart += 2 + 4 * std::size_t{U16(table, storageStart)};
  if (storageStart > table.size()) return records;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 12 * i;
    const std::size_t length = U16(table, at + 8);
    const std::size_t offset = storage + U16(table, at + 10);
    if (length == 0 || offset < storageStart || offset + length > table.size()) continue;
    records.push_back({U16(table, at), U16(table, at + 2), U16(table, at + 4), U16(table, at + 6),
                       table.substr(offset, length)});
  }
  return records;
}

// Windows names GDI can read: symbol, Unicode BMP and UCS-4 encodings.
bool IsUnicodeWindowsName(const NameRecord& record) {
  return record.platform == kWindowsPlatform &&
         (record.encoding == 0 || record.encoding == 1 || record.encoding == 10);
}

// FreeType's reading of a name: ASCII only, anything else shown as '?', up to the first NUL.
std::string AsciiName(const NameRecord& record) {
  const bool utf16 = record.platform != kMacPlatform;
  const std::size_t step = utf16 ? 2 : 1;
  std::string text;
  for (std::size_t i = 0; i + step <= record.text.size(); i += step) {
    const unsigned code = utf16 ? U16(record.text, i) : std::uint8_t(record.text[i]);
    if (code == 0) break;
    text += (code < 32 || code > 127) ? '?' : static_cast<char>(code);
  }
  return text;
}

// The record FreeType picks for a name ID: an English Windows name, else a Macintosh English or
// Roman one, else any Windows name, else a Unicode one.
std::optional<std::string> FreeTypeName(const std::vector<NameRecord>& records, std::uint16_t id) {
  const NameRecord *windows = nullptr, *macEnglish = nullptr, *macRoman = nullptr,
                   *unicode = nullptr;
  bool windowsEnglish = false;
  for (const NameRecord& record : records) {
    if (record.id != id) continue;
    const bool english = (record.language & 0x3FF) == 0x009;
    switch (record.platform) {
      case kUnicodePlatform:
      case kIsoPlatform:
        unicode = &record;
        break;
      case kMacPlatform:
        if (record.language == 0) {
          macEnglish = &record;
        } else if (record.encoding == 0) {
          macRoman = &record;
        }
        break;
      case kWindowsPlatform:
        // A later English name replaces an earlier one.
        if ((!windows || english) && IsUnicodeWindowsName(record)) {
          windows = &record;
          windowsEnglish = english;
        }
        break;
      default:
        break;
    }
  }
  const NameRecord* mac = macEnglish ? macEnglish : macRoman;
  if (windows && !(mac && !windowsEnglish)) return AsciiName(*windows);
  if (mac) return AsciiName(*mac);
  if (unicode) return AsciiName(*unicode);
  return std::nullopt;
}

// A name as UTF-8: UTF-16BE for Unicode and Windows names, one byte a character otherwise (as the
// FreeType surface reads copyright lines).
std::string Utf8Name(const NameRecord& record) {
  std::string text;
  const std::string_view bytes = record.text;
  if (record.platform != kWindowsPlatform && record.platform != kUnicodePlatform) {
    for (char byte : bytes) AppendUtf8(std::uint8_t(byte), &text);
    return text;
  }
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = U16(bytes, i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = U16(bytes, i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(unit, &text);
  }
  return text;
}

std::string CopyrightOf(const std::vector<NameRecord>& records) {
  const NameRecord* first = nullptr;
  for (const NameRecord& record : records) {
    if (record.id != kCopyrightId) continue;
    if (record.platform == kWindowsPlatform && record.language == kWindowsEnglishUs)
      return Utf8Name(record);
    if (!first) first = &record;
  }
  return first ? Utf8Name(*first) : std::string();
}

// FreeType's family: the WWS family unless the font says its names are WWS already, then the
// typographic family, then the family.
std::string FamilyOf(const std::vector<NameRecord>& records, bool hasOs2, std::uint16_t selection) {
  const bool wwsNames = hasOs2 && (selection & kOs2WwsBit);
  std::optional<std::string> family;
  if (!wwsNames) family = FreeTypeName(records, kWwsFamilyId);
  if (!family) family = FreeTypeName(records, kTypographicFamilyId);
  if (!family) family = FreeTypeName(records, kFamilyId);
  return family.value_or("");
}

std::vector<std::string> LegacyFamiliesOf(const std::vector<NameRecord>& records,
                                          const std::string& family) {
  std::vector<std::string> names;
  auto add = [&names](std::string name) {
    name.resize(std::min(name.size(), name.find('\0')));
    if (name.empty()) return;
    for (const std::string& known : names) {
      if (known == name) return;
    }
    names.push_back(std::move(name));
  };
  for (const NameRecord& record : records) {
    if (record.id == kFamilyId && IsUnicodeWindowsName(record) &&
        record.language == kWindowsEnglishUs)
      add(Utf8Name(record));
  }
  for (const NameRecord& record : records) {
    if (record.id == kFamilyId && IsUnicodeWindowsName(record)) add(Utf8Name(record));
  }
  add(family);
  return names;
}

// The offset of face `index`'s table directory, or nothing when the file holds no such face.
std::optional<std::size_t> FaceOffset(std::string_view file, int index) {
  const auto tag = Read(file, 0, 4);
  if (!tag || index < 0) return std::nullopt;
  if (*tag != kCollection) {
    if (index != 0 || SniffFontFile(file) != FontFileKind::kSfnt) return std::nullopt;
    return 0;
  }
  const auto count = Read(file, 8, 4);
  if (!count || static_cast<std::uint32_t>(index) >= *count) return std::nullopt;
  const auto offset = Read(file, 12 + 4 * std::size_t(index), 4);
  if (!offset) return std::nullopt;
  const auto faceTag = Read(file, *offset, 4);
  if (!faceTag || SniffFontFile(file.substr(*offset)) != FontFileKind::kSfnt) return std::nullopt;
  return *offset;
}

}  // namespace

FontFileKind SniffFontFile(std::string_view start) {
  const auto tag = Read(start, 0, 4);
  if (!tag) return FontFileKind::kOther;
  if (*tag == kTrueType || *tag == Tag("OTTO") || *tag == Tag("true")) return FontFileKind::kSfnt;
  if (*tag == kCollection) return FontFileKind::kCollection;
  if (*tag == Tag("\1fcp")) return FontFileKind::kPcf;
  if (start.substr(0, 9) == "STARTFONT") return FontFileKind::kBdf;
  return FontFileKind::kOther;
}

const char* DescribeFontFileKind(FontFileKind kind) {
  switch (kind) {
    case FontFileKind::kSfnt:
      return "a TrueType or OpenType font";
    case FontFileKind::kCollection:
      return "a TrueType collection";
    case FontFileKind::kBdf:
      return "a BDF bitmap font";
    case FontFileKind::kPcf:
      return "a PCF bitmap font";
    case FontFileKind::kOther:
      break;
  }
  return "not a font file this program knows";
}

int SfntFaceCount(std::string_view file) {
  switch (SniffFontFile(file)) {
    case FontFileKind::kSfnt:
      return 1;
    case FontFileKind::kCollection: {
      // Only as many faces as the file has offsets for.
      const std::uint32_t count = Read(file, 8, 4).value_or(0);
      const std::size_t room = file.size() < 12 ? 0 : (file.size() - 12) / 4;
      return static_cast<int>(std::min<std::size_t>({count, room, 0x7FFFFFFF}));
    }
    default:
      return 0;
  }
}

bool ReadSfntFace(std::string_view file, int index, SfntFace* face, std::string* error) {
  const int faces = SfntFaceCount(file);
  if (faces == 0) {
    *error = std::string("it is ") + DescribeFontFileKind(SniffFontFile(file));
    return false;
  }
  const std::optional<std::size_t> font = FaceOffset(file, index);
  if (!font) {
    *error = index >= faces ? "it holds " + std::to_string(faces) + " face" +
                                  (faces == 1 ? " (index 0)"
                                              : "s (index 0 to " + std::to_string(faces - 1) + ")")
                            : "its face " + std::to_string(index) + " is not a TrueType font";
    return false;
  }
  SfntFace read;
  std::uint16_t selection = 0;
  const std::string_view os2 = FindTable(file, *font, Tag("OS/2"));
  read.head = std::string(FindTable(file, *font, Tag("head")));
  read.hasOs2 = ReadOs2(os2, &read.fsType, &read.bold, &read.italic);
  if (read.hasOs2) {
    selection = U16(os2, 62);
  } else {
    const std::uint16_t macStyle = U16(read.head, 44);
    read.bold = (macStyle & kMacStyleBold) != 0;
    read.italic = (macStyle & kMacStyleItalic) != 0;
  }
  const std::vector<NameRecord> names = NameRecords(FindTable(file, *font, Tag("name")));
  read.family = FamilyOf(names, read.hasOs2, selection);
  read.legacyFamilies = LegacyFamiliesOf(names, read.family);
  read.copyright = CopyrightOf(names);
  *face = std::move(read);
  return true;
}

std::string CopyrightFromNameTable(std::string_view name) { return CopyrightOf(NameRecords(name)); }

std::vector<int> BitmapStrikeSizes(std::string_view bitmapLocations) {
  // Version 2 (EBLC) or 3 (CBLC), then 48-byte size records whose byte 45 is the strike's ppem.
  constexpr std::size_t kSizeRecord = 48, kPpemY = 45;
  std::vector<int> sizes;
  const std::uint16_t major = U16(bitmapLocations, 0);
  if (major != 2 && major != 3) return sizes;
  const std::uint32_t count = Read(bitmapLocations, 4, 4).value_or(0);
  for (std::size_t i = 0; i < count; ++i) {
    const auto ppem = Read(bitmapLocations, 8 + kSizeRecord * i + kPpemY, 1);
    if (!ppem) break;
    sizes.push_back(static_cast<int>(*ppem));
  }
  return sizes;
}

std::vector<std::string> LegacyFamiliesFromNameTable(std::string_view name) {
  return LegacyFamiliesOf(NameRecords(name), "");
}

bool ReadOs2(std::string_view os2, std::uint16_t* fsType, bool* bold, bool* italic) {
  // FreeType reads the fields of the table's version and treats a shorter table as missing.
  const std::uint16_t version = U16(os2, 0);
  const std::size_t needed = version == 0 ? 78 : version == 1 ? 86 : version < 5 ? 96 : 100;
  if (os2.size() < needed) return false;
  *fsType = U16(os2, 8);
  *bold = (U16(os2, 62) & kOs2BoldBit) != 0;
  *italic = (U16(os2, 62) & kOs2ItalicBit) != 0;
  return true;
}

}  // namespace gw::cli

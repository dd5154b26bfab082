// What a TrueType or OpenType file (or collection) says about one of its faces: the names that
// select and name it, its embedding rights and its style, read from the bytes without a font
// library, so that every platform names a font file the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw::cli {

enum class FontFileKind { kSfnt, kCollection, kBdf, kPcf, kOther };

// What the file's first bytes say it is.
FontFileKind SniffFontFile(std::string_view start);
// "a BDF bitmap font", "not a font file" and so on, for messages about files a platform refuses.
const char* DescribeFontFileKind(FontFileKind kind);

struct SfntFace {
  // The family as FreeType names it (the WWS or typographic family when the font has one;
  // characters beyond ASCII become '?'): what the generated file is named after on every platform.
  std::string family;
  // The names (name ID 1, UTF-8) a system may list the face under, English first, then the
  // family above: GDI selects the face by one of them.
  std::vector<std::string> legacyFamilies;
  std::string copyright;     // UTF-8, the English Windows line first
  bool hasOs2 = false;       // false when the OS/2 table is missing or too short to read
  std::uint16_t fsType = 0;  // OS/2 fsType
  // The style within its family (name ID 1), as the OS/2 table or else the head table says.
  bool bold = false;
  bool italic = false;
  std::string head;  // the head table's bytes, which tell this face's file from another's
};

// Number of faces in a TrueType/OpenType file or collection; 0 when it is neither.
int SfntFaceCount(std::string_view file);
// Reads face `index`; false with a message when the bytes don't hold such a face.
bool ReadSfntFace(std::string_view file, int index, SfntFace* face, std::string* error);

// The same readings from single tables, as a platform hands them over for an installed face.
std::string CopyrightFromNameTable(std::string_view name);
// The family names (name ID 1) of the Windows records, English first.
std::vector<std::string> LegacyFamiliesFromNameTable(std::string_view name);
// The pixel sizes (ppem) of the bitmap strikes an EBLC or CBLC table lists.
std::vector<int> BitmapStrikeSizes(std::string_view bitmapLocations);
// False when the table is too short for FreeType to read it as an OS/2 table.
bool ReadOs2(std::string_view os2, std::uint16_t* fsType, bool* bold, bool* italic);

}  // namespace gw::cli

// The sfnt reader names a face as FreeType does (the Windows command names its files by it), reads
// the same embedding rights as the FreeType surface, and survives cut and corrupted files.
#include "sfnt_info.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "freetype_surface.h"
#include "test_files.h"

namespace gw::cli {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Holds the sfnt reader to FreeType's answers on the same font data. The data comes from the
// installed fonts, from DejaVu Sans Mono with its name table replaced, and from a tiny three-table
// font that is cut and corrupted. The byte helpers find and patch directory entries, NameTable
// builds a table from a list of names, and FontWithNames fits it into the font. DejaVu Sans Mono
// and WenQuanYi Zen Hei must be installed at the paths given here.
const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// The random number in the name keeps test runs going on at the same time out of each other's
// folder.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    path_ =
        fs::temp_directory_path() / ("sfnt_info_test-" + std::to_string(std::random_device()()));
    fs::create_directories(path_);
  }
  ~TemporaryFolder() {
    // remove_all is given an error code because the form that throws would end the program if it
    // failed inside a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// FreeType's family name of a face, or nothing when FreeType can't open it.
std::optional<std::string> FreeTypeFamily(const std::string& bytes, int index) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::nullopt;
  FT_Face face = nullptr;
  std::optional<std::string> family;
  // FreeType reads the caller's bytes in place, so they must outlive the face. The name is copied
  // into a string before the face is released, and the face goes before the library that owns it.
  // A face without a family name gives an empty string, which differs from nothing.
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), index, &face) == 0) {
    family = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return family;
}

// Reads four bytes, highest first, as sfnt files store numbers. Each byte is made unsigned before
// it is widened: a signed char of 0xFF would otherwise become 0xFFFFFFFF and overwrite the higher
// bytes. The caller ensures that at + 3 lies inside the string.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
         std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

// Overwrites two bytes in place, high byte first, so the string keeps its length and at + 1 must
// already exist.
void PutU16(std::string* bytes, std::size_t at, unsigned value) {
  (*bytes)[at] = static_cast<char>(value >> 8);
  (*bytes)[at + 1] = static_cast<char>(value);
}

// Splits the value into halves: 0x00012345 is stored as 0x0001 and then 0x2345.
void PutU32(std::string* bytes, std::size_t at, std::uint32_t value) {
  PutU16(bytes, at, value >> 16);
  PutU16(bytes, at + 2, value & 0xFFFF);
}

void AppendU16(std::string* bytes, unsigned value) {
  *bytes += static_cast<char>(value >> 8);
  *bytes += static_cast<char>(value);
}

// The directory entry of a table in a single font.
std::size_t EntryOf(const std::string& font, const char* tag) {
  // Bytes 4 and 5 hold the number of tables, and the 16-byte entries start at 12, so the third is
  // at 44. In an entry the tag is followed by a checksum, the table's offset at +8 and its length
  // at +12.
  const unsigned tables = std::uint8_t(font[4]) << 8 | std::uint8_t(font[5]);
  for (unsigned i = 0; i < tables; ++i) {
    if (font.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
  }
  // Zero can stand for "not found" because no entry starts before byte 12.
  return 0;
}

struct Name {
  unsigned platform, encoding, language, id;
  std::u16string text;  // Windows and Unicode names; Macintosh ones take the low bytes
};

// Lays out a 6-byte header, one 12-byte record per name and then the texts, so with two names the
// texts start at 6 + 24 = 30. Records keep the order of the list, which lets a test decide which
// name comes first.
std::string NameTable(const std::vector<Name>& names) {
  std::string table, storage;
  AppendU16(&table, 0);
  AppendU16(&table, static_cast<unsigned>(names.size()));
  AppendU16(&table, static_cast<unsigned>(6 + 12 * names.size()));
  for (const Name& name : names) {
    const std::size_t offset = storage.size();
    // Macintosh text takes one byte per unit, other text two, high byte first. A Windows "Alpha"
    // is therefore 10 bytes long, and a surrogate pair is stored as its two units.
    for (char16_t unit : name.text) {
      if (name.platform == 1) {
        storage += static_cast<char>(unit);
      } else {
        AppendU16(&storage, unit);
      }
    }
    for (unsigned field :
         {name.platform, name.encoding, name.language, name.id,
          static_cast<unsigned>(storage.size() - offset), static_cast<unsigned>(offset)}) {
      AppendU16(&table, field);
    }
  }
  return table + storage;
}

// DejaVu Sans Mono with another name table (appended, its entry pointed at it) and its OS/2
// fsSelection WWS bit as asked.
std::string FontWithNames(const std::vector<Name>& names, bool wwsBit) {
  std::string font = ReadFile(kDejaVuMono);
  while (font.size() % 4) font += '\0';
  const std::string table = NameTable(names);
  const std::size_t entry = EntryOf(font, "name");
  // The new table will start at the font's present end, so the offset must be recorded before the
  // table is appended.
  PutU32(&font, entry + 8, static_cast<std::uint32_t>(font.size()));
  PutU32(&font, entry + 12, static_cast<std::uint32_t>(table.size()));
  font += table;
  // fsSelection is at byte 62 of the OS/2 table and its WWS flag is 0x100. The flag is cleared
  // before it is set, so the result does not depend on what the source font had.
  const std::size_t selection = U32(font, EntryOf(font, "OS/2") + 8) + 62;
  const unsigned flags = std::uint8_t(font[selection]) << 8 | std::uint8_t(font[selection + 1]);
  PutU16(&font, selection, (flags & ~0x100u) | (wwsBit ? 0x100 : 0));
  return font;
}

TEST(SfntInfoTest, InstalledFacesAreNamedAndRatedAsTheFreeTypeSurfaceReadsThem) {
  int faces = 0;
  for (const auto& entry : fs::recursive_directory_iterator("/usr/share/fonts")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".ttf" && extension != ".otf" && extension != ".ttc") continue;
    const std::string bytes = ReadFile(entry.path());
    const int count = SfntFaceCount(bytes);
    ASSERT_GE(count, 1) << entry.path();
    for (int index = 0; index < count; ++index) {
      SCOPED_TRACE(entry.path().string() + ":" + std::to_string(index));
      SfntFace face;
      std::string error;
      ASSERT_TRUE(ReadSfntFace(bytes, index, &face, &error)) << error;
      std::string openError;
      // The surface opens the file itself by path and index, so the two sides share the font but
      // not the reading of it.
      const auto surface = FreeTypeSurface::Open({entry.path().string(), index, -16}, &openError);
      ASSERT_TRUE(surface) << openError;
      EXPECT_EQ(face.family, surface->FamilyName());
      const EmbeddingRights rights = surface->Rights();
      EXPECT_EQ(face.hasOs2, rights.known);
      EXPECT_EQ(face.fsType, rights.fsType);
      EXPECT_EQ(face.copyright, rights.copyright);
      ASSERT_FALSE(face.legacyFamilies.empty());
      // A head table is 54 bytes long, so this shows that the whole table was kept.
      EXPECT_EQ(face.head.size(), 54u);
      ++faces;
    }
  }
  // Without this check a machine with no fonts would pass having compared nothing.
  EXPECT_GT(faces, 0) << "no TrueType or OpenType font is installed to compare with";
}

TEST(SfntInfoTest, TheFamilyIsTheNameFreeTypeChooses) {
  const struct {
    const char* what;
    std::vector<Name> names;
    bool wwsBit;
    std::string family;
    std::vector<std::string> legacy;  // the names to select the face by, in order
  } cases[] = {
      {"English Windows name", {{3, 1, 0x409, 1, u"Alpha"}}, false, "Alpha", {"Alpha"}},
      {"Chinese only: FreeType shows '?'",
       {{3, 1, 0x804, 1, u"文泉"}},
       false,
       "??",
       {"文泉", "??"}},
      {"English after Chinese",
       {{3, 1, 0x804, 1, u"中文"}, {3, 1, 0x409, 1, u"Beta"}},
       false,
       "Beta",
       {"Beta", "中文"}},
      {"the last English name",
       {{3, 1, 0x409, 1, u"One"}, {3, 1, 0x809, 1, u"Two"}},
       false,
       "Two",
       {"One", "Two"}},
      {"Macintosh English over a Chinese Windows name",
       {{1, 0, 0, 1, u"MacName"}, {3, 1, 0x804, 1, u"中"}},
       false,
       "MacName",
       {"中", "MacName"}},
      {"Windows English over Macintosh",
       {{1, 0, 0, 1, u"Mac"}, {3, 1, 0x409, 1, u"Win"}},
       false,
       "Win",
       {"Win"}},
      {"the typographic family",
       {{3, 1, 0x409, 1, u"Fam Bold"}, {3, 1, 0x409, 16, u"Typo"}},
       false,
       "Typo",
       {"Fam Bold", "Typo"}},
      {"the WWS family",
       {{3, 1, 0x409, 1, u"Fam"}, {3, 1, 0x409, 16, u"Typo"}, {3, 1, 0x409, 21, u"Wws"}},
       false,
       "Wws",
       {"Fam", "Wws"}},
      {"no WWS family when the names are WWS ones",
       {{3, 1, 0x409, 1, u"Fam"}, {3, 1, 0x409, 16, u"Typo"}, {3, 1, 0x409, 21, u"Wws"}},
       true,
       "Typo",
       {"Fam", "Typo"}},
      {"a Unicode-platform name", {{0, 3, 0, 1, u"Uni"}}, false, "Uni", {"Uni"}},
      {"a GB2312-encoded Windows name is not read", {{3, 3, 0x804, 1, u"xx"}}, false, "", {}},
      {"up to a NUL", {{3, 1, 0x409, 1, std::u16string(u"Ab\0Cd", 5)}}, false, "Ab", {"Ab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string font = FontWithNames(c.names, c.wwsBit);
    SfntFace face;
    std::string error;
    ASSERT_TRUE(ReadSfntFace(font, 0, &face, &error)) << error;
    EXPECT_EQ(face.family, c.family);
    // Asks FreeType about the same bytes, so the expected names are tested against the library as
    // well. If it can't open the font, the missing result also counts as a mismatch.
    EXPECT_EQ(FreeTypeFamily(font, 0), c.family);
    EXPECT_EQ(face.legacyFamilies, c.legacy);
  }
}

TEST(SfntInfoTest, TheCopyrightLineIsTheOneTheFreeTypeSurfaceShows) {
  TemporaryFolder folder;
  const struct {
    const char* what;
    std::vector<Name> names;
    std::string copyright;
  } cases[] = {
      {"the English Windows line over an earlier one",
       {{1, 0, 0, 0, u"(c) Mac"}, {3, 1, 0x804, 0, u"版权"}, {3, 1, 0x409, 0, u"(c) Win"}},
       "(c) Win"},
      {"otherwise the first line",
       {{3, 1, 0x804, 0, u"版权所有"}, {1, 0, 0, 0, u"(c) Mac"}},
       "版权所有"},
      {"Macintosh bytes as Latin-1", {{1, 0, 0, 0, u"\u00e9t\u00e9"}}, "\u00e9t\u00e9"},
      {"a character beyond the BMP", {{3, 1, 0x409, 0, u"\U00020000!"}}, "\U00020000!"},
      {"none", {{3, 1, 0x409, 1, u"Fam"}}, ""},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string font = FontWithNames(c.names, false);
    // The surface opens fonts by path, so each font is written out, under a number of its own.
    const fs::path path = folder.path() / ("copyright" + std::to_string(number++) + ".ttf");
    WriteFile(path, font);
    SfntFace face;
    std::string error;
    ASSERT_TRUE(ReadSfntFace(font, 0, &face, &error)) << error;
    EXPECT_EQ(face.copyright, c.copyright);
    std::string openError;
    const auto surface = FreeTypeSurface::Open({path.string(), 0, -16}, &openError);
    ASSERT_TRUE(surface) << openError;
    EXPECT_EQ(surface->Rights().copyright, c.copyright);
    // FontWithNames appends the name table last, so everything from its offset to the end of the
    // file is exactly that table.
    const std::string nameTable = font.substr(U32(font, EntryOf(font, "name") + 8));
    EXPECT_EQ(CopyrightFromNameTable(nameTable), c.copyright);
  }
}

TEST(SfntInfoTest, CollectionsAndOtherFilesAreToldApart) {
  const std::string zenHei = ReadFile(kZenHei);
  EXPECT_EQ(SniffFontFile(zenHei), FontFileKind::kCollection);
  ASSERT_EQ(SfntFaceCount(zenHei), 3);
  SfntFace face;
  std::string error;
  ASSERT_TRUE(ReadSfntFace(zenHei, 1, &face, &error)) << error;
  EXPECT_EQ(face.family, "WenQuanYi Zen Hei Mono");
  // Three faces have the indices 0 to 2, so 3 is the first one refused.
  EXPECT_FALSE(ReadSfntFace(zenHei, 3, &face, &error));
  EXPECT_EQ(error, "it holds 3 faces (index 0 to 2)");
  EXPECT_FALSE(ReadSfntFace(ReadFile(kDejaVuMono), 1, &face, &error));
  EXPECT_EQ(error, "it holds 1 face (index 0)");

  // The PCF start contains NUL bytes and is built with its length, as a plain literal would end at
  // the first of them. The error is compared whole, so each failure must replace the text of the
  // one before.
  const struct {
    std::string start;
    FontFileKind kind;
    const char* error;
  } others[] = {
      {"STARTFONT 2.1\nFONT -misc-tiny\n", FontFileKind::kBdf, "it is a BDF bitmap font"},
      {std::string("\1fcp\x08\0\0\0", 8), FontFileKind::kPcf, "it is a PCF bitmap font"},
      {"hello, world\n", FontFileKind::kOther, "it is not a font file this program knows"},
      {"", FontFileKind::kOther, "it is not a font file this program knows"},
  };
  for (const auto& other : others) {
    EXPECT_EQ(SniffFontFile(other.start), other.kind) << other.start;
    EXPECT_EQ(SfntFaceCount(other.start), 0);
    EXPECT_FALSE(ReadSfntFace(other.start, 0, &face, &error));
    EXPECT_EQ(error, other.error);
  }
}

// A font of only the tables the reader looks at, small enough to cut at every byte.
std::string SmallFont() {
  const std::string source = ReadFile(kDejaVuMono);
  const char* const tags[] = {"OS/2", "head", "name"};
  // The explicit length keeps the NUL bytes of the header, which announces three tables.
  std::string font("\0\1\0\0\0\3\0\0\0\0\0\0", 12);
  std::string tables;
  // The directory takes 12 + 3 * 16 = 60 bytes, so the first table starts at 60.
  const std::size_t start = 12 + 16 * std::size(tags);
  for (const char* tag : tags) {
    const std::size_t entry = EntryOf(source, tag);
    const std::string table = source.substr(U32(source, entry + 8), U32(source, entry + 12));
    // Four zero bytes take the place of the checksum.
    font += std::string(tag, 4) + std::string(4, '\0');
    // The offset is worked out before the table is added, and the length leaves out the padding
    // that brings the next table to a multiple of four.
    for (std::uint32_t value : {static_cast<std::uint32_t>(start + tables.size()),
                                static_cast<std::uint32_t>(table.size())}) {
      for (int shift = 24; shift >= 0; shift -= 8) font += static_cast<char>(value >> shift);
    }
    tables += table;
    while (tables.size() % 4) tables += '\0';
  }
  return font + tables;
}

// DEL is in the set too, so a name may hold any code from 0x20 to 0x7F.
constexpr const char* kPrintable =
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7f";

TEST(SfntInfoTest, CutAndCorruptedFilesGiveNoNameRatherThanAWrongOne) {
  const std::string font = SmallFont();
  SfntFace whole;
  std::string error;
  ASSERT_TRUE(ReadSfntFace(font, 0, &whole, &error)) << error;
  ASSERT_EQ(whole.family, "DejaVu Sans Mono");
  // A cut file keeps the tables that lie wholly before the cut, and loses the rest.
  const std::size_t nameEnd = U32(font, 12 + 32 + 8) + U32(font, 12 + 32 + 12);
  // nameEnd comes from the third entry, at 12 + 32 = 44, and leaves out padding. A cut that
  // removes only padding must therefore still give the full name.
  for (std::size_t length = 0; length < font.size(); ++length) {
    SfntFace face;
    const std::string cut = font.substr(0, length);
    if (!ReadSfntFace(cut, 0, &face, &error)) {
      // Only a file too short for its four-byte signature may be refused. From four bytes on,
      // reading succeeds, with an empty family while the name table is incomplete.
      EXPECT_LT(length, 4u);
      continue;
    }
    EXPECT_EQ(face.family, length >= nameEnd ? whole.family : "") << length;
  }
  // Counts and offsets that point anywhere.
  std::mt19937 random(7);
  // The fixed seed repeats the same 2000 rounds on each run, so a failure can be reproduced.
  for (int round = 0; round < 2000; ++round) {
    std::string corrupted = font;
    // The first change falls in the first 140 bytes, which are the header, the directory and the
    // start of the OS/2 table. The second may fall anywhere.
    const std::size_t at = random() % (12 + 16 * 3 + 80);
    corrupted[at] = static_cast<char>(random());
    corrupted[random() % corrupted.size()] = static_cast<char>(random());
    SfntFace face;
    if (ReadSfntFace(corrupted, 0, &face, &error)) {
      // FreeType's reading of a name holds printable ASCII and '?' only.
      EXPECT_EQ(face.family.find_first_not_of(kPrintable), std::string::npos) << face.family;
    }
  }
  // The header claims 0xFFFFFFFF faces, but 16 bytes have room for a single offset after the
  // 12-byte header, so the count is held to 1. That offset, 0x10, is the very end of the data, so
  // no font is found there.
  std::string collection("ttcf\0\1\0\0\xFF\xFF\xFF\xFF\0\0\0\x10", 16);
  EXPECT_EQ(SfntFaceCount(collection), 1);
  SfntFace face;
  EXPECT_FALSE(ReadSfntFace(collection, 0, &face, &error));
  EXPECT_EQ(error, "its face 0 is not a TrueType font");
}

}  // namespace
}  // namespace gw::cli

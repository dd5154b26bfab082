// Each charset's byte grammar and table, and the lookups every part of an export shares.
#include "code_space.h"

#include <array>
#include <memory>

#include "code_tables.h"
#include "gb2312_code_table.h"

namespace gw {

// Read at each call by CurrentCodeSpace, and through it by SelectCode, IsCodeSelected and the text
// helpers at the end. It must be set before codes are read or selected, because a change gives
// stored values a new meaning.
Charset g_charset = Charset::kGb2312;

namespace {

struct ByteRange {
  unsigned char first;
  unsigned char last;
};

// Both ends are inclusive. A count of 0 never touches the pointer, which is how Unicode, with null
// ranges, comes to have no lead or trail bytes.
bool InRanges(unsigned byte, const ByteRange* ranges, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (byte >= ranges[i].first && byte <= ranges[i].last) return true;
  }
  return false;
}

// Big5 and EUC-KR use this lead range too, so a change here reaches them as well as GB2312 and
// GBK.
constexpr ByteRange kGbkLeads[] = {{0x81, 0xFE}};
constexpr ByteRange kGbkTrails[] = {{0x40, 0x7E}, {0x80, 0xFE}};
constexpr ByteRange kBig5Trails[] = {{0x40, 0x7E}, {0xA1, 0xFE}};
// The gap from 0xA0 to 0xDF keeps the katakana bytes from being taken as lead bytes.
constexpr ByteRange kShiftJisLeads[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
constexpr ByteRange kShiftJisTrails[] = {{0x40, 0x7E}, {0x80, 0xFC}};
constexpr ByteRange kEucKrTrails[] = {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}};

// Shift-JIS keeps JIS X 0201's half-width katakana as single bytes.
constexpr unsigned kFirstKatakanaByte = 0xA1;
// 0xA1 to 0xDF is 63 bytes, which map in order to U+FF61 to U+FF9F.
constexpr unsigned kLastKatakanaByte = 0xDF;
constexpr char32_t kFirstHalfWidthKatakana = 0xFF61;
constexpr char32_t kEuroSign = 0x20AC;

// A code's character and a character's code over a whole table, made on first use.
struct TableMaps {
  // Indexed by code, while codeOf is indexed by character; 0 means no entry in both. Characters
  // are 16 bits wide, so the tables can hold only the Basic Multilingual Plane.
  std::array<char16_t, 0x10000> characterOf{};
  std::array<std::uint16_t, 0x10000> codeOf{};
};

// The characters have no codes beside them: they are matched by position alone, one for each trail
// byte of each run in order. If a first run covers 0x40 to 0x7E, it uses characters 0 to 62 and
// the second run starts at 63. A run with a wrong length would shift every character after it.
TableMaps MakeMaps(const CodeTable& table) {
  TableMaps maps;
  std::size_t next = 0;
  for (std::size_t r = 0; r < table.runCount; ++r) {
    const GbkRun& run = table.runs[r];
    for (unsigned trail = run.firstTrail; trail <= run.lastTrail; ++trail) {
      const unsigned code = static_cast<unsigned>(run.lead) << 8 | trail;
      const char16_t character = table.characters[next++];
      maps.characterOf[code] = character;
      // The first code of a character is the one written for it, unless iconv says otherwise.
      if (maps.codeOf[character] == 0) maps.codeOf[character] = static_cast<std::uint16_t>(code);
    }
  }
  // Runs after the loop so that these entries replace the first-code choice. Only codeOf changes:
  // the other codes of such a character still decode to it.
  for (std::size_t i = 0; i < table.encodingCount; ++i)
    maps.codeOf[table.encodings[i].character] = table.encodings[i].code;
  return maps;
}

// Each table's maps take 256 KB, so they are built when first asked for and then kept until the
// program ends.
const TableMaps& MapsOf(const CodeTable& table) {
  static std::unique_ptr<TableMaps> gbk, big5, shiftJis, eucKr;
  // Any table not named here falls to the gbk slot, so a new table needs its own pointer and
  // branch or it would share GBK's maps.
  std::unique_ptr<TableMaps>& maps = &table == &kBig5Table       ? big5
                                     : &table == &kShiftJisTable ? shiftJis
                                     : &table == &kEucKrTable    ? eucKr
                                                                 : gbk;
  if (!maps) maps = std::make_unique<TableMaps>(MakeMaps(table));
  return *maps;
}

// Accepts the whole grid, positions without a character included; Assigns narrows it down with the
// assigned runs.
bool IsGb2312GridCode(unsigned code) {
  const unsigned lead = code >> 8, trail = code & 0xFF;
  const bool skippedRow = lead >= 0xAA && lead <= 0xAF;
  return lead >= 0xA1 && lead <= 0xF7 && !skippedRow && trail >= 0xA1 && trail <= 0xFE;
}

bool IsNonCharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE; }

// Unicode's codes beyond ASCII: graphic and format characters, private use included.
bool IsUnicodeCode(unsigned code) {
  // Covers ASCII and the controls up to 0x9F. Holds deals with single-byte ASCII before it gets
  // here.
  const bool control = code < 0xA0;
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code <= kLastBmpCodePoint && !control && !surrogate && !IsNonCharacter(code);
}

// Returns the length of the first sequence, or 0 for a broken one, and writes the character only
// on success. The text must not be empty, because byte 0 is read at once.
std::size_t Utf8Read(std::string_view bytes, char32_t* character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return *character = lead, 1;
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || length > bytes.size() || lead > 0xF4) return 0;
  // The mask keeps the lead byte's payload bits. For E4 BD A0 the length is 3 and the mask 0x0F,
  // so c goes 0x4, 0x13D, 0x4F60.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = c << 6 | (byte(i) & 0x3F);
  }
  // Indexed by length, this gives the smallest character that needs so many bytes. E0 80 80
  // decodes to 0, which is below 0x800, and is refused as overlong.
  const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < lowest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *character = c;
  return length;
}

// Writes three bytes at most, so the character must not be above U+FFFF.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | c >> 6);
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | c >> 12);
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// The null table is what the methods test to tell Unicode from the byte charsets. GB2312 shares
// GBK's table, so where the two differ the code must test charset instead.
struct CodeSpace::Description {
  Charset charset;
  const char* name;
  const char* optionName;
  const CodeTable* table;  // null for Unicode
  const ByteRange* leads;
  std::size_t leadCount;
  const ByteRange* trails;
  std::size_t trailCount;
};

namespace {

// CodeSpaceOf uses the Charset value as an index, so the order here and in kSpaces must follow the
// enumeration. The counts must match the lengths of the range arrays.
constexpr CodeSpace::Description kDescriptions[] = {
    {Charset::kGb2312, "GB2312", "gb2312", &kGbkTable, kGbkLeads, 1, kGbkTrails, 2},
    {Charset::kGbk, "GBK", "gbk", &kGbkTable, kGbkLeads, 1, kGbkTrails, 2},
    {Charset::kBig5, "Big5", "big5", &kBig5Table, kGbkLeads, 1, kBig5Trails, 2},
    {Charset::kShiftJis, "Shift-JIS", "sjis", &kShiftJisTable, kShiftJisLeads, 2, kShiftJisTrails,
     2},
    {Charset::kEucKr, "EUC-KR", "euc-kr", &kEucKrTable, kGbkLeads, 1, kEucKrTrails, 3},
    {Charset::kUnicode, "Unicode", "unicode", nullptr, nullptr, 0, nullptr, 0},
};

constexpr CodeSpace kSpaces[] = {CodeSpace(kDescriptions[0]), CodeSpace(kDescriptions[1]),
                                 CodeSpace(kDescriptions[2]), CodeSpace(kDescriptions[3]),
                                 CodeSpace(kDescriptions[4]), CodeSpace(kDescriptions[5])};

}  // namespace

Charset CodeSpace::charset() const { return d_.charset; }
const char* CodeSpace::name() const { return d_.name; }
const char* CodeSpace::optionName() const { return d_.optionName; }

// 0x7F counts as a code that can be selected, though Assigns gives it no character.
bool CodeSpace::IsSingleByteCode(unsigned byte) const {
  if (byte >= 0x20 && byte <= 0x7F) return true;
  return d_.charset == Charset::kShiftJis && byte >= kFirstKatakanaByte &&
         byte <= kLastKatakanaByte;
}

bool CodeSpace::IsLeadByte(unsigned byte) const { return InRanges(byte, d_.leads, d_.leadCount); }

bool CodeSpace::IsTrailByte(unsigned byte) const {
  return InRanges(byte, d_.trails, d_.trailCount);
}

// Returns the bytes consumed, or 0 with the code left untouched when the text is empty or, in
// Unicode, unreadable. A successful read does not mean the charset holds the code; that is for
// Holds to say.
std::size_t CodeSpace::ReadCode(std::string_view bytes, GlyphCode* code) const {
  if (bytes.empty()) return 0;
  if (!d_.table) {
    char32_t c = 0;
    const std::size_t length = Utf8Read(bytes, &c);
    // A valid four-byte sequence is refused as well, since its character lies beyond the last code
    // point handled here.
    if (length == 0 || c > kLastBmpCodePoint) return 0;
    *code = GlyphCode{static_cast<unsigned>(c), c < 0x80};
    return length;
  }
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // The driver takes the byte after a lead byte as its trail, whatever it is.
  if (IsLeadByte(lead) && bytes.size() >= 2) {
    *code = GlyphCode::OfBytes(lead, static_cast<unsigned char>(bytes[1]));
    return 2;
  }
  *code = GlyphCode{lead, true};
  // Also reached by a lead byte at the very end of the text, which becomes a single-byte code that
  // Holds refuses.
  return 1;
}

// 0xE9 is a single byte in the table charsets, but in Unicode it is a code point that takes two
// UTF-8 bytes.
GlyphCode CodeSpace::CodeOfValue(unsigned value) const {
  return GlyphCode{value, value < (d_.table ? 0x100u : 0x80u)};
}

std::string CodeSpace::BytesOf(GlyphCode code) const {
  std::string bytes;
  if (!d_.table) {
    AppendUtf8(code.value, &bytes);
  } else if (code.singleByte) {
    bytes += static_cast<char>(code.value);
  } else {
    bytes += static_cast<char>(code.value >> 8);
    bytes += static_cast<char>(code.value & 0xFF);
  }
  return bytes;
}

bool CodeSpace::Holds(GlyphCode code) const {
  if (code.singleByte) return code.value < 0x100 && IsSingleByteCode(code.value);
  if (!d_.table) return code.value >= 0x80 && IsUnicodeCode(code.value);
  if (code.value > 0xFFFF) return false;
  // Must come before the map lookup: the shared GBK table would let in codes outside the GB2312
  // grid.
  if (d_.charset == Charset::kGb2312) return IsGb2312GridCode(code.value);
  return MapsOf(*d_.table).characterOf[code.value] != 0;
}

bool CodeSpace::Assigns(GlyphCode code) const {
  if (!Holds(code) || code.value == 0x7F) return false;
  // For the other charsets Holds has already looked in the table; only the GB2312 grid has
  // positions without a character.
  if (d_.charset != Charset::kGb2312 || code.singleByte) return true;
  for (const GbkRun& run : kGb2312AssignedRuns) {
    if (run.lead == code.high() && code.low() >= run.firstTrail && code.low() <= run.lastTrail)
      return true;
  }
  return false;
}

// Does not ask Holds, so under GB2312 a GBK code outside the grid still gives its character. 0
// means none, but it is also the answer for code 0, which callers must tell apart themselves.
char32_t CodeSpace::CharacterOf(GlyphCode code) const {
  if (!d_.table) return code.value <= kLastBmpCodePoint ? code.value : 0;
  if (code.singleByte) {
    if (code.value < 0x80) return code.value;
    const bool katakana = d_.charset == Charset::kShiftJis && code.value >= kFirstKatakanaByte &&
                          code.value <= kLastKatakanaByte;
    // In Shift-JIS 0xB1 is 0x10 past the first katakana byte and gives U+FF71.
    return katakana ? kFirstHalfWidthKatakana + (code.value - kFirstKatakanaByte) : 0;
  }
  return code.value <= 0xFFFF ? MapsOf(*d_.table).characterOf[code.value] : 0;
}

// True means only that a code was found; Holds may still refuse it, as it does the euro sign's
// 0x80.
bool CodeSpace::CodeOf(char32_t character, GlyphCode* code) const {
  if (character < 0x80) return *code = GlyphCode{character, true}, true;
  if (character > kLastBmpCodePoint) return false;
  if (!d_.table) return *code = GlyphCode{character, false}, true;
  // Code page 936 writes the euro sign as the single byte 0x80, which no export holds.
  if (d_.table == &kGbkTable && character == kEuroSign) return *code = GlyphCode{0x80, true}, true;
  // Unsigned, so a character below U+FF61 wraps to a huge value; the range test below checks the
  // lower end as well. U+FF71 gives 0x10 and so the byte 0xB1.
  const char32_t katakana = character - kFirstHalfWidthKatakana;
  if (d_.charset == Charset::kShiftJis && character >= kFirstHalfWidthKatakana &&
      katakana <= kLastKatakanaByte - kFirstKatakanaByte) {
    return *code = GlyphCode{kFirstKatakanaByte + katakana, true}, true;
  }
  const std::uint16_t found = MapsOf(*d_.table).codeOf[character];
  if (found == 0) return false;
  *code = GlyphCode{found, false};
  return true;
}

// The returned space is a static object. A reference taken from CurrentCodeSpace keeps its charset
// even if g_charset changes later.
const CodeSpace& CodeSpaceOf(Charset charset) { return kSpaces[static_cast<int>(charset)]; }

const CodeSpace& CurrentCodeSpace() { return CodeSpaceOf(g_charset); }

GlyphCode GlyphCodeOfText(std::string_view codeText) {
  // Stays as code 0 when ReadCode reads nothing, so empty or broken text gives 0. Only the first
  // code of the text is read.
  GlyphCode code{0, true};
  CurrentCodeSpace().ReadCode(codeText, &code);
  return code;
}

unsigned CodeOfText(std::string_view codeText) { return GlyphCodeOfText(codeText).value; }

char32_t CharacterOfText(std::string_view codeText) {
  return CurrentCodeSpace().CharacterOf(GlyphCodeOfText(codeText));
}

}  // namespace gw

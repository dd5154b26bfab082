// Each charset's table against glibc's iconv, pair by pair and character by character: which codes
// hold a character, which one, and which code a character is written as.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "code_space.h"

namespace gw {
namespace {

struct TableCase {
  Charset charset;
  const char* iconvName;
  int twoByteCodes;  // the codes of the table, the user-defined areas left out
};

constexpr TableCase kTables[] = {
    {Charset::kGbk, "GBK", 21791},
    {Charset::kBig5, "CP950", 13503},
    {Charset::kShiftJis, "CP932", 7724},
    {Charset::kEucKr, "CP949", 17048},
};

bool IsPrivateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// The one character iconv makes of the bytes, or 0 when it makes none or more than one.
char32_t Decoded(iconv_t cd, const std::string& bytes) {
  char out[16];
  char* in = const_cast<char*>(bytes.data());
  char* outPtr = out;
  std::size_t inLeft = bytes.size(), outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
      outPtr - out != 4)
    return 0;
  char32_t c;
  std::memcpy(&c, out, 4);
  return c;
}

// The bytes iconv writes the character as, or empty when it has none.
std::string Encoded(iconv_t cd, char32_t c) {
  char in[4], out[16];
  std::memcpy(in, &c, 4);
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 4, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, outPtr);
}

class CodeTablesTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(CodeTablesTest, EveryTwoByteCodeHoldsTheCharacterIconvReads) {
  const TableCase& table = GetParam();
  const CodeSpace& space = CodeSpaceOf(table.charset);
  iconv_t cd = iconv_open("UTF-32LE", table.iconvName);
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int held = 0, disagreements = 0;
  for (unsigned lead = 0x81; lead <= 0xFF; ++lead) {
    for (unsigned trail = 1; trail <= 0xFF; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      char32_t expected = Decoded(cd, bytes);
      if (IsPrivateUse(expected)) expected = 0;
      const GlyphCode code = GlyphCode::OfBytes(static_cast<int>(lead), static_cast<int>(trail));
      held += space.Holds(code);
      if (space.CharacterOf(code) != expected || space.Holds(code) != (expected != 0)) {
        if (++disagreements <= 5)
          ADD_FAILURE() << table.iconvName << std::hex << " 0x" << code.value << ": iconv "
                        << static_cast<unsigned>(expected) << ", table "
                        << static_cast<unsigned>(space.CharacterOf(code));
      }
    }
  }
  iconv_close(cd);
  EXPECT_EQ(held, table.twoByteCodes) << table.iconvName;
}

TEST_P(CodeTablesTest, EveryCharacterIsWrittenAsIconvWritesIt) {
  const TableCase& table = GetParam();
  const CodeSpace& space = CodeSpaceOf(table.charset);
  iconv_t cd = iconv_open(table.iconvName, "UTF-32LE");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int disagreements = 0;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string bytes = Encoded(cd, c);
    GlyphCode code;
    const bool found = space.CodeOf(c, &code);
    // The table writes a character as iconv does when iconv gives one of the table's codes, or a
    // single byte the charset keeps as a code of its own; anything else has no code. (CP932
    // writes ¥ and ‾ as the ASCII bytes 0x5C and 0x7E, which the export draws as \ and ~.)
    GlyphCode expected;
    bool expectFound =
        space.ReadCode(bytes, &expected) == bytes.size() && !bytes.empty() &&
        (expected.singleByte ? (expected.value >= 0x80 && space.IsSingleByteCode(expected.value)) ||
                                   (table.charset == Charset::kGbk && c == 0x20AC)
                             : space.Holds(expected));
    if (found != expectFound || (found && !(code == expected))) {
      if (++disagreements <= 5)
        ADD_FAILURE() << table.iconvName << std::hex << " U+" << static_cast<unsigned>(c)
                      << ": iconv 0x" << (expectFound ? expected.value : 0) << ", table 0x"
                      << (found ? code.value : 0);
    }
  }
  iconv_close(cd);
}

INSTANTIATE_TEST_SUITE_P(Charsets, CodeTablesTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) {
                           std::string name = info.param.iconvName;
                           return name;
                         });

// Shift-JIS keeps the half-width katakana as single bytes, as code page 932 reads them.
TEST(ShiftJisTest, HalfWidthKatakanaAreSingleByteCodes) {
  const CodeSpace& space = CodeSpaceOf(Charset::kShiftJis);
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string bytes(1, static_cast<char>(byte));
    const bool katakana = byte >= 0xA1 && byte <= 0xDF;
    EXPECT_EQ(space.IsSingleByteCode(byte), katakana) << std::hex << byte;
    EXPECT_EQ(space.IsLeadByte(byte), !katakana && byte >= 0x81 && byte <= 0xFC && byte != 0xA0)
        << std::hex << byte;
    if (katakana) {
      EXPECT_EQ(static_cast<unsigned>(space.CharacterOf(GlyphCode{byte, true})),
                static_cast<unsigned>(Decoded(cd, bytes)))
          << std::hex << byte;
      GlyphCode code;
      ASSERT_TRUE(space.CodeOf(Decoded(cd, bytes), &code));
      EXPECT_EQ(code, (GlyphCode{byte, true}));
    }
  }
  iconv_close(cd);
}

// What each charset's strings hold, read back as the target's driver reads them.
TEST(CodeSpaceTest, TheDriversReadingOfEachCharset) {
  const struct {
    Charset charset;
    std::string bytes;
    unsigned value;
    bool singleByte;
    std::size_t length;
  } cases[] = {
      {Charset::kGbk, "\xB0\xA1", 0xB0A1, false, 2},
      {Charset::kBig5, "\xA4\x40", 0xA440, false, 2},
      {Charset::kShiftJis, "\xB1", 0xB1, true, 1},  // half-width katakana
      {Charset::kShiftJis, "\x88\x9F", 0x889F, false, 2},
      {Charset::kShiftJis, "\xA0", 0xA0, true, 1},  // no lead byte
      {Charset::kEucKr, "\xB0\xA1", 0xB0A1, false, 2},
      {Charset::kUnicode, "\xC2\xA9", 0xA9, false, 2},  // ©: a code point, not a byte
      {Charset::kUnicode, "\xE6\xB8\xA9", 0x6E29, false, 3},
      {Charset::kUnicode, "A", 0x41, true, 1},
      {Charset::kUnicode, "\xF0\x9F\x98\x80", 0, true, 0},  // beyond 16 bits: no code
  };
  for (const auto& c : cases) {
    const CodeSpace& space = CodeSpaceOf(c.charset);
    GlyphCode code;
    EXPECT_EQ(space.ReadCode(c.bytes, &code), c.length) << space.name() << " " << c.value;
    if (c.length == 0) continue;
    EXPECT_EQ(code, (GlyphCode{c.value, c.singleByte})) << space.name();
    EXPECT_EQ(space.BytesOf(code), c.bytes) << space.name();
  }
}

}  // namespace
}  // namespace gw

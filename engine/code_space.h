// The code spaces the target's driver can walk, as data: which bytes make a code, which codes hold
// a character and which one. Writers, readers and surfaces all ask this one description.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

// GB2312 is what the dialogs export; the command line may ask for any of them.
enum class Charset { kGb2312, kGbk, kBig5, kShiftJis, kEucKr, kUnicode };

// A code as the file holds it: a single byte, lead * 256 + trail, or a code point of the Basic
// Multilingual Plane, and whether the target's strings hold it as one byte.
struct GlyphCode {
  unsigned value = 0;
  bool singleByte = true;

  // The single byte and 0, or the lead and trail bytes.
  static GlyphCode OfBytes(int first, int second) {
    return second == 0 ? GlyphCode{static_cast<unsigned>(first), true}
                       : GlyphCode{static_cast<unsigned>(first << 8 | second), false};
  }
  bool isSingleByte() const { return singleByte; }
  // The byte pair naming the code in identifiers and range records: "00" and a single byte.
  unsigned high() const { return value >> 8; }
  unsigned low() const { return value & 0xFF; }
  bool operator==(const GlyphCode&) const = default;
};

class CodeSpace {
 public:
  struct Description;
  explicit constexpr CodeSpace(const Description& description) : d_(description) {}

  Charset charset() const;
  // As messages name it ("Big5") and as --charset takes it ("big5").
  const char* name() const;
  const char* optionName() const;

  // Single-byte codes a file may hold: printable ASCII and DEL, and for Shift-JIS the half-width
  // katakana 0xA1..0xDF.
  bool IsSingleByteCode(unsigned byte) const;
  // True for a byte that starts a two-byte code in the target's strings.
  bool IsLeadByte(unsigned byte) const;
  // True for a byte the charset uses after a lead byte.
  bool IsTrailByte(unsigned byte) const;

  // The code at the start of the bytes as the target's driver reads it, and how many bytes it
  // takes (0 for none: empty, or a code point Unicode can't be given as 16 bits or broken UTF-8).
  std::size_t ReadCode(std::string_view bytes, GlyphCode* code) const;
  // The code a value of the file stands for (a range record's bound, a record's name).
  GlyphCode CodeOfValue(unsigned value) const;
  // The code's bytes in the target's strings: one byte, lead and trail, or UTF-8.
  std::string BytesOf(GlyphCode code) const;

  // True for the codes an export of the charset may hold: its single-byte codes and the two-byte
  // codes it gives a character (GB2312: every position of its grid; Unicode: every code point of
  // the Basic Multilingual Plane but controls, surrogates and noncharacters).
  bool Holds(GlyphCode code) const;
  // True for the codes the charset gives a character: not DEL, nor the positions of the GB2312
  // grid that GB2312 leaves empty, which show a font's missing-glyph shape on Windows too.
  bool Assigns(GlyphCode code) const;
  // The code's character, or 0 when it has none.
  char32_t CharacterOf(GlyphCode code) const;
  // The code the charset writes the character as, when it has one, whether or not an export of
  // the charset holds it (GB2312's codes are GBK's).
  bool CodeOf(char32_t character, GlyphCode* code) const;

 private:
  const Description& d_;
};

const CodeSpace& CodeSpaceOf(Charset charset);

// The charset an export writes; the dialogs' GB2312 unless a front end chose another.
extern Charset g_charset;
const CodeSpace& CurrentCodeSpace();

// A code's text is its bytes in the current charset (UTF-8 for Unicode); the code it holds, and
// the code's character (0: none).
unsigned CodeOfText(std::string_view codeText);
GlyphCode GlyphCodeOfText(std::string_view codeText);
char32_t CharacterOfText(std::string_view codeText);

// The highest code point a file's 16-bit codes hold.
inline constexpr char32_t kLastBmpCodePoint = 0xFFFF;

}  // namespace gw

// Room cli/text/: text in the encodings the command meets (UTF-8, GBK, any a source file uses);
// may use the engine, iconv or Windows code pages, and windows/.
// Conversions between the GBK bytes the engine works in and the UTF-8 and Unicode around it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gw::cli {

// Whole-text conversions; false (and no output) when any character does not convert.
bool Utf8ToGbk(std::string_view utf8, std::string* gbk);
bool GbkToUtf8(std::string_view gbk, std::string* utf8);

struct GbkText {
  std::string gbk;                         // every character that GBK holds
  std::vector<std::string> unconvertible;  // the characters it does not hold, each once
};

// Converts a typed text character by character; false (and the offset of the first broken
// sequence in badOffset) only when it is not valid UTF-8: broken or overlong sequences, surrogates
// and code points beyond U+10FFFF.
bool TextToGbk(std::string_view utf8, GbkText* text, std::size_t* badOffset = nullptr);

// Bytes in the code page 936 character at the start of the text: 2 for a lead byte 0x81..0xFE
// followed by a trail byte 0x40..0x7E or 0x80..0xFE, else 1 (ASCII, the euro sign 0x80, 0xFF and
// stray bytes); 0 for an empty text.
std::size_t GbkCharacterLength(std::string_view gbk);

// One UTF-8 character's GBK bytes, with the converter kept open from one character to the next.
class GbkEncoder {
 public:
  GbkEncoder();
  ~GbkEncoder();
  GbkEncoder(const GbkEncoder&) = delete;
  GbkEncoder& operator=(const GbkEncoder&) = delete;
  // False when GBK has no code for the character.
  bool Encode(std::string_view utf8Character, std::string* gbk);

 private:
  void* iconv_;
};

// The Unicode character of one GBK character (1 or 2 bytes), or 0 when it has none.
class GbkDecoder {
 public:
  GbkDecoder();
  ~GbkDecoder();
  GbkDecoder(const GbkDecoder&) = delete;
  GbkDecoder& operator=(const GbkDecoder&) = delete;
  char32_t CodePoint(std::string_view gbkCharacter);

 private:
  void* iconv_;
};

}  // namespace gw::cli

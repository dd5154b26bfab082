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

// Converts a typed text character by character; false only when it is not valid UTF-8.
bool TextToGbk(std::string_view utf8, GbkText* text);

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

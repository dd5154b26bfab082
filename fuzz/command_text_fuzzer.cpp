// Texts as the command reads them (UTF-8 from an editor's file) through the conversion to GBK:
// broken UTF-8 is refused as a whole; every character of the text is either converted, in its
// place, or listed once as one GBK lacks; what converts decodes back to characters the surface
// can look up.
//
// Input: the text file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "code_selection.h"
#include "fuzz_support.h"
#include "gbk.h"
#include "text_oracle.h"

namespace gw::fuzz {
namespace {

struct Tally {
  long valid = 0;
  long refused = 0;
  long convertedBeyondAscii = 0;  // characters
  long unconvertible = 0;         // characters listed
  ~Tally() {
    std::fprintf(stderr,
                 "command texts: %ld converted and checked (%ld characters beyond ASCII converted, "
                 "%ld listed as not in GBK), %ld refused as broken UTF-8\n",
                 valid, convertedBeyondAscii, unconvertible, refused);
    EndRun("command_text_fuzzer", 0,
           {{convertedBeyondAscii > 0, "converted a character beyond ASCII"},
            {unconvertible > 0, "listed a character GBK lacks"},
            {refused > 0, "refused broken UTF-8"}});
  }
};
Tally g_tally;

// Length of the well-formed UTF-8 sequence at the start of text (RFC 3629), 0 when there is none.
std::size_t WellFormedLength(std::string_view text) {
  const auto b = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    return i < text.size() && b(i) >= low && b(i) <= high;
  };
  const unsigned lead = b(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead == 0xE0) return continuation(1, 0xA0) && continuation(2) ? 3 : 0;
  if (lead == 0xED) return continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
  if (lead >= 0xE1 && lead <= 0xEF) return continuation(1) && continuation(2) ? 3 : 0;
  if (lead == 0xF0) return continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
  if (lead >= 0xF1 && lead <= 0xF3)
    return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
  if (lead == 0xF4)
    return continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
  return 0;
}

bool IsWellFormed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = WellFormedLength(text.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Each character of the text, in order: ASCII as itself, one GBK holds as its GBK bytes, any
// other listed once, in the order of its first appearance. Nothing is dropped or added.
void CheckEveryCharacterAccountedFor(std::string_view utf8, const cli::GbkText& text) {
  std::string gbk;
  std::vector<std::string> unconvertible;
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t character = 0;
    const std::size_t length = DecodeUtf8At(utf8.substr(at), &character);
    Require(length > 0, "a converted text holds a broken sequence");
    const std::string bytes(utf8.substr(at, length));
    at += length;
    std::string converted;
    if (character < 0x80) {
      gbk += bytes;
    } else if (cli::Utf8ToGbk(bytes, &converted)) {
      gbk += converted;
      ++g_tally.convertedBeyondAscii;
    } else if (std::find(unconvertible.begin(), unconvertible.end(), bytes) ==
               unconvertible.end()) {
      unconvertible.push_back(bytes);
      ++g_tally.unconvertible;
    }
  }
  Require(text.gbk == gbk,
          "the converted text is not the text's characters that GBK holds, in order");
  Require(text.unconvertible == unconvertible,
          "the characters listed as not in GBK are not exactly those of the text, in order");
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  const std::string_view utf8(reinterpret_cast<const char*>(data), size);
  cli::GbkText text;
  const bool converted = cli::TextToGbk(utf8, &text);
  Require(converted == IsWellFormed(utf8),
          converted ? "broken UTF-8 was converted" : "well-formed UTF-8 was refused");
  if (!converted) {
    ++g_tally.refused;
    return;
  }
  ++g_tally.valid;
  CheckEveryCharacterAccountedFor(utf8, text);
  for (std::size_t i = 0; i < text.unconvertible.size(); ++i) {
    const std::string& character = text.unconvertible[i];
    Require(!character.empty() && WellFormedLength(character) == character.size(),
            "an unconvertible entry is not one character");
    Require(utf8.find(character) != std::string_view::npos,
            "an unconvertible entry is not in the text");
    for (std::size_t j = 0; j < i; ++j)
      Require(text.unconvertible[j] != character, "a character is listed twice");
    std::string gbk;
    Require(!cli::Utf8ToGbk(character, &gbk), "a character GBK holds was listed as unconvertible");
  }
  // What converted reads back as UTF-8 and converts to the same bytes again.
  std::string back;
  Require(cli::GbkToUtf8(text.gbk, &back), "the converted text does not read back from GBK");
  std::string again;
  Require(cli::Utf8ToGbk(back, &again) && again == text.gbk,
          "the converted text does not convert again the same");
  // Every character beyond ASCII decodes to the character the surface will look up. Code page
  // 936 has one single byte above ASCII: 0x80, the euro sign.
  static cli::GbkDecoder decoder;
  for (std::size_t at = 0; at < text.gbk.size();) {
    const auto byte = static_cast<unsigned char>(text.gbk[at]);
    const std::size_t length = byte >= 0x81 && byte <= 0xFE ? 2 : 1;
    Require(at + length <= text.gbk.size(), "the converted text ends inside a character");
    if (byte >= 0x80)
      Require(decoder.CodePoint(text.gbk.substr(at, length)) != 0,
              "a converted character does not decode");
    at += length;
  }
  ClearAll();
  Require(SetCharsFromText(text.gbk), "the selection refused the converted text");
  ClearAll();
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::RunOne(data, size);
  return 0;
}

// Prints what the command's GBK conversions make of every GBK code and every Unicode character,
// one line each. Built on Linux (iconv) and for Windows (code page 936), the two printouts must be
// equal byte for byte. Also checks that the decoder gives a character exactly for the codes the
// engine lists as assigned.
// Usage: gbk_table > table.txt   (exit status 1 when the decoder and the engine disagree)
#include <cstdint>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "code_selection.h"
#include "gbk.h"

namespace {

std::string Hex(std::string_view bytes) {
  std::string text;
  char digits[4];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    text += digits;
  }
  return text;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | c >> 6);
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | c >> 12);
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | c >> 18);
    *out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Each code as the decoder and the whole-text conversion read it.
int PrintCodes() {
  int disagreements = 0;
  gw::cli::GbkDecoder decoder;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const bool single = code <= 0xFF;
    if (!single && (code >> 8) < 0x81) continue;
    std::string bytes;
    if (!single) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    const char32_t decoded = decoder.CodePoint(bytes);
    std::string utf8;
    const bool converted = gw::cli::GbkToUtf8(bytes, &utf8);
    std::printf("code %s -> U+%04X %s\n", Hex(bytes).c_str(), static_cast<unsigned>(decoded),
                converted ? Hex(utf8).c_str() : "-");
    const auto lead = static_cast<std::uint8_t>(code >> 8);
    const auto trail = static_cast<std::uint8_t>(code & 0xFF);
    if (!single && gw::cli::GbkCharacterLength(bytes) == 2 &&
        (decoded != 0) != gw::IsGbkAssigned(lead, trail)) {
      std::fprintf(stderr, "  the decoder %s 0x%04X, which the engine lists as %s\n",
                   decoded ? "reads" : "gives no character for", code,
                   decoded ? "unassigned" : "assigned");
      ++disagreements;
    }
  }
  return disagreements;
}

// Each character as the whole-text conversion and the typed-text conversion write it.
void PrintCharacters() {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Every character of the BMP and of the language tags, a sample of the other planes.
    const bool tags = c >= 0xE0000 && c <= 0xE00FF;
    if ((c >= 0xD800 && c <= 0xDFFF) || (c > 0xFFFF && c % 0x100 != 0 && !tags)) continue;
    std::string utf8, gbk;
    AppendUtf8(c, &utf8);
    const bool converted = gw::cli::Utf8ToGbk(utf8, &gbk);
    gw::cli::GbkText text;
    const bool valid = gw::cli::TextToGbk(utf8, &text);
    std::printf("char U+%04X -> %s %s%s\n", static_cast<unsigned>(c),
                converted ? Hex(gbk).c_str() : "-", valid ? Hex(text.gbk).c_str() : "invalid",
                text.unconvertible.empty() ? "" : " unconvertible");
  }
}

// Texts that are not UTF-8, and where each conversion stops.
void PrintBrokenTexts() {
  const std::string texts[] = {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",     "\xF4\x90\x80\x80",
                               "ab\xFF",   "\xE5\x95",     "\xE5\x95\x8A\x80", "\xE5\x95\x8A\xE5"};
  for (const std::string& text : texts) {
    std::string gbk;
    gw::cli::GbkText converted;
    std::size_t offset = 99;
    const bool valid = gw::cli::TextToGbk(text, &converted, &offset);
    std::printf("text %s -> whole %s, typed %s at %u\n", Hex(text).c_str(),
                gw::cli::Utf8ToGbk(text, &gbk) ? Hex(gbk).c_str() : "-",
                valid ? "valid" : "invalid", valid ? 0u : static_cast<unsigned>(offset));
  }
}

}  // namespace

int main() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on Linux, no CR added
#endif
  const int disagreements = PrintCodes();
  PrintCharacters();
  PrintBrokenTexts();
  if (disagreements) std::fprintf(stderr, "  %d code(s) disagree\n", disagreements);
  return disagreements == 0 ? 0 : 1;
}

// GBK conversions through Windows' code page 936, held to what iconv's GBK converts: no best-fit
// characters, no character for the user-defined areas, the euro sign as the single byte 0x80, and
// the language tags U+E0000..U+E007F dropped.
#include <windows.h>

#include "code_selection.h"
#include "gbk.h"
#include "gbk_text.h"
#include "utf8.h"

namespace gw::cli {

namespace {

constexpr std::uint8_t kEuroSign = 0x80;

// True when every character is ASCII, the euro sign or a two-byte code GBK assigns: what iconv's
// GBK reads.
bool IsAssignedGbkText(std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size();) {
    const auto lead = static_cast<std::uint8_t>(gbk[i]);
    if (lead <= kEuroSign) {
      ++i;
      continue;
    }
    if (i + 1 >= gbk.size() || !IsGbkAssigned(lead, static_cast<std::uint8_t>(gbk[i + 1])))
      return false;
    i += 2;
  }
  return true;
}

// UTF-16 to code page 936 without best-fit replacements; false when any character has no code.
bool GbkFromWide(const std::wstring& wide, std::string* gbk) {
  gbk->clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  BOOL defaulted = FALSE;
  const int length = WideCharToMultiByte(win::kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                         nullptr, 0, nullptr, &defaulted);
  if (length <= 0 || defaulted) return false;
  gbk->resize(static_cast<std::size_t>(length));
  if (WideCharToMultiByte(win::kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, gbk->data(),
                          length, nullptr, &defaulted) != length ||
      defaulted) {
    return false;
  }
  // A code that reads back as another character is a best fit all the same.
  std::wstring back;
  return IsAssignedGbkText(*gbk) && win::StrictWideFrom(win::kGbkCodePage, *gbk, &back) &&
         back == wide;
}

bool Utf8FromWide(const std::wstring& wide, std::string* utf8) {
  utf8->clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr,
                                         0, nullptr, nullptr);
  if (length <= 0) return false;
  utf8->resize(static_cast<std::size_t>(length));
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8->data(), length,
                             nullptr, nullptr) == length;
}

// iconv converts the language tag characters U+E0000..U+E007F to nothing; a text must select the
// same characters on every platform.
void DropLanguageTags(std::wstring* wide) {
  std::wstring kept;
  for (std::size_t i = 0; i < wide->size(); ++i) {
    if ((*wide)[i] == 0xDB40 && i + 1 < wide->size() && (*wide)[i + 1] >= 0xDC00 &&
        (*wide)[i + 1] <= 0xDC7F) {
      ++i;
      continue;
    }
    kept += (*wide)[i];
  }
  *wide = std::move(kept);
}

// Whole UTF-8 sequences only, each checked as TextToGbk checks them.
bool IsUtf8(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t length = Utf8Length(utf8.substr(pos));
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

}  // namespace

bool Utf8ToGbk(std::string_view utf8, std::string* gbk) {
  std::wstring wide;
  std::string converted;
  if (!IsUtf8(utf8) || !win::StrictWideFrom(CP_UTF8, utf8, &wide)) return false;
  DropLanguageTags(&wide);
  if (!GbkFromWide(wide, &converted)) return false;
  *gbk = std::move(converted);
  return true;
}

bool GbkToUtf8(std::string_view gbk, std::string* utf8) {
  std::wstring wide;
  std::string converted;
  if (!IsAssignedGbkText(gbk) || !win::StrictWideFrom(win::kGbkCodePage, gbk, &wide) ||
      !Utf8FromWide(wide, &converted)) {
    return false;
  }
  *utf8 = std::move(converted);
  return true;
}

// The code page needs no open state; the members the iconv build keeps stay unused.
GbkEncoder::GbkEncoder() : iconv_(nullptr) {}

GbkEncoder::~GbkEncoder() = default;

bool GbkEncoder::Encode(std::string_view utf8Character, std::string* gbk) {
  return Utf8ToGbk(utf8Character, gbk);
}

GbkDecoder::GbkDecoder() : iconv_(nullptr) {}

GbkDecoder::~GbkDecoder() = default;

char32_t GbkDecoder::CodePoint(std::string_view gbkCharacter) {
  if (gbkCharacter.empty() || GbkCharacterLength(gbkCharacter) != gbkCharacter.size() ||
      !IsAssignedGbkText(gbkCharacter)) {
    return 0;
  }
  std::wstring wide;
  if (!win::StrictWideFrom(win::kGbkCodePage, gbkCharacter, &wide) || wide.size() != 1) return 0;
  return static_cast<char32_t>(wide[0]);
}

}  // namespace gw::cli

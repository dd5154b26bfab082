// Conversions from any encoding through Windows' code pages, by the names iconv gives them.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "charset.h"
#include "gbk_text.h"
#include "utf8.h"

namespace gw::cli {

namespace {

struct NamedCodePage {
  const char* name;  // lower case, without '-' and '_'
  UINT codePage;
};

// The encodings source files are kept in, under their usual iconv names.
constexpr NamedCodePage kCodePages[] = {
    {"big5", 950},         {"cp950", 950},        {"big5hkscs", 951},    {"gb18030", 54936},
    {"gbk", 936},          {"cp936", 936},        {"gb2312", 936},       {"euccn", 936},
    {"shiftjis", 932},     {"sjis", 932},         {"cp932", 932},        {"eucjp", 20932},
    {"euckr", 949},        {"cp949", 949},        {"uhc", 949},          {"koi8r", 20866},
    {"koi8u", 21866},      {"iso88591", 28591},   {"latin1", 28591},     {"iso88592", 28592},
    {"iso88595", 28595},   {"iso88597", 28597},   {"iso885915", 28605},  {"cp1250", 1250},
    {"cp1251", 1251},      {"cp1252", 1252},      {"cp1253", 1253},      {"cp1254", 1254},
    {"cp1255", 1255},      {"cp1256", 1256},      {"cp1257", 1257},      {"cp1258", 1258},
    {"windows1250", 1250}, {"windows1251", 1251}, {"windows1252", 1252}, {"cp437", 437},
    {"cp850", 850},        {"cp866", 866},        {"tis620", 874},       {"cp874", 874},
    {"utf8", CP_UTF8},     {"utf7", 65000},
};

bool CodePageOf(const std::string& encoding, UINT* codePage) {
  std::string key;
  for (const char c : encoding) {
    if (c != '-' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const NamedCodePage& known : kCodePages) {
    if (key == known.name) return *codePage = known.codePage, true;
  }
  return false;
}

void AppendWide(const std::wstring& wide, std::string* utf8) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    AppendUtf8(c, utf8);
  }
}

// Character by character, so that a byte that does not read costs only itself: a character is
// one byte, or two after a lead byte of a double-byte code page, or up to four for GB18030.
void ConvertPiecewise(UINT codePage, std::string_view bytes, std::string* utf8) {
  std::wstring wide;
  for (std::size_t at = 0; at < bytes.size();) {
    bool read = false;
    for (std::size_t length = 1; length <= 4 && at + length <= bytes.size() && !read; ++length) {
      if (win::StrictWideFrom(codePage, bytes.substr(at, length), &wide)) {
        AppendWide(wide, utf8);
        at += length;
        read = true;
      }
    }
    if (!read) *utf8 += kUnreadByte, ++at;
  }
}

}  // namespace

bool CanConvertFrom(const std::string& encoding) {
  UINT codePage = 0;
  return CodePageOf(encoding, &codePage) && IsValidCodePage(codePage);
}

bool ConvertToUtf8(std::string_view bytes, const std::string& encoding, std::string* utf8) {
  UINT codePage = 0;
  if (!CodePageOf(encoding, &codePage) || !IsValidCodePage(codePage)) return false;
  std::wstring wide;
  utf8->clear();
  if (win::StrictWideFrom(codePage, bytes, &wide)) {
    AppendWide(wide, utf8);
  } else {
    ConvertPiecewise(codePage, bytes, utf8);
  }
  return true;
}

}  // namespace gw::cli

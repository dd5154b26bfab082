// Conversions between the GBK bytes the engine keeps and the UTF-16 that Windows is given.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace gw::win {

// Every GBK text goes through this code page, whatever code page the system runs with.
inline constexpr UINT kGbkCodePage = 936;

std::wstring WideFromGbk(std::string_view gbk);
std::string GbkFromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view utf8);
// The UTF-16 of bytes in a code page when every one of them reads; false (and nothing) otherwise.
bool StrictWideFrom(UINT codePage, std::string_view bytes, std::wstring* wide);

// Cuts a GBK text to at most maxBytes bytes without splitting a two-byte character.
std::string CutGbk(std::string gbk, std::size_t maxBytes);

// The control's text in GBK, at most maxBytes bytes.
std::string ReadGbkText(HWND dialog, int controlId, std::size_t maxBytes);
void SetUtf8Text(HWND dialog, int controlId, std::string_view utf8);
// A modal message with one OK button; the texts are UTF-8.
void ShowUtf8Message(HWND owner, std::string_view text, std::string_view caption);

}  // namespace gw::win

// Code page 936 and UTF-8 conversions for everything the front end hands to Windows.
#include "gbk_text.h"

#include <vector>

#include "code_space.h"

namespace gw::win {

namespace {

// Asks for the length first, then converts into a string of exactly that size. The byte count is
// passed explicitly, so the view needs no terminator and none is counted. With flags 0, malformed
// bytes don't make the call fail; StrictWideFrom is the variant that refuses them.
std::wstring WideFrom(UINT codePage, std::string_view bytes) {
  // The API reports a zero size as an error, so empty input is answered here.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

// The dialogs' texts are GBK: the engine's description of it says which bytes lead.
bool IsGbkLeadByte(unsigned char byte) { return CodeSpaceOf(Charset::kGbk).IsLeadByte(byte); }

}  // namespace

std::wstring WideFromGbk(std::string_view gbk) { return WideFrom(kGbkCodePage, gbk); }

std::wstring WideFromUtf8(std::string_view utf8) { return WideFrom(CP_UTF8, utf8); }

// A character that code page 936 lacks is replaced by a substitute, and the caller isn't told.
std::string GbkFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(kGbkCodePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string gbk(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kGbkCodePage, 0, wide.data(), size, gbk.data(), length, nullptr, nullptr);
  return gbk;
}

// Walks from the start because a trail byte can have a lead byte's value, so the bytes around the
// cut alone don't show where a character begins. With D6 D0 CE C4 and maxBytes 3, end goes to 2,
// the next step would reach 4, and two bytes remain.
std::string CutGbk(std::string gbk, std::size_t maxBytes) {
  if (gbk.size() <= maxBytes) return gbk;
  std::size_t end = 0;
  while (end < gbk.size()) {
    const std::size_t next =
        IsGbkLeadByte(static_cast<unsigned char>(gbk[end])) ? end + 2 : end + 1;
    // Also stops at a lead byte that ends the text, since maxBytes is below the size here; resize
    // therefore only shrinks.
    if (next > maxBytes) break;
    end = next;
  }
  gbk.resize(end);
  return gbk;
}

std::string ReadGbkText(HWND dialog, int controlId, std::size_t maxBytes) {
  const HWND control = GetDlgItem(dialog, controlId);
  if (!control) return {};
  const int length = GetWindowTextLengthW(control);
  if (length <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = GetWindowTextW(control, buffer.data(), length + 1);
  // The reported length may exceed the text really copied, so the count from the read decides. The
  // limit applies to GBK bytes, after conversion.
  return CutGbk(GbkFromWide(std::wstring_view(buffer.data(), read > 0 ? read : 0)), maxBytes);
}

void SetUtf8Text(HWND dialog, int controlId, std::string_view utf8) {
  SetDlgItemTextW(dialog, controlId, WideFromUtf8(utf8).c_str());
}

void ShowUtf8Message(HWND owner, std::string_view text, std::string_view caption) {
  MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), MB_OK);
}

bool StrictWideFrom(UINT codePage, std::string_view bytes, std::wstring* wide) {
  wide->clear();
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  const int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide->resize(static_cast<std::size_t>(length));
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide->data(),
                          length) == length)
    return true;
  // Drops the zeros resize put in, so failure leaves the string empty.
  wide->clear();
  return false;
}

}  // namespace gw::win

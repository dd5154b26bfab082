// GBK conversions through iconv; the engine's texts are code page 936 as on Windows.
#include <iconv.h>

#include <cerrno>
#include <new>

#include "gbk.h"

namespace gw::cli {

namespace {

constexpr const char* kGbk = "GBK";

// One iconv pass of the input through an open descriptor; false when any byte sequence does not
// convert.
bool ConvertWith(iconv_t cd, std::string_view in, std::string* out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string result(in.size() * 4 + 8, '\0');
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = result.data();
  std::size_t outLeft = result.size();
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  const bool ok = done != static_cast<std::size_t>(-1) && inLeft == 0 &&
                  iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  if (!ok) return false;
  result.resize(result.size() - outLeft);
  *out = std::move(result);
  return true;
}

// GBK and UTF-8 are always there; a converter that can't be opened means memory ran out, which
// must not pass for a text GBK can't hold.
iconv_t OpenConverter(const char* to, const char* from) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1) && errno != EINVAL) throw std::bad_alloc();
  return cd;
}

bool Convert(const char* to, const char* from, std::string_view in, std::string* out) {
  iconv_t cd = OpenConverter(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const bool ok = ConvertWith(cd, in, out);
  iconv_close(cd);
  return ok;
}

}  // namespace

bool Utf8ToGbk(std::string_view utf8, std::string* gbk) {
  return Convert(kGbk, "UTF-8", utf8, gbk);
}

bool GbkToUtf8(std::string_view gbk, std::string* utf8) {
  return Convert("UTF-8", kGbk, gbk, utf8);
}

GbkEncoder::GbkEncoder() : iconv_(OpenConverter(kGbk, "UTF-8")) {}

GbkEncoder::~GbkEncoder() {
  if (iconv_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(iconv_));
}

bool GbkEncoder::Encode(std::string_view utf8Character, std::string* gbk) {
  return iconv_ != reinterpret_cast<void*>(-1) &&
         ConvertWith(static_cast<iconv_t>(iconv_), utf8Character, gbk);
}

GbkDecoder::GbkDecoder() : iconv_(OpenConverter("UTF-32LE", kGbk)) {}

GbkDecoder::~GbkDecoder() {
  if (iconv_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(iconv_));
}

char32_t GbkDecoder::CodePoint(std::string_view gbkCharacter) {
  if (iconv_ == reinterpret_cast<void*>(-1) || gbkCharacter.empty()) return 0;
  auto cd = static_cast<iconv_t>(iconv_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(gbkCharacter.data());
  std::size_t inLeft = gbkCharacter.size();
  unsigned char out[8] = {};
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
      inLeft != 0 || outLeft != 4) {
    return 0;
  }
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

}  // namespace gw::cli

// Conversions from any encoding through iconv, one unreadable byte at a time skipped.
#include <iconv.h>

#include <cerrno>
#include <new>

#include "charset.h"

namespace gw::cli {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// A converter that can't be opened for a known name means memory ran out, which must not pass for
// an unknown encoding.
iconv_t OpenFrom(const std::string& encoding) {
  const iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == kNoConverter && errno != EINVAL) throw std::bad_alloc();
  return cd;
}

}  // namespace

bool CanConvertFrom(const std::string& encoding) {
  const iconv_t cd = OpenFrom(encoding);
  if (cd == kNoConverter) return false;
  iconv_close(cd);
  return true;
}

bool ConvertToUtf8(std::string_view bytes, const std::string& encoding, std::string* utf8) {
  const iconv_t cd = OpenFrom(encoding);
  if (cd == kNoConverter) return false;
  std::string out;
  out.reserve(bytes.size() * 3 / 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int failure = done == static_cast<std::size_t>(-1) ? errno : 0;
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (failure == EILSEQ || failure == EINVAL) {
      // Not a character here, or cut short by the end: the byte is left for the reader to name.
      out += kUnreadByte;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else if (failure != 0 && failure != E2BIG) {
      break;
    }
  }
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
  iconv_close(cd);
  *utf8 = std::move(out);
  return true;
}

}  // namespace gw::cli

// Text in a charset of the engine's tables, read through them on every platform alike.
#include "charset.h"
#include "utf8.h"

namespace gw::cli {

bool CodeSpaceToUtf8(std::string_view bytes, const CodeSpace& space, std::string* utf8) {
  utf8->clear();
  utf8->reserve(bytes.size() * 3 / 2);
  bool whole = true;
  for (std::size_t at = 0; at < bytes.size();) {
    GlyphCode code;
    const std::size_t length = space.ReadCode(bytes.substr(at), &code);
    const auto first = static_cast<unsigned char>(bytes[at]);
    const char32_t c = first < 0x80 ? first : space.CharacterOf(code);
    if (length == 0 || (c == 0 && first != 0)) {
      *utf8 += kUnreadByte;
      whole = false;
      ++at;
      continue;
    }
    AppendUtf8(c, utf8);
    at += length;
  }
  return whole;
}

}  // namespace gw::cli

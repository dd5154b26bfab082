// The parts of the GBK conversions that are the same on every platform.
#include <unordered_set>

#include "code_space.h"
#include "gbk.h"
#include "utf8.h"

namespace gw::cli {

bool TextToGbk(std::string_view utf8, GbkText* text, std::size_t* badOffset) {
  GbkText converted;
  GbkEncoder encoder;
  std::unordered_set<std::string_view> listed;  // views into utf8
  std::string bytes;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t length = Utf8Length(utf8.substr(pos));
    if (length == 0) break;
    const std::string_view character = utf8.substr(pos, length);
    if (length == 1) {
      converted.gbk += character;  // ASCII is the same in code page 936
    } else if (encoder.Encode(character, &bytes)) {
      converted.gbk += bytes;
    } else if (listed.insert(character).second) {
      converted.unconvertible.emplace_back(character);
    }
    pos += length;
  }
  if (pos < utf8.size()) {
    if (badOffset) *badOffset = pos;
    return false;
  }
  *text = std::move(converted);
  return true;
}

std::size_t GbkCharacterLength(std::string_view gbk) {
  if (gbk.empty()) return 0;
  const CodeSpace& space = CodeSpaceOf(Charset::kGbk);
  const auto lead = static_cast<unsigned char>(gbk[0]);
  if (!space.IsLeadByte(lead) || gbk.size() < 2) return 1;
  return space.IsTrailByte(static_cast<unsigned char>(gbk[1])) ? 2 : 1;
}

}  // namespace gw::cli

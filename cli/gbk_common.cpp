// The parts of the GBK conversions that need no converter, the same on every platform.
#include "gbk.h"

namespace gw::cli {

std::size_t GbkCharacterLength(std::string_view gbk) {
  if (gbk.empty()) return 0;
  const auto lead = static_cast<unsigned char>(gbk[0]);
  if (lead < 0x81 || lead > 0xFE || gbk.size() < 2) return 1;
  const auto trail = static_cast<unsigned char>(gbk[1]);
  return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE) ? 2 : 1;
}

}  // namespace gw::cli

// Text in any encoding the system can convert (Big5, GB18030, Shift_JIS, ...) made UTF-8, for
// source files kept in an encoding the scanner does not read itself.
#pragma once

#include <string>
#include <string_view>

#include "code_space.h"

namespace gw::cli {

// The byte that stands for each byte the conversion could not read: UTF-8 never holds it, so a
// reader of the converted text finds it as a byte that is no character, where the old one was.
inline constexpr char kUnreadByte = '\xFF';

// Whether the system converts from the encoding ("big5", "GB18030", "shift_jis"; any case).
bool CanConvertFrom(const std::string& encoding);

// The text as UTF-8; every byte that is not part of a character of the encoding becomes one
// kUnreadByte. False only when the encoding is unknown.
bool ConvertToUtf8(std::string_view bytes, const std::string& encoding, std::string* utf8);

// Text in the target's charset as the engine's table reads it, made UTF-8 the same way on every
// platform; each byte that starts no character becomes one kUnreadByte. False when any did.
bool CodeSpaceToUtf8(std::string_view bytes, const CodeSpace& space, std::string* utf8);

}  // namespace gw::cli

// Decoders the fuzz targets judge the product's text handling by, written apart from the
// product's own: UTF-8 by RFC 3629's table, GBK pairs by asking iconv for each pair.
#pragma once

#include <cstddef>
#include <string_view>

namespace gw::fuzz {

// Length of the well-formed UTF-8 sequence at the start of the text and its character, or 0.
std::size_t DecodeUtf8At(std::string_view text, char32_t* character);

// The character glibc's GBK gives the pair, or 0 when it gives none (the user-defined areas,
// the gaps, any pair whose trail is no trail byte).
char32_t GbkPairCharacter(unsigned char lead, unsigned char trail);

// What a display never shows, and so no glyph a source's literal asks for: C0 and C1 control
// characters, and DEL ("\177ELF" is a magic number).
inline bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

inline bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

}  // namespace gw::fuzz

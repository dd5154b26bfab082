// Compiles a generated font file as the target would and walks it the way its font driver does.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gw::ccheck {

struct WalkedGlyph {
  unsigned width = 0;         // XSize
  unsigned distance = 0;      // XDist
  unsigned bytesPerLine = 0;  // BytesPerLine
  // One text per pixel row, bytesPerLine * 8 characters of 'X' (set bit) and '_'.
  std::vector<std::string> rows;
};

// How the target's driver reads codes from its strings.
enum class Decoding {
  kDoubleByte,  // a lead byte 0x81..0xFE and the next byte (GBK, Big5, EUC-KR)
  kShiftJis,    // lead bytes 0x81..0x9F and 0xE0..0xFC; 0xA1..0xDF are single-byte katakana
  kUtf8,        // UTF-8 to a code point of the Basic Multilingual Plane
};

// A string drawn through the font as the driver draws it, after the walk.
struct TextWalk {
  Decoding decoding = Decoding::kDoubleByte;
  std::string bytes;                                // the string in the target's charset
  std::string fontType = "GUI_FONTTYPE_PROP_SJIS";  // the type the driver draws
};

// One code of the string: as read, and its glyph's width, or -1 when the chain lacks it.
struct TextCode {
  unsigned code = 0;
  int width = -1;
};

struct WalkedFont {
  unsigned ySize = 0;
  unsigned yDist = 0;
  unsigned xMag = 0;
  unsigned yMag = 0;
  // Code 0x00XX for a single-byte code, 0xLLTT (lead, trail) for a two-byte code.
  std::map<unsigned, WalkedGlyph> glyphs;
  std::vector<TextCode> text;  // the string of a TextWalk, code by code
};

// Compiles cFile with every C compiler of the check (gcc and clang, -std=c99 -Wall -Wextra
// -pedantic -Werror) against the target's header, links the driver-like reader to it, runs it
// and reads back every code reachable from the descriptor GUI_FontHZ_<fontName>. The readers of
// all compilers must agree, and every glyph array must be exactly as long as the walk reads.
// False with a description of the first fault (compiler output included) otherwise.
bool CompileAndWalk(const std::string& cFile, const std::string& fontName, WalkedFont* font,
                    std::string* error);
bool CompileAndWalk(const std::string& cFile, const std::string& fontName,
                    std::map<unsigned, WalkedGlyph>* glyphs, std::string* error);
// The same, then the driver draws the string through the chain: font->text says what it found.
bool CompileAndWalk(const std::string& cFile, const std::string& fontName, const TextWalk& text,
                    WalkedFont* font, std::string* error);

// Compiles cFile for a 32-bit target (clang --target=i686-linux-gnu -c) and reads the size of every
// data symbol it defines (nm -S), by name. False with a description of the fault otherwise.
bool ObjectSymbolSizes32(const std::string& cFile, std::map<std::string, unsigned long>* sizes,
                         std::string* error);

// The size of every data symbol an object file defines, by name, as the given nm reads them
// (nm -S). False with a description of the fault otherwise.
bool SymbolSizes(const std::string& nm, const std::string& objectFile,
                 std::map<std::string, unsigned long>* sizes, std::string* error);

}  // namespace gw::ccheck

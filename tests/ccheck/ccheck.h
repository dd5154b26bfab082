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

struct WalkedFont {
  unsigned ySize = 0;
  unsigned yDist = 0;
  unsigned xMag = 0;
  unsigned yMag = 0;
  // Code 0x00XX for a single-byte code, 0xLLTT (lead, trail) for a two-byte code.
  std::map<unsigned, WalkedGlyph> glyphs;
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

// Compiles cFile for a 32-bit target (clang --target=i686-linux-gnu -c) and reads the size of every
// data symbol it defines (nm -S), by name. False with a description of the fault otherwise.
bool ObjectSymbolSizes32(const std::string& cFile, std::map<std::string, unsigned long>* sizes,
                         std::string* error);

// The size of every data symbol an object file defines, by name, as the given nm reads them
// (nm -S). False with a description of the fault otherwise.
bool SymbolSizes(const std::string& nm, const std::string& objectFile,
                 std::map<std::string, unsigned long>* sizes, std::string* error);

}  // namespace gw::ccheck

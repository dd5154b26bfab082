// Compares a compiled and walked file with the surface it was drawn from.
#include "walk_check.h"

#include <algorithm>

#include "ccheck.h"
#include "fuzz_support.h"
#include "generated_font.h"

namespace gw::fuzz {

// Keeps RenderingOrder's order; CheckReadBackAgainstSurface needs the codes it is given ascending.
std::vector<unsigned> SelectedCodes() {
  std::vector<unsigned> codes;
  for (const GlyphCode& code : RenderingOrder()) {
    codes.push_back(code.value);
  }
  return codes;
}

// Equal counts plus a lookup of each code show that the chain holds exactly the codes given. The
// list must have no duplicates: a repeated code would make the counts differ even for a right
// file.
void CheckWalkAgainstSurface(const std::filesystem::path& file, const std::string& fontName,
                             GlyphSurface& surface, const std::vector<unsigned>& codes) {
  ccheck::WalkedFont font;
  std::string error;
  Require(ccheck::CompileAndWalk(file.string(), fontName, &font, &error),
          "the export fails the compile-and-walk check (" + file.string() + "): " + error);
  Require(font.glyphs.size() == codes.size(),
          "the chain reaches " + std::to_string(font.glyphs.size()) +
              " codes, the export rendered " + std::to_string(codes.size()));
  for (const unsigned code : codes) {
    const auto found = font.glyphs.find(code);
    // The iterator is dereferenced next, so this relies on Require not returning when its
    // condition is false.
    Require(found != font.glyphs.end(),
            "a rendered code is missing from the chain: " + std::to_string(code));
    const ccheck::WalkedGlyph& glyph = found->second;
    const std::string text = code < 0x100 ? CodeBytes(code, 0) : CodeBytes(code >> 8, code & 0xFF);
    // ReadRow is given no text, so the glyph has to be drawn before its rows are read.
    surface.DrawText(text);
    const TextExtent extent = surface.MeasureText(text);
    Require(glyph.width == static_cast<unsigned>(extent.width),
            "walked width differs from the surface's");
    Require(glyph.distance == static_cast<unsigned>(extent.Advance()),
            "walked advance differs from the surface's");
    // The font has one height for all its glyphs, so each code's cell must measure the same.
    Require(font.ySize == static_cast<unsigned>(extent.height),
            "walked height differs from the surface's");
    // A glyph of no width may come with any number of rows; the pixel loop then compares nothing.
    Require(extent.width == 0 || glyph.rows.size() == font.ySize,
            "walked row count differs from the cell's");
    // Room for whole bytes of pixels: 2 bytes per line give 17 entries. The extra one keeps the
    // buffer non-empty at 0 bytes.
    std::vector<std::uint8_t> ink(glyph.bytesPerLine * 8 + 1);
    for (std::size_t y = 0; y < glyph.rows.size(); ++y) {
      surface.ReadRow(static_cast<int>(y), extent.width, ink.data());
      for (int x = 0; x < extent.width; ++x) {
        if ((glyph.rows[y][x] == 'X') != (ink[x] != 0))
          Fail("walked pixel differs from the surface's at code " + std::to_string(code));
      }
    }
  }
}

// Reads the file through GeneratedFont instead of compiling it, and asks for every code from 0 to
// 0xFFFF, so a code too many is found as well as a missing one. The codes must be ascending for
// the binary search.
void CheckReadBackAgainstSurface(const std::filesystem::path& file, const std::string& fontName,
                                 GlyphSurface& surface, const std::vector<unsigned>& codes) {
  cli::GeneratedFont font;
  std::string error;
  Require(font.Read(file.string(), fontName, &error), "the export does not read back: " + error);
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const bool exported = std::binary_search(codes.begin(), codes.end(), code);
    const cli::DriverGlyph* glyph = font.Find(code);
    if ((glyph != nullptr) != exported) {
      Fail("the file's chain " + std::string(exported ? "lacks" : "holds") + " code " +
           std::to_string(code));
    }
    // Past the check above, no glyph means the code was not exported either.
    if (!glyph) continue;
    const std::string text = code < 0x100 ? CodeBytes(code, 0) : CodeBytes(code >> 8, code & 0xFF);
    surface.DrawText(text);
    const TextExtent extent = surface.MeasureText(text);
    Require(glyph->xSize == static_cast<unsigned>(extent.width),
            "read-back width differs from the surface's");
    Require(glyph->xDist == static_cast<unsigned>(extent.Advance()),
            "read-back advance differs from the surface's");
    Require(font.ySize() == static_cast<unsigned>(extent.height),
            "read-back height differs from the surface's");
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(extent.width) + 1);
    // A glyph of no width is skipped whole: neither ReadRow nor Ink is called for it.
    for (int y = 0; y < extent.height && extent.width > 0; ++y) {
      surface.ReadRow(y, extent.width, ink.data());
      for (int x = 0; x < extent.width; ++x) {
        if (glyph->Ink(x, y) != (ink[x] != 0))
          Fail("read-back pixel differs from the surface's at code " + std::to_string(code));
      }
    }
  }
}

}  // namespace gw::fuzz

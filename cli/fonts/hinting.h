// How outlines are fitted to the pixel grid; every surface that draws outlines takes one.
#pragma once

namespace gw::cli {

enum class Hinting {
  kFont,      // the font's own instructions (what GDI runs for the same file)
  kAuto,      // FreeType's autohinter, snapping both ways
  kNone,      // unhinted outlines
  kLight,     // the autohinter snapping vertically only: no stroke of a CJK face lost at 12-24 px
  kPixelFit,  // strokes placed on the pixel grid one pixel wide, as a pixel font's designer draws
};

}  // namespace gw::cli

// The one file that talks to FreeType: opening, sizing, rendering and measuring glyphs.
#include "freetype_surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H
#include FT_BDF_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "cell_height.h"
#include "code_space.h"
#include "pixel_fit.h"
#include "text_format.h"
#include "utf8.h"

namespace gw::cli {

namespace {

// The engine refuses glyphs wider or taller than its one-byte fields, so it never reads a pixel at
// or beyond this column or row; drawing stops there, whatever the font asks for.
constexpr int kDrawnLimit = 256;
// A glyph whose bitmap is at most this many pixels each way is rendered whole, as FreeType renders
// it; a larger one (only absurd fonts or sizes beyond any export make them) only where it meets the
// read part of the cell and a margin around it, so that drop-out control decides the pixels at
// that part's edges from their neighbours. (The rasteriser splits a large bitmap into bands, so a
// cut one may differ from the whole one by a pixel here and there.)
constexpr long kWholeGlyphLimit = 1024;
constexpr int kClipMargin = 8;
// FreeType renders no bitmap with a side or an offset beyond 16 bits.
constexpr FT_Pos kLargestRenderedPixel = 0x7FFF;

int RoundPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }
long FloorPixels(FT_Pos value) { return static_cast<long>(value >> 6); }
long CeilPixels(FT_Pos value) { return static_cast<long>((value + 63) >> 6); }

// GDI measures a glyph's advance from a load of its outline for gray rendering, where the
// interpreter leaves horizontal positions alone, though it draws the glyph black and white (and
// from a bitmap strike where the font has one for the size).
constexpr FT_Int32 kGdiMetricsFlags =
    FT_LOAD_DEFAULT | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_NO_BITMAP;

// FreeType's own description of an error code; its library may be built without them.
const char* DescriptionOf(FT_Error error) {
  if (const char* text = FT_Error_String(error)) return text;
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (FT_ERROR_BASE(error)) {
#define FT_ERRORDEF(e, v, s) \
  case v:                    \
    return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
  return nullptr;
}

std::string ErrorText(const std::string& what, FT_Error error) {
  const char* text = DescriptionOf(error);
  return what + " (FreeType error " + std::to_string(error) +
         (text ? std::string(": ") + text : "") + ")";
}

// "16 px", or the strike's own size when a bitmap strike draws the glyphs.
std::string SizeDescriptionOf(FT_Face face, bool useStrikes) {
  const int ppem = face->size ? RoundPixels(face->size->metrics.y_ppem * 64) : 0;
  if (!FT_IS_SCALABLE(face)) return std::to_string(ppem) + " px bitmap strike";
  for (int i = 0; useStrikes && i < face->num_fixed_sizes; ++i) {
    if (RoundPixels(face->available_sizes[i].y_ppem) == ppem)
      return std::to_string(ppem) + " px (its bitmap strike)";
  }
  return std::to_string(ppem) + " px";
}

// A name-table string as UTF-8: UTF-16BE for Unicode and Windows names, Latin-1 otherwise.
std::string NameText(const FT_SfntName& name) {
  std::string text;
  const bool utf16 =
      name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
  if (!utf16) {
    for (FT_UInt i = 0; i < name.string_len; ++i) AppendUtf8(name.string[i], &text);
    return text;
  }
  for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
    char32_t unit = name.string[i] << 8 | name.string[i + 1];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < name.string_len) {
      const char32_t low = name.string[i + 2] << 8 | name.string[i + 3];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(unit, &text);
  }
  return text;
}

// The copyright line: the name table's (English Windows name first), or a BDF property.
std::string CopyrightOf(FT_Face face) {
  std::string fallback;
  for (FT_UInt i = 0, count = FT_Get_Sfnt_Name_Count(face); i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_COPYRIGHT) continue;
    if (name.platform_id == TT_PLATFORM_MICROSOFT &&
        name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES)
      return NameText(name);
    if (fallback.empty()) fallback = NameText(name);
  }
  BDF_PropertyRec property;
  if (fallback.empty() && FT_Get_BDF_Property(face, "COPYRIGHT", &property) == 0 &&
      property.type == BDF_PROPERTY_TYPE_ATOM && property.u.atom) {
    fallback = property.u.atom;
  }
  return fallback;
}

}  // namespace

struct FreeTypeSurface::State {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Int32 loadFlags = 0;
  bool pixelFit = false;
  // The font's own hinting as GDI runs it: advances from GDI's metrics load, and each glyph
  // rendered in the box GDI renders it in.
  bool asGdi = false;
  // A fixed-pitch font's two average widths at its size, scaled at once and scaled then doubled,
  // for GDI's advances; 0 for other fonts.
  int doubleWidth = 0;
  int twiceAverage = 0;
  // The code whose glyph the slot holds (-1: none, or its outline was already drawn), whether
  // that load succeeded, and how many loads the surface has made.
  int loadedCode = -1;
  bool loadedOk = false;
  long glyphLoads = 0;
  // The cell codes are drawn in; a stack may move the baseline down and make the cell taller.
  int ascent = 0;
  int cellHeight = 0;
  // The font's own cell, as sized.
  int ownAscent = 0;
  int ownCellHeight = 0;
  // The font's ascent and descent at its size, before a cell height asked for pads or cuts them.
  int fontAscent = 0;
  int fontDescent = 0;
  std::string cellNote;
  std::string file;
  std::string sizeDescription;
  // Per code: its glyph index (or -1 before it was first looked up) and advance.
  std::vector<int> glyphIndex = std::vector<int>(0x10000, -1);
  std::vector<int> advance = std::vector<int>(0x10000, -1);
  std::set<unsigned> missing;
  // The drawn part of the last cell (at most kDrawnLimit square), one byte per pixel.
  int cellWidth = 0;
  int cellRows = 0;
  std::vector<std::uint8_t> cell;

  ~State() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  int GlyphIndexOf(std::string_view gbkText) {
    const unsigned code = CodeOfText(gbkText);
    if (glyphIndex[code] >= 0) return glyphIndex[code];
    const char32_t codePoint = CharacterOfText(gbkText);
    const FT_UInt index = codePoint ? FT_Get_Char_Index(face, codePoint) : 0;
    if (index == 0) missing.insert(code);
    glyphIndex[code] = static_cast<int>(index);
    return glyphIndex[code];
  }

  // Loads the code's glyph once for both its measure and its drawing (an outline is not rendered
  // here); its advance is known afterwards. False when FreeType fails.
  bool Load(std::string_view gbkText) {
    const unsigned code = CodeOfText(gbkText);
    if (loadedCode == static_cast<int>(code)) return loadedOk;
    ++glyphLoads;
    loadedCode = static_cast<int>(code);
    const FT_UInt glyph = static_cast<FT_UInt>(GlyphIndexOf(gbkText));
    int measured = -1;
    if (asGdi && FT_Load_Glyph(face, glyph, kGdiMetricsFlags) == 0)
      measured = GdiAdvance(face->glyph->metrics.horiAdvance);
    loadedOk = FT_Load_Glyph(face, glyph, loadFlags) == 0;
    if (measured < 0) measured = RoundPixels(face->glyph->advance.x);
    advance[code] = loadedOk ? std::max(0, measured) : 0;
    return loadedOk;
  }

  // GDI rounds an advance up, and in a fixed-pitch font gives a glyph two average glyphs wide
  // exactly twice the average advance (AR PL UMing CN's hanzi at 19 px: 20, not 19).
  int GdiAdvance(FT_Pos horiAdvance) const {
    const int advance = static_cast<int>(CeilPixels(horiAdvance));
    return doubleWidth > 0 && advance == doubleWidth ? twiceAverage : advance;
  }

  int Advance(std::string_view gbkText) {
    const unsigned code = CodeOfText(gbkText);
    if (advance[code] < 0) Load(gbkText);
    return advance[code];
  }

  void Blit(const FT_Bitmap& bitmap, int left, int top) {
    // A broken font can leave a glyph with rows and columns but no pixels (a BDF glyph whose
    // bitmap lines are missing), or with rows shorter than its width says: nothing to copy.
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const unsigned rowBytes = mono ? (bitmap.width + 7) / 8 : bitmap.width;
    const long pitch = bitmap.pitch;
    if (!bitmap.buffer || bitmap.rows == 0 || rowBytes == 0 ||
        static_cast<unsigned long>(std::labs(pitch)) < rowBytes) {
      return;
    }
    // Row 0 is the top row; a negative pitch means the rows are stored bottom first.
    const unsigned char* topRow =
        pitch >= 0 ? bitmap.buffer : bitmap.buffer - pitch * static_cast<long>(bitmap.rows - 1);
    const int x0 = left;
    const int y0 = ascent - top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = y0 + static_cast<int>(row);
      if (y < 0 || y >= cellRows) continue;
      const unsigned char* source = topRow + static_cast<long>(row) * pitch;
      std::uint8_t* target = cell.data() + static_cast<long>(y) * cellWidth;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int x = x0 + static_cast<int>(column);
        if (x < 0 || x >= cellWidth) continue;
        const bool ink = mono ? (source[column >> 3] & (0x80 >> (column & 7))) != 0
                              : source[column] + 1 >= bitmap.num_grays;  // only full coverage
        if (ink) target[x] = 1;
      }
    }
  }

  // Renders the loaded outline glyph in monochrome, whole, or cut to the drawn part of the cell
  // when the font asks for a glyph far larger than anything the engine reads.
  void RenderOutline(FT_GlyphSlot slot) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    if (box.xMin < -kLargestRenderedPixel * 64 || box.xMax > kLargestRenderedPixel * 64 ||
        box.yMin < -kLargestRenderedPixel * 64 || box.yMax > kLargestRenderedPixel * 64) {
      return;  // FreeType refuses to render it at all
    }
    // FreeType's load has set the glyph's bitmap box (as the renderer would round it) without
    // rendering it; the glyph's rows run down from the ascent in the cell.
    const long glyphLeft = slot->bitmap_left;
    const long glyphTop = ascent - static_cast<long>(slot->bitmap_top);
    long left = glyphLeft, right = glyphLeft + slot->bitmap.width;
    long top = glyphTop, bottom = glyphTop + slot->bitmap.rows;
    if (asGdi) {
      // GDI renders into the outline's whole pixels, where drop-out control may ink an edge
      // pixel that FreeType's rounded box leaves out, cut to the font's own ascent and descent.
      left = FloorPixels(box.xMin);
      right = CeilPixels(box.xMax);
      top = std::max(ascent - CeilPixels(box.yMax), static_cast<long>(ascent - fontAscent));
      bottom = std::min(ascent - FloorPixels(box.yMin), static_cast<long>(ascent + fontDescent));
    }
    if (right - left > kWholeGlyphLimit || bottom - top > kWholeGlyphLimit) {
      left = std::max<long>(left, -kClipMargin);
      right = std::min<long>(right, cellWidth + kClipMargin);
      top = std::max<long>(top, -kClipMargin);
      bottom = std::min<long>(bottom, cellRows + kClipMargin);
    }
    if (left >= right || top >= bottom) return;

    FT_Bitmap clip{};
    clip.width = static_cast<unsigned>(right - left);
    clip.rows = static_cast<unsigned>(bottom - top);
    clip.pitch = static_cast<int>((clip.width + 7) / 8);
    clip.pixel_mode = FT_PIXEL_MODE_MONO;
    clip.num_grays = 2;
    std::vector<unsigned char> bits(static_cast<std::size_t>(clip.pitch) * clip.rows, 0);
    clip.buffer = bits.data();
    // Cell column left becomes the clip's column 0; the cell's row `top` (whose upper edge is
    // ascent - top above the baseline) becomes its first row.
    const FT_Pos xShift = -left * 64;
    const FT_Pos yShift = (static_cast<long>(clip.rows) - (ascent - top)) * 64;
    FT_Outline_Translate(&slot->outline, xShift, yShift);
    const FT_Error error = FT_Outline_Get_Bitmap(library, &slot->outline, &clip);
    FT_Outline_Translate(&slot->outline, -xShift, -yShift);
    if (error == 0) Blit(clip, static_cast<int>(left), static_cast<int>(ascent - top));
  }

  // Renders the loaded unhinted outline finely in gray, over the cell pixels it touches, and
  // lets the pixel fitting draw the cell from that.
  void RenderPixelFit(FT_GlyphSlot slot) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const int scale = PixelFitScale(face->size->metrics.y_ppem);
    // Cell pixels the glyph touches, kept to the read part of the cell and a margin.
    const long left = std::max<long>(box.xMin >> 6, -kClipMargin);
    const long right = std::min<long>((box.xMax + 63) >> 6, cellWidth + kClipMargin);
    const long top = std::max<long>(ascent - ((box.yMax + 63) >> 6), -kClipMargin);
    const long bottom = std::min<long>(ascent - (box.yMin >> 6), cellRows + kClipMargin);
    if (left >= right || top >= bottom) return;

    FineCoverage fine;
    fine.scale = scale;
    fine.pixelsPerEm = face->size->metrics.y_ppem;
    fine.left = static_cast<int>(left);
    fine.top = static_cast<int>(top);
    fine.width = static_cast<int>(right - left) * scale;
    fine.height = static_cast<int>(bottom - top) * scale;
    fine.coverage.assign(static_cast<std::size_t>(fine.width) * fine.height, 0);
    FT_Bitmap gray{};
    gray.width = static_cast<unsigned>(fine.width);
    gray.rows = static_cast<unsigned>(fine.height);
    gray.pitch = fine.width;
    gray.pixel_mode = FT_PIXEL_MODE_GRAY;
    gray.num_grays = 256;
    gray.buffer = fine.coverage.data();
    // Cell column `left` becomes fine column 0 and the top of cell row `top` the fine map's top.
    FT_Outline_Translate(&slot->outline, -left * 64, (bottom - ascent) * 64);
    const FT_Matrix enlarge{scale * 0x10000L, 0, 0, scale * 0x10000L};
    FT_Outline_Transform(&slot->outline, &enlarge);
    if (FT_Outline_Get_Bitmap(library, &slot->outline, &gray) != 0) return;
    const std::vector<std::uint8_t> ink = PixelFit(fine, cellWidth, cellRows);
    for (std::size_t i = 0; i < ink.size(); ++i) cell[i] |= ink[i];
  }
};

FreeTypeSurface::FreeTypeSurface(std::unique_ptr<State> state) : state_(std::move(state)) {}
FreeTypeSurface::~FreeTypeSurface() = default;

std::unique_ptr<FreeTypeSurface> FreeTypeSurface::Open(const SurfaceSetup& setup,
                                                       std::string* error) {
  auto state = std::make_unique<State>();
  if (FT_Error e = FT_Init_FreeType(&state->library)) {
    *error = ErrorText("cannot start FreeType", e);
    return nullptr;
  }
  if (FT_Error e = FT_New_Face(state->library, setup.file.c_str(), setup.faceIndex, &state->face)) {
    *error = ErrorText(
        "cannot open '" + setup.file + "' as a font (face " + std::to_string(setup.faceIndex) + ")",
        e);
    return nullptr;
  }
  FT_Face face = state->face;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0) {
    FT_Set_Charmap(face, face->charmaps[0]);
  }
  if (setup.lfHeight == 0) {
    *error = "the font height must not be 0";
    return nullptr;
  }
  const int wanted = std::abs(setup.lfHeight);
  const bool cellSize = setup.lfHeight > 0;
  if (FT_IS_SCALABLE(face)) {
    // A positive height is the cell (ascent + descent as Windows measures them), not the em.
    const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    long designAscent = face->ascender;
    long designDescent = -face->descender;
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      designAscent = os2->usWinAscent;
      designDescent = os2->usWinDescent;
    }
    const FT_Fixed unitsPerEm = face->units_per_EM;
    // GDI scales the ascent and descent straight to whole pixels; FreeType to 64ths first, which
    // can round a distance just under half a pixel up (AR PL UKai CN's ascent at 19 px).
    const bool asGdi = setup.hinting == Hinting::kFont;
    auto rowsOf = [&](long units, int em) {
      if (asGdi) return static_cast<int>(FT_MulFix(units, FT_MulDiv(em, 0x10000, unitsPerEm)));
      return RoundPixels(FT_MulFix(units, face->size->metrics.y_scale));
    };
    auto cellAt = [&](int em) {
      if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return -1;
      return rowsOf(designAscent, em) + rowsOf(designDescent, em);
    };
    CellFit fit{wanted, 0, 0, 0};
    if (cellSize && designAscent + designDescent > 0) {
      const long cell = designAscent + designDescent;
      const int guess =
          static_cast<int>((static_cast<long>(wanted) * unitsPerEm + cell / 2) / cell);
      fit = FitCell(wanted, guess, cellAt);
      state->cellNote =
          CellFitNote(face->family_name ? face->family_name : setup.file, wanted, fit);
    }
    if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, std::max(fit.pixelsPerEm, 1))) {
      *error = ErrorText("cannot size the font", e);
      return nullptr;
    }
    // GDI takes a font as fixed-pitch when its post table or its PANOSE proportion says so.
    constexpr FT_Byte kPanoseMonospaced = 9;
    if (asGdi && os2 && os2->version != 0xFFFF &&
        (FT_IS_FIXED_WIDTH(face) || os2->panose[3] == kPanoseMonospaced)) {
      const FT_Long emScale = FT_MulDiv(fit.pixelsPerEm, 0x10000, unitsPerEm);
      const int average = static_cast<int>(FT_MulFix(os2->xAvgCharWidth, emScale));
      if (average > 0) {
        state->doubleWidth = static_cast<int>(FT_MulFix(os2->xAvgCharWidth * 2, emScale));
        state->twiceAverage = 2 * average;
      }
    }
    state->fontAscent = rowsOf(designAscent, fit.pixelsPerEm);
    state->fontDescent = rowsOf(designDescent, fit.pixelsPerEm);
    state->ascent = state->fontAscent + fit.rowsAbove;
    state->cellHeight = state->ascent + state->fontDescent + fit.rowsBelow;
  } else {
    if (face->num_fixed_sizes == 0) {
      *error = "'" + setup.file + "' has neither outlines nor bitmaps";
      return nullptr;
    }
    // A bitmap font comes in fixed sizes: take the nearest strike, by its cell for a cell height.
    int best = 0;
    auto distance = [&](int i) {
      if (!cellSize) return std::abs(RoundPixels(face->available_sizes[i].y_ppem) - wanted);
      if (FT_Select_Size(face, i) != 0) return kDrawnLimit * 2;
      const FT_Size_Metrics& metrics = face->size->metrics;
      return std::abs(RoundPixels(metrics.ascender) - RoundPixels(metrics.descender) - wanted);
    };
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      if (distance(i) < distance(best)) best = i;
    }
    if (FT_Error e = FT_Select_Size(face, best)) {
      *error = ErrorText("cannot select the bitmap size", e);
      return nullptr;
    }
    state->ascent = RoundPixels(face->size->metrics.ascender);
    state->cellHeight = state->ascent - RoundPixels(face->size->metrics.descender);
    state->fontAscent = state->ascent;
    state->fontDescent = state->cellHeight - state->ascent;
    if (cellSize && state->cellHeight != wanted) {
      const std::string family = face->family_name ? face->family_name : setup.file;
      state->cellNote = family + " has bitmap strikes only: the nearest to a cell of " +
                        std::to_string(wanted) + " rows is " + std::to_string(state->cellHeight) +
                        " rows high";
    }
  }
  state->cellHeight = std::max(state->cellHeight, 0);
  state->ownAscent = state->ascent;
  state->ownCellHeight = state->cellHeight;
  state->file = setup.file;
  state->sizeDescription = SizeDescriptionOf(face, setup.useStrikes);
  switch (setup.hinting) {
    case Hinting::kFont:
      state->loadFlags = FT_LOAD_TARGET_MONO;
      state->asGdi = true;
      break;
    case Hinting::kAuto:
      state->loadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT;
      break;
    case Hinting::kNone:
      state->loadFlags = FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO;
      break;
    case Hinting::kLight:
      // Forced, so that CFF fonts get the same autohinter as TrueType ones.
      state->loadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT;
      break;
    case Hinting::kPixelFit:
      // The grid fitting is our own, from the unhinted outline.
      state->loadFlags = FT_LOAD_NO_HINTING;
      state->pixelFit = true;
      break;
  }
  // A bitmap-only font has nothing else to draw with.
  if (!setup.useStrikes && FT_IS_SCALABLE(face)) state->loadFlags |= FT_LOAD_NO_BITMAP;
  // Glyphs are drawn in black and white; the one load serves the measure too.
  state->loadFlags |= FT_LOAD_MONOCHROME;
  return std::unique_ptr<FreeTypeSurface>(new FreeTypeSurface(std::move(state)));
}

void FreeTypeSurface::DrawText(std::string_view gbkText) {
  State& s = *state_;
  const bool loaded = s.Load(gbkText);
  // Drawing moves and scales the slot's outline: a later draw of the code loads it afresh.
  s.loadedCode = -1;
  s.cellWidth = std::min(s.advance[CodeOfText(gbkText)], kDrawnLimit);
  s.cellRows = std::min(s.cellHeight, kDrawnLimit);
  s.cell.assign(static_cast<std::size_t>(s.cellWidth) * s.cellRows, 0);
  if (!loaded || s.cell.empty()) return;
  FT_GlyphSlot slot = s.face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (s.pixelFit)
      s.RenderPixelFit(slot);
    else
      s.RenderOutline(slot);
    return;
  }
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
    return;
  }
  s.Blit(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
}

TextExtent FreeTypeSurface::MeasureText(std::string_view gbkText) {
  return TextExtent{state_->Advance(gbkText), state_->cellHeight};
}

bool FreeTypeSurface::IsInk(int x, int y) {
  const State& s = *state_;
  if (x < 0 || y < 0 || x >= s.cellWidth || y >= s.cellRows) return false;
  return s.cell[static_cast<std::size_t>(y) * s.cellWidth + x] != 0;
}

void FreeTypeSurface::ReadRow(int y, int width, std::uint8_t* ink) {
  const State& s = *state_;
  const int inside = (y >= 0 && y < s.cellRows) ? std::clamp(width, 0, s.cellWidth) : 0;
  if (inside > 0)
    std::memcpy(ink, s.cell.data() + static_cast<std::size_t>(y) * s.cellWidth, inside);
  if (width > inside) std::memset(ink + inside, 0, width - inside);
}

bool FreeTypeSurface::HasGlyph(std::string_view gbkText) {
  return state_->GlyphIndexOf(gbkText) != 0;
}

int FreeTypeSurface::Ascent() const { return state_->ownAscent; }

int FreeTypeSurface::Descent() const { return state_->ownCellHeight - state_->ownAscent; }

void FreeTypeSurface::UseCell(int ascent, int height) {
  state_->ascent = ascent;
  state_->cellHeight = std::max(height, 0);
}

std::string FreeTypeSurface::FamilyName() const {
  return state_->face->family_name ? state_->face->family_name : "";
}

std::string FreeTypeSurface::SizeDescription() const { return state_->sizeDescription; }

std::string FreeTypeSurface::CellNote() const { return state_->cellNote; }

std::string FreeTypeSurface::FilePath() const { return state_->file; }

EmbeddingRights FreeTypeSurface::Rights() const {
  EmbeddingRights rights;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(state_->face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) {
    rights.known = true;
    rights.fsType = os2->fsType;
  }
  rights.copyright = CopyrightOf(state_->face);
  return rights;
}

int FreeTypeSurface::cellHeight() const { return state_->cellHeight; }

int FreeTypeSurface::ascent() const { return state_->ascent; }

long FreeTypeSurface::glyphLoads() const { return state_->glyphLoads; }

std::vector<unsigned> FreeTypeSurface::missingCodes() const {
  return {state_->missing.begin(), state_->missing.end()};
}

}  // namespace gw::cli

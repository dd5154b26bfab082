// Asks GDI for each glyph's 65-level gray map at the fine em, lays it over the cell pixels it
// touches as the FreeType surface lays its own fine map, and keeps the fitted cell for reading.
#include "gdi_pixel_fit.h"

#include <algorithm>
#include <utility>

#include "gdi_member.h"
#include "glyph_records.h"
#include "pixel_fit.h"
#include "sfnt_glyphs.h"

namespace gw::cli {

namespace {

// Ink beyond the cell by more than this many pixels is never read: the FreeType surface renders
// no further either.
constexpr long kClipMargin = 8;
// GDI's gray maps have 65 levels; four steps of FreeType's 256 each put half coverage at 128, where
// the pixel fitting's ink starts, as it starts for a FreeType map.
constexpr int kGrayLevelStep = 4;
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

unsigned CodeOf(std::string_view codeText) { return CodeOfText(codeText); }

long FloorDiv(long value, long by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }
long CeilDiv(long value, long by) { return -FloorDiv(-value, by); }

// A font of the LOGFONT's face at an em of `em` pixels, selected into a DC of its own.
bool MakeFont(const LOGFONTW& logFont, int em, HFONT* font, HDC* dc, HGDIOBJ* previous) {
  LOGFONTW sized = logFont;
  sized.lfHeight = -em;  // negative: the em itself, as FreeType sizes a face
  sized.lfWidth = 0;
  *font = CreateFontIndirectW(&sized);
  *dc = CreateCompatibleDC(nullptr);
  if (!*font || !*dc) return false;
  *previous = SelectObject(*dc, *font);
  return true;
}

// GGO_UNHINTED when GDI takes it with the format (Windows documents it for outlines only; Wine
// honours it for every format), else 0: the font's hinting at a large em then moves the outline a
// fine pixel or so.
UINT UnhintedFlag(HDC dc, UINT format) {
  GLYPHMETRICS metrics{};
  return GetGlyphOutlineW(dc, 0, format | GGO_GLYPH_INDEX | GGO_UNHINTED, &metrics, 0, nullptr,
                          &kIdentity) == GDI_ERROR
             ? 0
             : GGO_UNHINTED;
}

}  // namespace

std::unique_ptr<GdiPixelFit> GdiPixelFit::Open(const LOGFONTW& cellFont, int pixelsPerEm) {
  std::unique_ptr<GdiPixelFit> fit(new GdiPixelFit());
  fit->pixelsPerEm_ = pixelsPerEm;
  fit->scale_ = PixelFitScale(pixelsPerEm);
  if (!MakeFont(cellFont, pixelsPerEm * fit->scale_, &fit->font_, &fit->dc_, &fit->previousFont_))
    return nullptr;
  fit->head_ = SelectedFontTable(fit->dc_, "head");
  fit->unitsPerEm_ = UnitsPerEm(fit->head_);
  if (fit->unitsPerEm_ <= 0 || !MakeFont(cellFont, fit->unitsPerEm_, &fit->designFont_,
                                         &fit->designDc_, &fit->previousDesignFont_))
    return nullptr;
  // FreeType reads a colour strike table first, as it reads the glyphs' bitmaps.
  fit->strikes_ = SelectedFontTable(fit->dc_, "CBLC");
  if (fit->strikes_.empty()) fit->strikes_ = SelectedFontTable(fit->dc_, "EBLC");
  fit->unhintedGray_ = UnhintedFlag(fit->dc_, GGO_GRAY8_BITMAP);
  fit->unhintedMetrics_ = UnhintedFlag(fit->designDc_, GGO_METRICS);
  return fit;
}

GdiPixelFit::~GdiPixelFit() {
  for (auto [dc, previous] : {std::pair{dc_, previousFont_}, {designDc_, previousDesignFont_}}) {
    if (!dc) continue;
    if (previous) SelectObject(dc, previous);
    DeleteDC(dc);
  }
  if (font_) DeleteObject(font_);
  if (designFont_) DeleteObject(designFont_);
}

const std::string& GdiPixelFit::Head() const { return head_; }

unsigned GdiPixelFit::GlyphOf(std::string_view gbkText) {
  const unsigned code = CodeOf(gbkText);
  if (glyphs_[code] >= 0) return static_cast<unsigned>(glyphs_[code]);
  const WORD index = FontGlyphOf(dc_, gbkText);
  glyphs_[code] = index == kNoGlyph ? 0 : index;
  return static_cast<unsigned>(glyphs_[code]);
}

bool GdiPixelFit::Fits(std::string_view gbkText) {
  const unsigned code = CodeOf(gbkText);
  if (fits_[code] < 0) fits_[code] = !StrikeHasGlyph(strikes_, pixelsPerEm_, GlyphOf(gbkText));
  return fits_[code] != 0;
}

int GdiPixelFit::Advance(std::string_view gbkText) {
  const unsigned code = CodeOf(gbkText);
  if (advances_[code] >= 0) return advances_[code];
  // At the em in font units the glyph's advance is its design advance, as its loader gives it.
  GLYPHMETRICS metrics{};
  const bool measured = GetGlyphOutlineW(designDc_, GlyphOf(gbkText),
                                         GGO_METRICS | GGO_GLYPH_INDEX | unhintedMetrics_, &metrics,
                                         0, nullptr, &kIdentity) != GDI_ERROR;
  advances_[code] =
      measured ? std::max(0, UnhintedAdvance(unitsPerEm_, metrics.gmCellIncX, pixelsPerEm_)) : 0;
  return advances_[code];
}

bool GdiPixelFit::GrayGlyph(unsigned glyph, GLYPHMETRICS* metrics,
                            std::vector<std::uint8_t>* gray) {
  const UINT format = GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX | unhintedGray_;
  const DWORD size = GetGlyphOutlineW(dc_, glyph, format, metrics, 0, nullptr, &kIdentity);
  // An empty glyph (a space) has no map at all.
  if (size == GDI_ERROR || size == 0) return false;
  gray->assign(size, 0);
  if (GetGlyphOutlineW(dc_, glyph, format, metrics, size, gray->data(), &kIdentity) == GDI_ERROR)
    return false;
  // Rows of the map are padded to whole DWORDs.
  const std::size_t pitch = (metrics->gmBlackBoxX + 3) / 4 * 4;
  return gray->size() >= pitch * metrics->gmBlackBoxY;
}

void GdiPixelFit::Draw(std::string_view gbkText, int ascent, int cellRows) {
  const unsigned glyph = GlyphOf(gbkText);
  cellWidth_ = std::min(Advance(gbkText), kMaxGlyphWidth);
  cellRows_ = std::clamp(cellRows, 0, kMaxGlyphHeight);
  cell_.assign(static_cast<std::size_t>(cellWidth_) * cellRows_, 0);
  GLYPHMETRICS metrics{};
  std::vector<std::uint8_t> gray;
  if (cell_.empty() || !GrayGlyph(glyph, &metrics, &gray)) return;

  // The black box in fine pixels: its left edge right of the pen, its top edge above the baseline.
  const long s = scale_;
  const long boxLeft = metrics.gmptGlyphOrigin.x, boxTop = metrics.gmptGlyphOrigin.y;
  const long boxWidth = metrics.gmBlackBoxX, boxRows = metrics.gmBlackBoxY;
  // Cell pixels the box touches, kept to the read part of the cell and a margin.
  const long left = std::max(FloorDiv(boxLeft, s), -kClipMargin);
  const long right = std::min(CeilDiv(boxLeft + boxWidth, s), cellWidth_ + kClipMargin);
  const long top = std::max(ascent - CeilDiv(boxTop, s), -kClipMargin);
  const long bottom = std::min(ascent - FloorDiv(boxTop - boxRows, s), cellRows_ + kClipMargin);
  if (left >= right || top >= bottom) return;

  FineCoverage fine;
  fine.scale = scale_;
  fine.pixelsPerEm = pixelsPerEm_;
  fine.left = static_cast<int>(left);
  fine.top = static_cast<int>(top);
  fine.width = static_cast<int>((right - left) * s);
  fine.height = static_cast<int>((bottom - top) * s);
  fine.coverage.assign(static_cast<std::size_t>(fine.width) * fine.height, 0);
  // Fine pixel (0,0) is the top-left corner of cell pixel (left, top), with the pen at the cell's
  // left edge and the baseline `ascent` rows down.
  const long x0 = boxLeft - left * s;
  const long y0 = (ascent - top) * s - boxTop;
  const std::size_t pitch = (boxWidth + 3) / 4 * 4;
  for (long row = 0; row < boxRows; ++row) {
    const long y = y0 + row;
    if (y < 0 || y >= fine.height) continue;
    for (long column = 0; column < boxWidth; ++column) {
      const long x = x0 + column;
      if (x < 0 || x >= fine.width) continue;
      const int level = gray[static_cast<std::size_t>(row) * pitch + column];
      fine.coverage[static_cast<std::size_t>(y) * fine.width + x] =
          static_cast<std::uint8_t>(std::min(255, level * kGrayLevelStep));
    }
  }
  cell_ = PixelFit(fine, cellWidth_, cellRows_);
}

bool GdiPixelFit::IsInk(int x, int y) const {
  if (x < 0 || y < 0 || x >= cellWidth_ || y >= cellRows_) return false;
  return cell_[static_cast<std::size_t>(y) * cellWidth_ + x] != 0;
}

void GdiPixelFit::ReadRow(int y, int width, std::uint8_t* ink) const {
  for (int x = 0; x < width; ++x) ink[x] = IsInk(x, y) ? 1 : 0;
}

}  // namespace gw::cli

// Draws each code into a memory DC's DIB section and reads ink straight from its bits.
#include "gdi_surface.h"

#include <algorithm>
#include <string>

#include "gbk_text.h"
#include "glyph_records.h"

namespace gw::win {

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;
// Room for a usual cell, so that most fonts never make the bitmap grow.
constexpr int kInitialSide = 64;
// Without a DC or a text extent there is no size to give: 0 by 0 would pass for an empty cell.
constexpr TextExtent kNotMeasured{0, 0, false};

}  // namespace

bool GdiGlyphSurface::Create() {
  if (dc_) return true;
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) return false;
  defaultFont_ = GetCurrentObject(dc_, OBJ_FONT);
  defaultBitmap_ = GetCurrentObject(dc_, OBJ_BITMAP);
  SetMapMode(dc_, MM_TEXT);
  SetTextColor(dc_, RGB(0, 0, 0));
  SetBkColor(dc_, RGB(255, 255, 255));
  SetBkMode(dc_, OPAQUE);
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  if (!EnsureSize(kInitialSide, kInitialSide)) {
    Destroy();
    return false;
  }
  return true;
}

void GdiGlyphSurface::Destroy() {
  if (!dc_) return;
  // Nothing of ours may stay selected: the font belongs to the caller, the bitmap is deleted.
  SelectObject(dc_, defaultFont_);
  SelectObject(dc_, defaultBitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  bits_ = nullptr;
  selectedFont_ = nullptr;
  drawnText_.clear();
  drawnGlyph_ = -1;
  width_ = height_ = 0;
}

void GdiGlyphSurface::SelectFont(HFONT font) {
  if (!dc_ || !font) return;
  SelectObject(dc_, font);
  selectedFont_ = font;
  drawnText_.clear();
  drawnGlyph_ = -1;
}

void GdiGlyphSurface::ReleaseFont(HFONT font) {
  if (!dc_ || !font || font != selectedFont_) return;
  SelectObject(dc_, defaultFont_);
  selectedFont_ = nullptr;
  drawnText_.clear();
  drawnGlyph_ = -1;
}

bool GdiGlyphSurface::EnsureSize(int width, int height) {
  if (width <= width_ && height <= height_ && bitmap_) return true;
  const int newWidth = std::max({width, width_, 1});
  const int newHeight = std::max({height, height_, 1});
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = newWidth;
  info.bmiHeader.biHeight = -newHeight;  // top-down: row y starts at bits + y * width
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return false;
  SelectObject(dc_, bitmap);
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  bits_ = static_cast<const std::uint32_t*>(bits);
  width_ = newWidth;
  height_ = newHeight;
  PatBlt(dc_, 0, 0, width_, height_, WHITENESS);
  return true;
}

TextExtent GdiGlyphSurface::Measure(const std::wstring& text) const {
  SIZE extent{};
  if (!dc_ || !GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &extent))
    return kNotMeasured;
  return {static_cast<int>(extent.cx), static_cast<int>(extent.cy)};
}

TextExtent GdiGlyphSurface::MeasureIndex(WORD glyph) const {
  SIZE extent{};
  if (!dc_ || !GetTextExtentPointI(dc_, &glyph, 1, &extent)) return kNotMeasured;
  return {static_cast<int>(extent.cx), static_cast<int>(extent.cy)};
}

bool GdiGlyphSurface::PrepareCell(const TextExtent& extent) {
  if (!extent.measured) return false;
  // The engine reads no more of a cell than the target can hold, so a huge extent from a broken
  // font never makes the bitmap grow beyond that.
  EnsureSize(std::min(extent.width, kMaxGlyphWidth), std::min(extent.height, kMaxGlyphHeight));
  PatBlt(dc_, 0, 0, std::min(extent.width, width_), std::min(extent.height, height_), WHITENESS);
  return true;
}

void GdiGlyphSurface::DrawText(std::string_view gbkText) {
  if (!dc_) return;
  const std::wstring text = WideFromGbk(gbkText);
  const TextExtent extent = Measure(text);
  // The extent is kept even when it failed, so that measuring the code just drawn reports it.
  drawnText_.assign(gbkText);
  drawnExtent_ = extent;
  if (!PrepareCell(extent)) return;
  TextOutW(dc_, 0, 0, text.c_str(), static_cast<int>(text.size()));
  GdiFlush();
}

TextExtent GdiGlyphSurface::MeasureText(std::string_view gbkText) {
  if (!drawnText_.empty() && gbkText == drawnText_) return drawnExtent_;
  return Measure(WideFromGbk(gbkText));
}

void GdiGlyphSurface::DrawGlyph(WORD glyph) {
  if (!dc_) return;
  const TextExtent extent = MeasureIndex(glyph);
  drawnGlyph_ = glyph;
  drawnGlyphExtent_ = extent;
  if (!PrepareCell(extent)) return;
  ExtTextOutW(dc_, 0, 0, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<const wchar_t*>(&glyph), 1,
              nullptr);
  GdiFlush();
}

TextExtent GdiGlyphSurface::MeasureGlyph(WORD glyph) {
  if (drawnGlyph_ == glyph) return drawnGlyphExtent_;
  return MeasureIndex(glyph);
}

bool GdiGlyphSurface::IsInk(int x, int y) {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return (bits_[static_cast<std::size_t>(y) * width_ + x] & kRgbMask) == 0;
}

void GdiGlyphSurface::ReadRow(int y, int width, std::uint8_t* ink) {
  const bool rowInside = bits_ && y >= 0 && y < height_;
  const std::uint32_t* row = rowInside ? bits_ + static_cast<std::size_t>(y) * width_ : nullptr;
  for (int x = 0; x < width; ++x) ink[x] = (row && x < width_ && (row[x] & kRgbMask) == 0) ? 1 : 0;
}

}  // namespace gw::win

// Creates the GDI font, asks GDI about it, and reads the surface's cell at the stack's baseline.
#include "gdi_member.h"

#include <algorithm>
#include <vector>

#include "gbk_text.h"
#include "sfnt_info.h"
#include "text_format.h"

namespace gw::cli {

namespace {

constexpr WORD kNoGlyph = 0xFFFF;  // what GGI_MARK_NONEXISTING_GLYPHS marks
// The glyph every TrueType and OpenType font keeps for the codes it lacks.
constexpr WORD kMissingGlyph = 0;

// GetFontData wants the table's four characters as a little-endian number.
DWORD GdiTableTag(const char* tag) {
  return static_cast<DWORD>(static_cast<unsigned char>(tag[0])) |
         static_cast<DWORD>(static_cast<unsigned char>(tag[1])) << 8 |
         static_cast<DWORD>(static_cast<unsigned char>(tag[2])) << 16 |
         static_cast<DWORD>(static_cast<unsigned char>(tag[3])) << 24;
}

}  // namespace

std::string Utf8FromGdiName(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string SelectedFontTable(HDC dc, const char* tag) {
  const DWORD size = GetFontData(dc, GdiTableTag(tag), 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return {};
  std::string table(size, '\0');
  if (GetFontData(dc, GdiTableTag(tag), 0, table.data(), size) != size) return {};
  return table;
}

PrivateFontFile::PrivateFontFile(std::wstring path) : path_(std::move(path)) {
  faces_ = AddFontResourceExW(path_.c_str(), FR_PRIVATE, nullptr);
}

PrivateFontFile::~PrivateFontFile() {
  if (faces_ > 0) RemoveFontResourceExW(path_.c_str(), FR_PRIVATE, nullptr);
}

LOGFONTW CommandLogFont(const std::wstring& face, int lfHeight, bool bold, bool italic) {
  LOGFONTW logFont{};
  logFont.lfHeight = lfHeight;
  logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = italic ? TRUE : FALSE;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont.lfQuality = NONANTIALIASED_QUALITY;
  logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
  return logFont;
}

std::unique_ptr<GdiMember> GdiMember::Open(const LOGFONTW& logFont, Hinting hinting,
                                           std::string filePath,
                                           std::shared_ptr<PrivateFontFile> file,
                                           std::string* error) {
  std::unique_ptr<GdiMember> member(new GdiMember());
  member->file_ = std::move(file);
  member->filePath_ = std::move(filePath);
  member->font_ = CreateFontIndirectW(&logFont);
  member->infoDc_ = CreateCompatibleDC(nullptr);
  if (!member->font_ || !member->infoDc_ || !member->surface_.Create()) {
    *error = "Windows cannot create the font \"" + Utf8FromGdiName(logFont.lfFaceName) + "\"";
    return nullptr;
  }
  member->infoDcFont_ = SelectObject(member->infoDc_, member->font_);
  member->surface_.SelectFont(member->font_);
  TEXTMETRICW metrics{};
  wchar_t face[LF_FACESIZE] = {};
  if (!GetTextMetricsW(member->infoDc_, &metrics) ||
      GetTextFaceW(member->infoDc_, LF_FACESIZE, face) <= 0) {
    *error = "Windows cannot measure the font \"" + Utf8FromGdiName(logFont.lfFaceName) + "\"";
    return nullptr;
  }
  member->selectedFace_ = face;
  member->family_ = Utf8FromGdiName(member->selectedFace_);
  member->ownAscent_ = metrics.tmAscent;
  member->ownHeight_ = metrics.tmHeight;
  member->pixelsPerEm_ = member->PixelsPerEm(logFont.lfHeight, metrics);
  member->cellHeight_ = metrics.tmHeight;
  if (hinting == Hinting::kPixelFit && !member->UsePixelFit(logFont, error)) return nullptr;
  return member;
}

bool GdiMember::UsePixelFit(const LOGFONTW& logFont, std::string* error) {
  // A font without outlines (a raster font) has its bitmaps only, which GDI draws as they are.
  const std::string head = FontTable("head");
  if (head.empty()) return true;
  pixelFit_ = GdiPixelFit::Open(logFont, pixelsPerEm_);
  if (!pixelFit_ || pixelFit_->Head() != head) {
    *error = "Windows cannot draw the font \"" + Utf8FromGdiName(logFont.lfFaceName) +
             "\" at the fine size that pixel-fit measures its outlines at";
    return false;
  }
  return true;
}

int GdiMember::PixelsPerEm(int lfHeight, const TEXTMETRICW& metrics) const {
  // A negative height is the em itself. A cell height is divided as the FreeType surface divides
  // it, by the Windows ascent and descent; GDI's own internal leading is rounded on its own.
  if (lfHeight < 0) return -lfHeight;
  const std::string head = FontTable("head");
  const std::string os2 = FontTable("OS/2");
  auto u16 = [](const std::string& table, std::size_t at) {
    return static_cast<long>(static_cast<unsigned char>(table[at]) << 8 |
                             static_cast<unsigned char>(table[at + 1]));
  };
  if (head.size() >= 20 && os2.size() >= 78) {
    const long unitsPerEm = u16(head, 18);
    const long cell = u16(os2, 74) + u16(os2, 76);  // usWinAscent + usWinDescent
    if (cell > 0) return static_cast<int>((lfHeight * unitsPerEm + cell / 2) / cell);
  }
  return metrics.tmHeight - metrics.tmInternalLeading;
}

GdiMember::~GdiMember() {
  // A font is never deleted while a DC still has it selected.
  surface_.Destroy();
  if (infoDc_) {
    if (infoDcFont_) SelectObject(infoDc_, infoDcFont_);
    DeleteDC(infoDc_);
  }
  if (font_) DeleteObject(font_);
}

std::string GdiMember::FontTable(const char* tag) const { return SelectedFontTable(infoDc_, tag); }

// Drawn and measured by glyph index, so that GDI's font linking and fallback never draw a code
// from a font outside the stack: the summary's missing glyphs are what the file holds, whatever
// the system's locale links.
void GdiMember::DrawText(std::string_view gbkText) {
  lastFitted_ = Fitted(gbkText);
  // Fitted in the shared cell, whose baseline lies shift_ rows below the font's own.
  if (lastFitted_)
    pixelFit_->Draw(gbkText, ownAscent_ + shift_, cellHeight_);
  else
    surface_.DrawGlyph(DrawnGlyphOf(gbkText));
}

TextExtent GdiMember::MeasureText(std::string_view gbkText) {
  if (Fitted(gbkText)) return {pixelFit_->Advance(gbkText), cellHeight_};
  TextExtent extent = surface_.MeasureGlyph(DrawnGlyphOf(gbkText));
  if (extent.measured) extent.height = cellHeight_;
  return extent;
}

int GdiMember::SurfaceRow(int y) const {
  const int row = y - shift_;
  // Below or above its own cell the surface holds nothing drawn for this text.
  return (y < 0 || y >= cellHeight_ || row < 0 || row >= ownHeight_) ? -1 : row;
}

bool GdiMember::IsInk(int x, int y) {
  if (lastFitted_) return pixelFit_->IsInk(x, y);
  const int row = SurfaceRow(y);
  return row >= 0 && surface_.IsInk(x, row);
}

void GdiMember::ReadRow(int y, int width, std::uint8_t* ink) {
  if (lastFitted_) {
    pixelFit_->ReadRow(y, width, ink);
    return;
  }
  const int row = SurfaceRow(y);
  if (row < 0) {
    std::fill(ink, ink + std::max(width, 0), 0);
    return;
  }
  surface_.ReadRow(row, width, ink);
}

WORD GdiMember::GlyphOf(std::string_view gbkText) {
  const unsigned code = CodeOfText(gbkText);
  if (glyphs_[code] > 0) return static_cast<WORD>(glyphs_[code] - 1);
  // The code as the Linux command decodes it: a code GBK leaves unassigned has no glyph.
  std::wstring text;
  WORD index = kNoGlyph;
  if (!win::StrictWideFrom(win::kGbkCodePage, gbkText, &text) || text.size() != 1 ||
      GetGlyphIndicesW(infoDc_, text.c_str(), 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != 1) {
    index = kNoGlyph;
  }
  glyphs_[code] = static_cast<std::uint32_t>(index) + 1;
  return index;
}

WORD GdiMember::DrawnGlyphOf(std::string_view gbkText) {
  const WORD glyph = GlyphOf(gbkText);
  return glyph == kNoGlyph ? kMissingGlyph : glyph;
}

bool GdiMember::HasGlyph(std::string_view gbkText) { return GlyphOf(gbkText) != kNoGlyph; }

void GdiMember::UseCell(int ascent, int height) {
  shift_ = ascent - ownAscent_;
  cellHeight_ = std::max(height, 0);
}

std::string GdiMember::SizeDescription() const {
  const std::string size = std::to_string(pixelsPerEm_) + " px";
  for (const char* table : {"EBLC", "CBLC"}) {
    const std::vector<int> strikes = BitmapStrikeSizes(FontTable(table));
    if (std::find(strikes.begin(), strikes.end(), pixelsPerEm_) != strikes.end())
      return size + " (its bitmap strike)";
  }
  return size;
}

EmbeddingRights GdiMember::Rights() const {
  EmbeddingRights rights;
  bool bold = false, italic = false;
  rights.known = ReadOs2(FontTable("OS/2"), &rights.fsType, &bold, &italic);
  if (!rights.known) rights.fsType = 0;
  rights.copyright = CopyrightFromNameTable(FontTable("name"));
  return rights;
}

}  // namespace gw::cli

// Creates the GDI font, asks GDI about it, and reads the surface's cell at the stack's baseline.
#include "gdi_member.h"

#include <algorithm>
#include <vector>

#include "cell_height.h"
#include "code_space.h"
#include "sfnt_info.h"
#include "text_format.h"

namespace gw::cli {

namespace {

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

WORD FontGlyphOf(HDC dc, std::string_view codeText) {
  // The character as the Linux command decodes the code: the engine's table of the charset, so
  // that a code it leaves unassigned has no glyph here either, whatever a code page makes of it.
  const char32_t character = CharacterOfText(codeText);
  if (character == 0 || character > 0xFFFF) return kNoGlyph;
  const wchar_t text = static_cast<wchar_t>(character);
  WORD index = kNoGlyph;
  if (GetGlyphIndicesW(dc, &text, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != 1) return kNoGlyph;
  return index;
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

namespace {

std::uint32_t BigEndian16(const std::string& table, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(table[at]) << 8 |
                                    static_cast<unsigned char>(table[at + 1]));
}

// GDI's cell (tmHeight) for the LOGFONT's face at an em of `em` pixels; -1 when it can't be made.
int CellAtEm(HDC dc, LOGFONTW logFont, int em) {
  logFont.lfHeight = -em;
  const HFONT font = CreateFontIndirectW(&logFont);
  if (!font) return -1;
  const HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  const bool measured = GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  DeleteObject(font);
  return measured ? metrics.tmHeight : -1;
}

}  // namespace

// A positive height asks for a cell of that many rows. GDI's own choice of em for it can miss by a
// row either way, so an outline font is sized by its em as the Linux command sizes it, to the em
// whose cell has those rows.
bool GdiMember::FitCellHeight(LOGFONTW* logFont) {
  const int rows = logFont->lfHeight;
  const std::string head = FontTable("head");
  const std::string os2 = FontTable("OS/2");
  if (rows <= 0 || head.size() < 20 || os2.size() < 78) return false;
  const long unitsPerEm = BigEndian16(head, 18);
  const long cell = BigEndian16(os2, 74) + BigEndian16(os2, 76);  // usWinAscent + usWinDescent
  if (cell <= 0 || unitsPerEm <= 0) return false;
  const int guess = static_cast<int>((rows * unitsPerEm + cell / 2) / cell);
  cellFit_ = FitCell(rows, guess, [&](int em) { return CellAtEm(infoDc_, *logFont, em); });
  logFont->lfHeight = -cellFit_.pixelsPerEm;
  return true;
}

std::unique_ptr<GdiMember> GdiMember::Open(const LOGFONTW& asked, Hinting hinting,
                                           std::string filePath,
                                           std::shared_ptr<PrivateFontFile> file,
                                           std::string* error) {
  std::unique_ptr<GdiMember> member(new GdiMember());
  member->file_ = std::move(file);
  member->filePath_ = std::move(filePath);
  LOGFONTW logFont = asked;
  member->font_ = CreateFontIndirectW(&logFont);
  member->infoDc_ = CreateCompatibleDC(nullptr);
  if (!member->font_ || !member->infoDc_ || !member->surface_.Create()) {
    *error = "Windows cannot create the font \"" + Utf8FromGdiName(logFont.lfFaceName) + "\"";
    return nullptr;
  }
  member->infoDcFont_ = SelectObject(member->infoDc_, member->font_);
  if (member->FitCellHeight(&logFont)) {
    const HFONT sized = CreateFontIndirectW(&logFont);
    if (!sized) {
      *error = "Windows cannot create the font \"" + Utf8FromGdiName(logFont.lfFaceName) + "\"";
      return nullptr;
    }
    SelectObject(member->infoDc_, sized);
    DeleteObject(member->font_);
    member->font_ = sized;
  }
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
  member->surfaceAscent_ = metrics.tmAscent;
  member->surfaceHeight_ = metrics.tmHeight;
  member->ownAscent_ = metrics.tmAscent + member->cellFit_.rowsAbove;
  member->ownHeight_ = metrics.tmHeight + member->cellFit_.rowsAbove + member->cellFit_.rowsBelow;
  member->shift_ = member->cellFit_.rowsAbove;
  member->cellHeight_ = member->ownHeight_;
  member->pixelsPerEm_ = member->PixelsPerEm(logFont.lfHeight, metrics);
  if (asked.lfHeight > 0) member->NoteCell(asked.lfHeight, logFont.lfHeight < 0);
  if (hinting == Hinting::kPixelFit && !member->UsePixelFit(logFont, error)) return nullptr;
  return member;
}

void GdiMember::NoteCell(int rows, bool outline) {
  if (outline) {
    cellNote_ = CellFitNote(family_, rows, cellFit_);
  } else if (ownHeight_ != rows) {
    // A raster font comes in the sizes it has; GDI picks the nearest.
    cellNote_ = family_ + " has bitmap strikes only: the nearest to a cell of " +
                std::to_string(rows) + " rows is " + std::to_string(ownHeight_) + " rows high";
  }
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
  // A negative height is the em itself (a cell height of an outline font has become one); a
  // font GDI sized by its cell has the cell's em less its internal leading.
  if (lfHeight < 0) return -lfHeight;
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
    pixelFit_->Draw(gbkText, surfaceAscent_ + shift_, cellHeight_);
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
  return (y < 0 || y >= cellHeight_ || row < 0 || row >= surfaceHeight_) ? -1 : row;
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
  glyphs_[code] = static_cast<std::uint32_t>(FontGlyphOf(infoDc_, gbkText)) + 1;
  return static_cast<WORD>(glyphs_[code] - 1);
}

WORD GdiMember::DrawnGlyphOf(std::string_view gbkText) {
  const WORD glyph = GlyphOf(gbkText);
  return glyph == kNoGlyph ? kMissingGlyph : glyph;
}

bool GdiMember::HasGlyph(std::string_view gbkText) { return GlyphOf(gbkText) != kNoGlyph; }

void GdiMember::UseCell(int ascent, int height) {
  shift_ = ascent - surfaceAscent_;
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

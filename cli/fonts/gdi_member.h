// One font of the Windows command's stack: a GDI font drawn on the off-screen surface the dialogs
// use, so that the command's files are the library's for the same font.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "cell_height.h"
#include "font_member.h"
#include "gdi_pixel_fit.h"
#include "gdi_surface.h"
#include "hinting.h"

namespace gw::cli {

// A font file loaded for this process only (FR_PRIVATE), removed again when the last font drawn
// from it is gone.
class PrivateFontFile {
 public:
  explicit PrivateFontFile(std::wstring path);
  ~PrivateFontFile();
  PrivateFontFile(const PrivateFontFile&) = delete;
  PrivateFontFile& operator=(const PrivateFontFile&) = delete;
  // The faces GDI loaded; 0 when it refused the file (or had loaded it already).
  int faces() const { return faces_; }

 private:
  std::wstring path_;
  int faces_ = 0;
};

// A name GDI gives (a face name), as UTF-8.
std::string Utf8FromGdiName(const std::wstring& name);

// One table (a four-character tag) of the font selected into the DC, as GetFontData gives it;
// empty when it has none.
std::string SelectedFontTable(HDC dc, const char* tag);

// What GGI_MARK_NONEXISTING_GLYPHS marks: a code the font has no glyph for.
inline constexpr WORD kNoGlyph = 0xFFFF;

// The glyph of the font selected into the DC that draws the code (its text in the export's
// charset), or kNoGlyph.
WORD FontGlyphOf(HDC dc, std::string_view codeText);

// A LOGFONT as the library makes its fonts: unsmoothed, the height as given (negative for the
// character height, positive for the cell height), any character set.
LOGFONTW CommandLogFont(const std::wstring& face, int lfHeight, bool bold, bool italic);

class GdiMember final : public FontMember {
 public:
  // Null, with the reason, when GDI cannot create the font or the surface. The family is the
  // face GDI selected until SetFamilyName names it otherwise. GDI draws with the font's own
  // hinting; pixel-fit fits the font's outlines from GDI's gray maps instead.
  static std::unique_ptr<GdiMember> Open(const LOGFONTW& logFont, Hinting hinting,
                                         std::string filePath,
                                         std::shared_ptr<PrivateFontFile> file, std::string* error);
  ~GdiMember() override;
  GdiMember(const GdiMember&) = delete;
  GdiMember& operator=(const GdiMember&) = delete;

  // The face name GDI reports for the font it selected.
  const std::wstring& selectedFace() const { return selectedFace_; }
  // One table (a four-character tag) of the selected face as GetFontData gives it; empty when it
  // has none.
  std::string FontTable(const char* tag) const;
  void SetFamilyName(std::string family) { family_ = std::move(family); }

  void DrawText(std::string_view gbkText) override;
  TextExtent MeasureText(std::string_view gbkText) override;
  bool IsInk(int x, int y) override;
  void ReadRow(int y, int width, std::uint8_t* ink) override;

  bool HasGlyph(std::string_view gbkText) override;
  int Ascent() const override { return ownAscent_; }
  int Descent() const override { return ownHeight_ - ownAscent_; }
  void UseCell(int ascent, int height) override;
  std::string FamilyName() const override { return family_; }
  std::string SizeDescription() const override;
  std::string CellNote() const override { return cellNote_; }
  std::string FilePath() const override { return filePath_; }
  EmbeddingRights Rights() const override;

 private:
  GdiMember() = default;
  int PixelsPerEm(int lfHeight, const TEXTMETRICW& metrics) const;
  // For a cell height (a positive lfHeight) of an outline font: the em whose cell has those rows,
  // put in the LOGFONT as its character height. False, leaving it, for anything else.
  bool FitCellHeight(LOGFONTW* logFont);
  void NoteCell(int rows, bool outline);
  bool UsePixelFit(const LOGFONTW& logFont, std::string* error);
  // True when the code is drawn by the pixel fitting rather than by GDI.
  bool Fitted(std::string_view gbkText) { return pixelFit_ && pixelFit_->Fits(gbkText); }
  // The row of the surface's cell that row y of the shared cell shows, or -1 for none.
  int SurfaceRow(int y) const;
  // The font's own glyph for the code, or kNoGlyph when the font lacks it.
  WORD GlyphOf(std::string_view gbkText);
  // The glyph the code is drawn with: its own, or the font's missing-glyph shape (index 0).
  WORD DrawnGlyphOf(std::string_view gbkText);

  // Destroyed last: the file must stay loaded while the font exists.
  std::shared_ptr<PrivateFontFile> file_;
  HFONT font_ = nullptr;
  HDC infoDc_ = nullptr;  // the font selected for metrics, glyph indices and tables
  HGDIOBJ infoDcFont_ = nullptr;
  win::GdiGlyphSurface surface_;
  std::unique_ptr<GdiPixelFit> pixelFit_;  // null unless outlines are pixel-fitted
  bool lastFitted_ = false;                // the code last drawn was pixel-fitted
  std::wstring selectedFace_;
  std::string family_;
  std::string filePath_;
  // The cell the font asks for: GDI's own (tmAscent, tmHeight), padded or cut to a cell height
  // no em gives.
  int ownAscent_ = 0;
  int ownHeight_ = 0;
  int surfaceAscent_ = 0;
  int surfaceHeight_ = 0;
  CellFit cellFit_;
  std::string cellNote_;
  int pixelsPerEm_ = 0;
  // Per code: its glyph index plus one, 0 before it was first looked up.
  std::vector<std::uint32_t> glyphs_ = std::vector<std::uint32_t>(0x10000, 0);
  // The shared cell: its baseline lies shift_ rows lower than the surface's, cellHeight_ rows high.
  int shift_ = 0;
  int cellHeight_ = 0;
};

}  // namespace gw::cli

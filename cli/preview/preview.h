// Room cli/preview/: what is drawn from the written file (previews, its BDF copy) and the reader
// of generated files; may use cli/text/, cli/system/ and zlib, never the fonts.
// PNG pictures of an exported font, drawn from the generated file rather than from the font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generated_font.h"

namespace gw::cli {

// The largest pixel a preview draws a font pixel as.
inline constexpr int kMaxPreviewScale = 16;

struct FileGlyph {
  unsigned code = 0;              // 0x00XX or 0xLLTT, as the array's name gives it
  std::vector<std::string> rows;  // 'X' and '_' per stored pixel, commas left out
  bool edited = false;            // finished by hand: the sheet underlines its code
};

// A picture before it is written: one grey byte a pixel, row by row from the top.
struct GrayPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The glyph records of a generated file, in file order.
bool ReadGlyphRecords(const std::string& path, const std::string& fontName,
                      std::vector<FileGlyph>* glyphs, std::string* error);
// The same, from the file's text.
std::vector<FileGlyph> GlyphRecordsOfText(std::string_view cText, const std::string& fontName);
// The sheet's layout: kSheetColumns boxes to a line, each glyph kSheetPadding pixels in from its
// box's corner under a code label kSheetLabelHeight high and kSheetLabelGap of paper, its stored
// rows in kSheetCell where they hold no ink. An edited glyph's label is underlined in ink, on the
// first row of the gap, as wide as the label (kSheetLabelWidth).
inline constexpr int kSheetColumns = 16;
inline constexpr int kSheetPadding = 3;
inline constexpr int kSheetLabelHeight = 5;
inline constexpr int kSheetLabelGap = 2;
inline constexpr std::uint8_t kSheetCell = 225;
inline constexpr int kSheetLabelWidth = 15;

// Sixteen glyphs to a line, each under its code in hex; scale 0 chooses the enlargement.
bool WritePreview(const std::vector<FileGlyph>& glyphs, const std::string& pngPath, int scale,
                  std::string* error);
// The same sheet, drawn but not written.
bool DrawPreview(const std::vector<FileGlyph>& glyphs, int scale, GrayPicture* picture,
                 std::string* error);

// The text picture's shades and its margin (in the target's pixels, before enlarging). A code the
// file lacks shows as a box of kPreviewMissing, the cell's height high and TextPreviewBoxWidth
// wide, outlined and crossed from its top left to its bottom right; the pen then moves one
// column past it.
inline constexpr std::uint8_t kPreviewPaper = 255;
inline constexpr std::uint8_t kPreviewInk = 0;
inline constexpr std::uint8_t kPreviewMissing = 128;
inline constexpr int kTextPreviewMargin = 4;
int TextPreviewBoxWidth(int cellHeight);

// The codes the target's driver reads from one UTF-8 character written in the current charset, as
// the text preview lays them out; empty when the charset has no code for it.
std::vector<unsigned> DriverCodesOfCharacter(std::string_view utf8Character);

// Draws UTF-8 lines through the generated file as the target's driver would: each code found
// through the descriptor's range chain, advanced by its entry's width, lines the font's height
// apart; a code the file lacks is a marked box and is listed in `missing` (UTF-8, each once).
// scale 0 chooses the enlargement from the font's height.
bool WriteTextPreview(const std::string& cFile, const std::string& fontName,
                      const std::vector<std::string>& lines, const std::string& pngPath, int scale,
                      std::vector<std::string>* missing, std::string* error);
// The same picture, drawn but not written.
bool DrawTextPreview(const std::string& cFile, const std::string& fontName,
                     const std::vector<std::string>& lines, int scale, GrayPicture* picture,
                     std::vector<std::string>* missing, std::string* error);
// The same picture, through a file already read.
bool DrawTextPreview(const GeneratedFont& font, const std::vector<std::string>& lines, int scale,
                     GrayPicture* picture, std::vector<std::string>* missing, std::string* error);

// Pictures of one font drawn several ways, each under a strip that names it.
struct PreviewPanel {
  std::string label;  // lower-case letters and '-'
  GrayPicture picture;
};
enum class PanelLayout { kSideBySide, kStacked };

// A panel is its label strip, kPanelLabelHeight pixels high, over its picture, as wide as the
// wider of the two. The label is drawn in capitals three pixels wide and five high (N four wide),
// one pixel apart, every pixel 2 x 2, in kPreviewLabel, kPanelLabelMargin pixels from the strip's
// left and top. Panels lie left to right (tops aligned) or top to bottom (left sides aligned),
// kPanelGap pixels of kPanelRule between them; what no panel covers is paper.
inline constexpr std::uint8_t kPreviewLabel = 90;
inline constexpr std::uint8_t kPanelRule = 170;
inline constexpr int kPanelLabelMargin = 3;
inline constexpr int kPanelLabelHeight = 2 * kPanelLabelMargin + 10;
inline constexpr int kPanelGap = 4;
bool WritePanels(const std::vector<PreviewPanel>& panels, PanelLayout layout,
                 const std::string& pngPath, std::string* error);
bool DrawPanels(const std::vector<PreviewPanel>& panels, PanelLayout layout, GrayPicture* picture,
                std::string* error);

}  // namespace gw::cli

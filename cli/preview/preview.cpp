// The labelled sheet of every exported glyph, and the user's own lines drawn through the file.
#include "preview.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string_view>

#include "code_space.h"
#include "file_read.h"
#include "gbk.h"
#include "generated_font.h"
#include "png_writer.h"
#include "utf8.h"

namespace gw::cli {

namespace {

constexpr int kColumns = kSheetColumns;
constexpr int kPadding = kSheetPadding;
constexpr int kLabelHeight = kSheetLabelHeight;
constexpr std::uint8_t kPaper = kPreviewPaper;
constexpr std::uint8_t kCell = kSheetCell;  // the glyph's stored extent
constexpr std::uint8_t kInk = kPreviewInk;
constexpr std::uint8_t kLabel = kPreviewLabel;

// Hex digits three pixels wide and five high, one row per entry, bit 2 leftmost.
constexpr std::uint8_t kDigits[16][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6},
    {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
};

struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  // Pixels outside the sheet are dropped, so drawing code may run over an edge without checks of
  // its own.
  void Set(int x, int y, std::uint8_t value) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      pixels[static_cast<std::size_t>(y) * width + x] = value;
  }
};

// Draws the low 16 bits of the code from the highest digit down, four pixels apart: 0xb0a1 gives
// B, 0, A, 1 at x, x + 4, x + 8 and x + 12, 15 pixels in all. kLabelHeight must not exceed the
// five rows a digit has.
void DrawLabel(Sheet& sheet, int x, int y, unsigned code) {
  for (int digit = 0; digit < 4; ++digit) {
    const int value = (code >> (12 - 4 * digit)) & 0xF;
    for (int row = 0; row < kLabelHeight; ++row) {
      for (int column = 0; column < 3; ++column) {
        // A row value of 6 is binary 110 and so colours columns 0 and 1 but not 2.
        if (kDigits[value][row] & (4 >> column)) sheet.Set(x + digit * 4 + column, y + row, kLabel);
      }
    }
  }
}

// Accepts exactly four lower-case digits. A name cut short by the end of its line fails on its
// size, and the conversion that follows never meets text it would throw on.
bool IsHex(const std::string& text) {
  return text.size() == 4 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

bool ReadGlyphRecords(const std::string& path, const std::string& fontName,
                      std::vector<FileGlyph>* glyphs, std::string* error) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  // The comma sets the message and then yields false; the glyph list is left as it was.
  if (!in) return *error = "cannot read " + path, false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *glyphs = GlyphRecordsOfText(text, fontName);
  return true;
}

// Goes through the text line by line in two states: outside an array it looks for a header line,
// inside one it takes each line as a row until the closing line. Text that ends inside an array
// keeps the rows read so far.
std::vector<FileGlyph> GlyphRecordsOfText(std::string_view cText, const std::string& fontName) {
  // Compared byte for byte with the start of a line, so the two spaces are part of the match and
  // must agree with what the generator writes.
  const std::string header = "GUI_FLASH  const unsigned char acFontHZ" + fontName + "_";
  std::vector<FileGlyph> glyphs;
  // Points into the vector, whose growth could move the elements. It stays good because a glyph is
  // added only while it is null, and it is then set to the new last element.
  FileGlyph* open = nullptr;
  for (std::size_t start = 0; start < cText.size();) {
    std::size_t end = cText.find('\n', start);
    // The last line may lack its line end; the step past end then leaves the loop.
    if (end == std::string_view::npos) end = cText.size();
    std::string line(cText.substr(start, end - start));
    start = end + 1;
    if (open) {
      if (line == "};") {
        open = nullptr;
        continue;
      }
      // Joins the groups of a row into one string with a character per pixel: 'XX______,XXXX____,'
      // becomes 16 characters.
      line.erase(std::remove(line.begin(), line.end(), ','), line.end());
      open->rows.push_back(line);
    } else if (line.compare(0, header.size(), header) == 0 &&
               IsHex(line.substr(header.size(), 4))) {
      // The header has matched by now, so the line is at least that long and taking the digits
      // after it can't throw.
      glyphs.push_back(FileGlyph{
          static_cast<unsigned>(std::stoul(line.substr(header.size(), 4), nullptr, 16)), {}});
      open = &glyphs.back();
    }
  }
  return glyphs;
}

bool WritePreview(const std::vector<FileGlyph>& glyphs, const std::string& pngPath, int scale,
                  std::string* error) {
  GrayPicture sheet;
  return DrawPreview(glyphs, scale, &sheet, error) &&
         WriteGrayPng(pngPath, sheet.width, sheet.height, sheet.pixels, error);
}

bool DrawPreview(const std::vector<FileGlyph>& glyphs, int scale, GrayPicture* picture,
                 std::string* error) {
  // The boxes all have one size, so the widest row and the tallest glyph of the list set it.
  std::size_t maxWidth = 0, maxRows = 0;
  for (const FileGlyph& glyph : glyphs) {
    maxRows = std::max(maxRows, glyph.rows.size());
    for (const std::string& row : glyph.rows) maxWidth = std::max(maxWidth, row.size());
  }
  // Small fonts are drawn twice as large so that single pixels stay visible.
  if (scale == 0) scale = maxRows <= 24 ? 2 : 1;
  // 15 is the width of the four-digit label: four digits of 3 pixels and three gaps of 1. Narrower
  // glyphs still get that much, so that neighbouring labels don't run together.
  const int boxWidth = std::max(static_cast<int>(maxWidth) * scale, 15) + 2 * kPadding;
  const int boxHeight =
      kLabelHeight + kSheetLabelGap + static_cast<int>(maxRows) * scale + 2 * kPadding;
  // Rounds up, so one glyph more than a full line starts another. At least one line is kept, so an
  // empty list still gives a blank sheet rather than a picture of no height.
  const int lines = std::max<int>(1, (static_cast<int>(glyphs.size()) + kColumns - 1) / kColumns);
  Sheet sheet;
  sheet.width = boxWidth * kColumns;
  sheet.height = boxHeight * lines;
  // Checked before the pixels are allocated, so that a size beyond the limits costs no memory.
  if (!PictureSizeFits(sheet.width, sheet.height, error)) return false;
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height, kPaper);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const int left = static_cast<int>(i % kColumns) * boxWidth + kPadding;
    const int top = static_cast<int>(i / kColumns) * boxHeight + kPadding;
    DrawLabel(sheet, left, top, glyphs[i].code);
    // An edited glyph is marked by a line of ink right under its label; for others the condition
    // fails at once and nothing is drawn.
    for (int x = 0; glyphs[i].edited && x < kSheetLabelWidth; ++x)
      sheet.Set(left + x, top + kLabelHeight, kInk);
    const int glyphTop = top + kLabelHeight + kSheetLabelGap;
    for (std::size_t y = 0; y < glyphs[i].rows.size(); ++y) {
      // Only the pixels a row has are painted, in ink or in the cell's grey. Where a glyph is
      // smaller than the box the paper stays, which shows its stored extent.
      const std::string& row = glyphs[i].rows[y];
      for (std::size_t x = 0; x < row.size(); ++x) {
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            sheet.Set(left + static_cast<int>(x) * scale + dx,
                      glyphTop + static_cast<int>(y) * scale + dy, row[x] == 'X' ? kInk : kCell);
          }
        }
      }
    }
  }
  *picture = GrayPicture{sheet.width, sheet.height, std::move(sheet.pixels)};
  return true;
}

}  // namespace gw::cli

namespace gw::cli {

namespace {

// A glyph or a marked box (glyph null) at its place, in the target's pixels before enlarging.
struct Placed {
  // Held in 64 bits, because a layout can grow past what a picture may be before it is refused.
  std::int64_t x = 0, y = 0;
  const DriverGlyph* glyph = nullptr;
};

struct TextLayout {
  std::vector<Placed> placed;
  std::int64_t width = 0, height = 0;
};

// Looks only at the lead byte: 0xE4 starts a character of three bytes. A stray continuation byte
// would count as a lead, so the text must be valid UTF-8, which DrawTextPreview checks before it
// lays out a line.
std::size_t Utf8SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The codes the driver reads from a string's bytes in the file's charset: a lead byte and the
// byte after it one two-byte code, other bytes one code each; UTF-8 for Unicode.
std::vector<unsigned> DriverCodes(std::string_view bytes) {
  const CodeSpace& space = CurrentCodeSpace();
  std::vector<unsigned> codes;
  for (std::size_t at = 0; at < bytes.size();) {
    GlyphCode code;
    const std::size_t length = space.ReadCode(bytes.substr(at), &code);
    // Without this stop a length of zero would never move on and the loop would not end.
    if (length == 0) break;
    codes.push_back(code.value);
    at += length;
  }
  return codes;
}

// The character's bytes in the target's strings, when the file's charset has a code for it.
bool CharsetBytesOf(std::string_view utf8Character, std::string* bytes) {
  const char32_t c = CharacterOfUtf8(utf8Character);
  const CodeSpace& space = CurrentCodeSpace();
  GlyphCode code;
  // On failure the caller's bytes are left untouched.
  if (!space.CodeOf(c, &code)) return false;
  *bytes = space.BytesOf(code);
  return true;
}

}  // namespace

// Goes from the character to the charset's bytes and reads those back by the driver's rule, so the
// preview asks for the same codes as the target would. A single-byte character is taken as it is.
// An empty result means that the charset has no code for it.
std::vector<unsigned> DriverCodesOfCharacter(std::string_view utf8Character) {
  std::string bytes(utf8Character);
  if (utf8Character.size() != 1 && !CharsetBytesOf(utf8Character, &bytes)) return {};
  return DriverCodes(bytes);
}

namespace {

// Text that fits the picture covers it about once; four times is far beyond any real text.
constexpr std::int64_t kMaxDrawnPixels = 4 * kMaxPicturePixels;

// Places the glyphs of line after line in pixels before enlarging; the scale serves only to refuse
// a picture that would grow too large. The extent, the drawn area and the list of missing
// characters build up over all lines, so one builder serves one picture: AddLine for each line,
// then Finish once.
class TextLayoutBuilder {
 public:
  TextLayoutBuilder(const GeneratedFont& font, int scale)
      : font_(font),
        scale_(scale),
        cellHeight_(std::int64_t{font.ySize()} * font.yMag()),
        boxWidth_(TextPreviewBoxWidth(static_cast<int>(cellHeight_))) {}

  bool AddLine(std::string_view line, std::int64_t top, std::vector<std::string>* missing,
               std::string* error) {
    std::int64_t pen = kTextPreviewMargin;
    for (std::size_t at = 0; at < line.size();) {
      // If the lead byte promises more bytes than the line has, substr stops at its end.
      const std::string_view character =
          line.substr(at, Utf8SequenceLength(static_cast<unsigned char>(line[at])));
      at += character.size();
      const std::vector<unsigned> codes = DriverCodesOfCharacter(character);
      bool lacking = codes.empty();
      // A character without a code gets one box. One that has codes gets a box for each code the
      // font lacks, so the rest of it is still drawn.
      if (lacking) PlaceBox(pen, top);
      for (const unsigned code : codes) {
        if (const DriverGlyph* glyph = font_.Find(code)) {
          // The drawn width and the advance are separate. At pen 10 with xSize 16, xDist 8 and
          // xMag 1, the glyph reaches column 26 while the pen moves to 18, so the next one
          // overlaps it. The first number counts toward the picture's width, the second places
          // what follows.
          Place(pen, top, glyph, pen + std::int64_t{glyph->xSize} * font_.xMag());
          pen += std::int64_t{glyph->xDist} * font_.xMag();
        } else {
          lacking = true;
          PlaceBox(pen, top);
        }
      }
      // insert reports true only the first time, so a character is listed once for all lines, in
      // the order of first appearance.
      if (lacking && listed_.insert(std::string(character)).second)
        missing->emplace_back(character);
      // Stop early: a line of a megabyte must not be laid out only to be refused.
      const std::int64_t width = std::max(pen, right_) + kTextPreviewMargin;
      // The width is already beyond the limit here, so PictureSizeFits is sure to fail; it is
      // called for its message.
      if (width * scale_ > kMaxPictureSide)
        return PictureSizeFits(width * scale_, (top + cellHeight_ + kTextPreviewMargin) * scale_,
                               error);
      // Glyphs a file says advance nothing pile up in one place, each drawn whole.
      if (drawnPixels_ > kMaxDrawnPixels) {
        *error = "the preview text draws glyphs over one another more than " +
                 std::to_string(kMaxDrawnPixels >> 20) + " M pixels in all";
        return false;
      }
    }
    // The pen counts as well as the drawn edge, so a final space or a wide advance keeps its room.
    right_ = std::max(right_, pen);
    layout_.height = std::max(layout_.height, top + cellHeight_ + kTextPreviewMargin);
    return true;
  }

  // Moves the layout out, so the builder can't be used afterwards. The lowest height covers an
  // empty list of lines, for which AddLine never ran, and keeps the picture from having no height.
  TextLayout Finish() {
    layout_.width = right_ + kTextPreviewMargin;
    layout_.height = std::max<std::int64_t>(layout_.height, 2 * kTextPreviewMargin);
    return std::move(layout_);
  }

 private:
  void Place(std::int64_t x, std::int64_t y, const DriverGlyph* glyph, std::int64_t extent) {
    layout_.placed.push_back(Placed{x, y, glyph});
    right_ = std::max(right_, extent);
    // Counts the glyph's whole cell, inked or not, since drawing visits each of its pixels.
    drawnPixels_ += (extent - x) * cellHeight_;
  }
  // Moves the caller's pen by one pixel more than the box, so that boxes in a row don't merge.
  void PlaceBox(std::int64_t& pen, std::int64_t top) {
    Place(pen, top, nullptr, pen + boxWidth_);
    pen += boxWidth_ + 1;
  }

  const GeneratedFont& font_;
  const int scale_;
  // Must stay declared above boxWidth_: members are initialised in the order of declaration, and
  // the box width is computed from this one.
  const std::int64_t cellHeight_;
  const std::int64_t boxWidth_;
  std::set<std::string> listed_;
  std::int64_t right_ = kTextPreviewMargin;
  std::int64_t drawnPixels_ = 0;
  TextLayout layout_;
};

void DrawGlyph(Sheet& canvas, const GeneratedFont& font, const Placed& at) {
  const DriverGlyph& glyph = *at.glyph;
  for (unsigned y = 0; y < font.ySize() && glyph.xSize > 0; ++y) {
    for (unsigned x = 0; x < glyph.xSize; ++x) {
      if (!glyph.Ink(x, y)) continue;
      // Each stored pixel becomes a block of xMag by yMag, as the font's magnification asks. With
      // xMag 2 and the glyph at column 10, its column 3 fills columns 16 and 17.
      for (unsigned dy = 0; dy < font.yMag(); ++dy) {
        for (unsigned dx = 0; dx < font.xMag(); ++dx) {
          canvas.Set(static_cast<int>(at.x + x * font.xMag() + dx),
                     static_cast<int>(at.y + y * font.yMag() + dy), kPreviewInk);
        }
      }
    }
  }
}

void DrawMissingBox(Sheet& canvas, const Placed& at, int width, int height) {
  for (int y = 0; y < height; ++y) {
    // The diagonal runs from the top left corner to the bottom right one: in a box of 8 by 16, row
    // 0 gives column 0, row 8 gives 3 and row 15 gives 7. A height of 1 is set apart because it
    // would divide by zero.
    const int diagonal = height > 1 ? y * (width - 1) / (height - 1) : 0;
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      if (edge || x == diagonal)
        canvas.Set(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y, kPreviewMissing);
    }
  }
}

// Repeats every pixel scale times across and down: at scale 2, rows 0 and 1 both come from canvas
// row 0. Layout and drawing can thus ignore the scale, which must be at least 1 here.
std::vector<std::uint8_t> Enlarge(const Sheet& canvas, int scale) {
  const std::size_t width = static_cast<std::size_t>(canvas.width) * scale;
  std::vector<std::uint8_t> pixels(width * canvas.height * scale);
  for (int y = 0; y < canvas.height * scale; ++y) {
    const std::uint8_t* from =
        canvas.pixels.data() + static_cast<std::size_t>(y / scale) * canvas.width;
    std::uint8_t* to = pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) to[x] = from[x / scale];
  }
  return pixels;
}

bool CheckScale(int scale, std::string* error) {
  // 0 passes because it asks for a choice by the font's height; the drawing code replaces it
  // before it multiplies or divides by the scale.
  if (scale >= 0 && scale <= kMaxPreviewScale) return true;
  *error = "the preview scale must be 1 to " + std::to_string(kMaxPreviewScale) + ", or 0";
  return false;
}

}  // namespace

// Half the cell's height, so 16 gives 8, but at least 3 so that a column remains between the two
// edges. The layout reserves room with it and the drawing uses it again, so both must go through
// this one function.
int TextPreviewBoxWidth(int cellHeight) { return std::max(3, cellHeight / 2); }

bool WriteTextPreview(const std::string& cFile, const std::string& fontName,
                      const std::vector<std::string>& lines, const std::string& pngPath, int scale,
                      std::vector<std::string>* missing, std::string* error) {
  GrayPicture picture;
  return DrawTextPreview(cFile, fontName, lines, scale, &picture, missing, error) &&
         WriteGrayPng(pngPath, picture.width, picture.height, picture.pixels, error);
}

bool DrawTextPreview(const std::string& cFile, const std::string& fontName,
                     const std::vector<std::string>& lines, int scale, GrayPicture* picture,
                     std::vector<std::string>* missing, std::string* error) {
  // Cleared here too, because a bad scale or an unreadable file returns before the other overload
  // runs.
  missing->clear();
  GeneratedFont font;
  // The scale is checked first, so that a wrong one is refused without reading the file.
  return CheckScale(scale, error) && font.Read(cFile, fontName, error) &&
         DrawTextPreview(font, lines, scale, picture, missing, error);
}

bool DrawTextPreview(const GeneratedFont& font, const std::vector<std::string>& lines, int scale,
                     GrayPicture* picture, std::vector<std::string>* missing, std::string* error) {
  missing->clear();
  // Checked again because callers that already hold a font come straight to this overload.
  if (!CheckScale(scale, error)) return false;
  // Small fonts are drawn twice as large so that single pixels stay visible, as on the sheet.
  if (scale == 0) scale = font.ySize() <= 24 ? 2 : 1;

  TextLayoutBuilder builder(font, scale);
  // The distance from one line's top to the next comes from the font's own yDist, not from its
  // height, so lines may overlap or stand apart as they would by the font's numbers.
  const std::int64_t lineDistance = std::int64_t{font.yDist()} * font.yMag();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    GbkText checked;
    std::size_t badOffset = 0;
    // Called only to learn whether the line is valid UTF-8 and where it fails; the converted text
    // isn't used. AddLine takes character lengths from lead bytes and depends on this.
    if (!TextToGbk(lines[i], &checked, &badOffset)) {
      *error = "preview line " + std::to_string(i + 1) + " is not valid UTF-8 (at byte " +
               std::to_string(badOffset) + ")";
      return false;
    }
    const std::int64_t top = kTextPreviewMargin + static_cast<std::int64_t>(i) * lineDistance;
    if (!builder.AddLine(lines[i], top, missing, error)) return false;
  }
  const TextLayout layout = builder.Finish();
  // AddLine stops only on width, so this is where too many lines are refused, before any pixel is
  // allocated.
  if (!PictureSizeFits(layout.width * scale, layout.height * scale, error)) return false;

  Sheet canvas;
  canvas.width = static_cast<int>(layout.width);
  canvas.height = static_cast<int>(layout.height);
  canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, kPreviewPaper);
  const int cellHeight = static_cast<int>(font.ySize() * font.yMag());
  // Drawn in the order of the text. Only ink is written, so overlapping glyphs add up instead of
  // erasing one another.
  for (const Placed& at : layout.placed) {
    if (at.glyph) {
      DrawGlyph(canvas, font, at);
    } else {
      DrawMissingBox(canvas, at, TextPreviewBoxWidth(cellHeight), cellHeight);
    }
  }
  *picture = GrayPicture{canvas.width * scale, canvas.height * scale, Enlarge(canvas, scale)};
  return true;
}

}  // namespace gw::cli

namespace gw::cli {

namespace {

// The letters of the hinting modes' names, drawn as capitals: one row per entry, the leftmost of
// `width` bits the highest.
struct LabelLetter {
  // The width also tells which bit is leftmost: for the four-column 'n', the row 9 is binary 1001
  // and inks columns 0 and 3.
  char letter;
  int width;
  std::uint8_t rows[5];
};
constexpr LabelLetter kLetters[] = {
    {'a', 3, {2, 5, 7, 5, 5}}, {'e', 3, {7, 4, 6, 4, 7}},   {'f', 3, {7, 4, 6, 4, 4}},
    {'g', 3, {7, 4, 5, 5, 7}}, {'h', 3, {5, 5, 7, 5, 5}},   {'i', 3, {7, 2, 2, 2, 7}},
    {'l', 3, {4, 4, 4, 4, 7}}, {'n', 4, {9, 13, 11, 9, 9}}, {'o', 3, {7, 5, 5, 5, 7}},
    {'p', 3, {7, 5, 7, 4, 4}}, {'t', 3, {7, 2, 2, 2, 2}},   {'u', 3, {5, 5, 5, 5, 7}},
    {'x', 3, {5, 5, 2, 5, 5}}, {'-', 3, {0, 0, 7, 0, 0}},
};
// Label pixels are doubled so that the name reads without zooming into the picture.
constexpr int kLabelPixel = 2;
// A character without a shape leaves a blank of this width, so the rest of the label keeps its
// spacing.
constexpr int kUnknownLetterWidth = 3;

const LabelLetter* FindLetter(char letter) {
  for (const LabelLetter& known : kLetters) {
    if (known.letter == letter) return &known;
  }
  return nullptr;
}

// Used both to measure a label and to move the pen while drawing it, which keeps the two in step.
int LetterWidth(char letter) {
  const LabelLetter* known = FindLetter(letter);
  return known ? known->width : kUnknownLetterWidth;
}

// Every letter adds a blank column after it, and the last one's is taken off again. For 'on' that
// is (3 + 1) * 2 + (4 + 1) * 2 - 2 = 16 pixels. An empty label must be set apart or it would come
// out negative.
std::int64_t LabelWidth(const std::string& label) {
  std::int64_t width = 0;
  for (const char letter : label) width += (LetterWidth(letter) + 1) * kLabelPixel;
  return label.empty() ? 0 : width - kLabelPixel;
}

// Unlike Sheet::Set this doesn't clip, so callers must stay inside the canvas.
void SetPixel(GrayPicture& canvas, std::int64_t x, std::int64_t y, std::uint8_t value) {
  canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)] = value;
}

// Sideways the label stays within its panel because DrawPanels makes each panel at least as wide
// as the label and its margins. Downwards, kPanelLabelHeight must leave room for the top margin
// and ten rows of pixels, or the picture copied below would cover the letters.
void DrawPanelLabel(GrayPicture& canvas, std::int64_t left, std::int64_t top,
                    const std::string& label) {
  std::int64_t pen = left;
  for (const char letter : label) {
    if (const LabelLetter* known = FindLetter(letter)) {
      for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < known->width; ++column) {
          if (!(known->rows[row] & (1 << (known->width - 1 - column)))) continue;
          for (int dy = 0; dy < kLabelPixel; ++dy) {
            for (int dx = 0; dx < kLabelPixel; ++dx) {
              SetPixel(canvas, pen + column * kLabelPixel + dx, top + row * kLabelPixel + dy,
                       kPreviewLabel);
            }
          }
        }
      }
    }
    pen += (LetterWidth(letter) + 1) * kLabelPixel;
  }
}

}  // namespace

bool WritePanels(const std::vector<PreviewPanel>& panels, PanelLayout layout,
                 const std::string& pngPath, std::string* error) {
  GrayPicture canvas;
  return DrawPanels(panels, layout, &canvas, error) &&
         WriteGrayPng(pngPath, canvas.width, canvas.height, canvas.pixels, error);
}

bool DrawPanels(const std::vector<PreviewPanel>& panels, PanelLayout layout, GrayPicture* picture,
                std::string* error) {
  if (panels.empty()) return *error = "no pictures to compare", false;
  const bool sideBySide = layout == PanelLayout::kSideBySide;
  // Each panel's own width and height, and the canvas that holds them all.
  std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
  std::int64_t width = 0, height = 0;
  for (const PreviewPanel& panel : panels) {
    // A label wider than its picture widens the panel, so it can't run into the next one.
    const std::int64_t panelWidth = std::max<std::int64_t>(
        panel.picture.width, LabelWidth(panel.label) + 2 * kPanelLabelMargin);
    const std::int64_t panelHeight = std::int64_t{kPanelLabelHeight} + panel.picture.height;
    sizes.emplace_back(panelWidth, panelHeight);
    // The panel's size has just been added, so the first panel sees a count of 1 and gets no gap
    // before it.
    const std::int64_t gap = sizes.size() > 1 ? kPanelGap : 0;
    // Sizes add up along the direction of the layout, and the largest counts across it. Panels of
    // 100 x 50 and 80 x 60, labels included, need 180 plus the gap by 60 side by side, and 100 by
    // 110 plus the gap when stacked.
    width = sideBySide ? width + gap + panelWidth : std::max(width, panelWidth);
    height = sideBySide ? std::max(height, panelHeight) : height + gap + panelHeight;
  }
  if (!PictureSizeFits(width, height, error)) {
    *error = std::to_string(panels.size()) +
             (sideBySide ? " panels side by side: " : " panels one under another: ") + *error +
             "; fewer characters make smaller panels";
    return false;
  }

  // The casts lose nothing, since PictureSizeFits has bounded both sides.
  GrayPicture canvas{static_cast<int>(width), static_cast<int>(height), {}};
  canvas.pixels.assign(static_cast<std::size_t>(width * height), kPreviewPaper);
  std::int64_t at = 0;  // the next panel's left edge (side by side) or top edge (stacked)
  for (std::size_t i = 0; i < panels.size(); ++i) {
    if (i > 0) {
      for (std::int64_t across = 0; across < (sideBySide ? height : width); ++across) {
        // at already stands past the gap, so the rule fills the kPanelGap pixels just before it,
        // over the canvas's whole height or width even where the panels are shorter.
        for (std::int64_t gap = at - kPanelGap; gap < at; ++gap) {
          SetPixel(canvas, sideBySide ? gap : across, sideBySide ? across : gap, kPanelRule);
        }
      }
    }
    const std::int64_t left = sideBySide ? at : 0;
    const std::int64_t top = sideBySide ? 0 : at;
    DrawPanelLabel(canvas, left + kPanelLabelMargin, top + kPanelLabelMargin, panels[i].label);
    const GrayPicture& picture = panels[i].picture;
    // Copies the picture row by row below its label. Each panel's pixels must hold width * height
    // bytes, as nothing here checks it. A panel smaller than the canvas leaves paper around it.
    for (int y = 0; y < picture.height; ++y) {
      std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
                  picture.width,
                  canvas.pixels.begin() +
                      static_cast<std::ptrdiff_t>((top + kPanelLabelHeight + y) * width + left));
    }
    // Steps by the same sizes and gap that were summed above, so the last panel ends within the
    // canvas.
    at += (sideBySide ? sizes[i].first : sizes[i].second) + kPanelGap;
  }
  *picture = std::move(canvas);
  return true;
}

}  // namespace gw::cli

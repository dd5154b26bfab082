// Lays out and draws preview lines the way the target's driver shows text.
#include "preview_oracle.h"

#include <algorithm>

#include "gbk.h"
#include "png_writer.h"
#include "preview.h"
#include "text_oracle.h"

namespace gw::fuzz {

namespace {

// Works out where each glyph of a text lands and how large the picture becomes, and paints it on
// request. ExpectTextPicture turns each UTF-8 character into GBK bytes, DriverCodes splits these
// into codes, and each code's glyph becomes a mark at its unscaled position. Draw paints the marks
// on an unscaled canvas, which is enlarged last.
struct Mark {
  std::int64_t x = 0, y = 0;
  const cli::DriverGlyph* glyph = nullptr;  // null: a box
};

// The codes the driver reads from GBK bytes: a lead 0x81..0xFE and the byte after it make one.
std::vector<unsigned> DriverCodes(const std::string& gbk) {
  std::vector<unsigned> codes;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    // A lead byte at the very end has no partner and becomes a code of its own.
    const bool pair = byte >= 0x81 && byte <= 0xFE && i + 1 < gbk.size();
    codes.push_back(pair ? byte << 8 | static_cast<unsigned char>(gbk[++i]) : byte);
  }
  return codes;
}

void Draw(const cli::GeneratedFont& font, const std::vector<Mark>& marks, std::int64_t width,
          std::int64_t height, int box, std::vector<std::uint8_t>* canvas) {
  canvas->assign(static_cast<std::size_t>(width * height), cli::kPreviewPaper);
  const auto set = [&](std::int64_t x, std::int64_t y, std::uint8_t shade) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      (*canvas)[static_cast<std::size_t>(y * width + x)] = shade;
  };
  const std::int64_t cell = std::int64_t{font.ySize()} * font.yMag();
  for (const Mark& mark : marks) {
    if (!mark.glyph) {
      for (std::int64_t y = 0; y < cell; ++y) {
        // The diagonal runs from corner to corner: with a cell of 16 and a box of 8, row 0 gives
        // column 0, row 8 column 3 and row 15 column 7. A cell of one row would divide by zero.
        const std::int64_t diagonal = cell > 1 ? y * (box - 1) / (cell - 1) : 0;
        for (std::int64_t x = 0; x < box; ++x) {
          if (x == 0 || y == 0 || x == box - 1 || y == cell - 1 || x == diagonal)
            set(mark.x + x, mark.y + y, cli::kPreviewMissing);
        }
      }
      continue;
    }
    for (unsigned y = 0; y < font.ySize() && mark.glyph->xSize > 0; ++y) {
      for (unsigned x = 0; x < mark.glyph->xSize; ++x) {
        // Blank pixels are skipped, not painted as paper, so a glyph that overlaps its neighbour
        // leaves that ink standing.
        if (!mark.glyph->Ink(x, y)) continue;
        for (unsigned dy = 0; dy < font.yMag(); ++dy)
          for (unsigned dx = 0; dx < font.xMag(); ++dx)
            set(mark.x + x * font.xMag() + dx, mark.y + y * font.yMag() + dy, cli::kPreviewInk);
      }
    }
  }
}

}  // namespace

ExpectedPicture ExpectTextPicture(const cli::GeneratedFont& font,
                                  const std::vector<std::string>& lines, int scale, bool draw) {
  if (scale == 0) scale = font.ySize() <= 24 ? 2 : 1;
  const std::int64_t cell = std::int64_t{font.ySize()} * font.yMag();
  // Half the cell's height, but at least 3: a cell of 16 gives 8, a cell of 4 gives 3.
  const int box = std::max(3, static_cast<int>(cell / 2));
  const std::int64_t margin = cli::kTextPreviewMargin;
  std::vector<Mark> marks;
  // With no lines, these starting values leave a blank picture of two margins each way.
  std::int64_t right = margin, bottom = 2 * margin, drawn = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int64_t top = margin + static_cast<std::int64_t>(i) * font.yDist() * font.yMag();
    std::int64_t pen = margin;
    const auto place = [&](const cli::DriverGlyph* glyph) {
      // The drawn edge and the pen's advance are separate, since a glyph's xSize may exceed its
      // xDist; the right edge must cover both.
      const std::int64_t extent = pen + (glyph ? std::int64_t{glyph->xSize} * font.xMag() : box);
      marks.push_back({pen, top, glyph});
      right = std::max(right, extent);
      // Counts each mark's whole area, overlaps included, so the drawing work is bounded even
      // where the picture stays small.
      drawn += (extent - pen) * cell;
      pen += glyph ? std::int64_t{glyph->xDist} * font.xMag() : box + 1;
    };
    for (std::size_t at = 0; at < lines[i].size();) {
      char32_t c = 0;
      // A length of 0 means broken UTF-8; stepping at least one byte keeps the loop moving, and
      // that byte is used as it stands.
      const std::size_t length =
          std::max<std::size_t>(DecodeUtf8At(std::string_view(lines[i]).substr(at), &c), 1);
      std::string gbk = lines[i].substr(at, length);
      at += length;
      // A character without a GBK form gets a single box, however many bytes it has.
      if (length > 1 && !cli::Utf8ToGbk(lines[i].substr(at - length, length), &gbk)) {
        place(nullptr);
        continue;
      }
      for (unsigned code : DriverCodes(gbk)) place(font.Find(code));
    }
    right = std::max(right, pen);
    bottom = std::max(bottom, top + cell + margin);
  }
  ExpectedPicture picture;
  const std::int64_t width = right + margin;
  picture.width = width * scale;
  picture.height = bottom * scale;
  picture.fits = picture.width <= cli::kMaxPictureSide && picture.height <= cli::kMaxPictureSide &&
                 picture.width * picture.height <= cli::kMaxPicturePixels &&
                 drawn <= 4 * cli::kMaxPicturePixels;
  // A picture beyond the bounds returns with its size alone, before any canvas is allocated.
  if (!picture.fits || !draw) return picture;
  std::vector<std::uint8_t> canvas;
  Draw(font, marks, width, bottom, box, &canvas);
  picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
  // Each canvas pixel becomes a scale x scale block: at scale 2, columns 4 and 5 both read canvas
  // column 2.
  for (std::int64_t y = 0; y < picture.height; ++y)
    for (std::int64_t x = 0; x < picture.width; ++x)
      picture.pixels[static_cast<std::size_t>(y * picture.width + x)] =
          canvas[static_cast<std::size_t>(y / scale * width + x / scale)];
  return picture;
}

}  // namespace gw::fuzz

// Measures how much of each GB2312 hanzi an export keeps under each hinting mode: exported ink
// against the glyph's unhinted anti-aliased coverage, so that lost or merged strokes show as
// ratios far below 1 and blobs as ratios far above it. Also draws sheets of sample glyphs.
//   stroke_loss [--sizes 12,16] [--modes light,font] [--bitmap-reference FILE[:INDEX]]
//               [--sheets DIR --sheet-modes font,light --sheet-sizes 12,16,24 --sample HANZI]
//               NAME=FILE[:INDEX]...
//   stroke_loss --check NAME=FILE[:INDEX]...
// Every mode is the export's own: the command's FreeType surface with that --hinting.
// A bitmap-only file is measured once, at its own strike, against the reference outline face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "freetype_surface.h"
#include "png_writer.h"

namespace {

using bench::FaceSpec;
using bench::FindMode;
using bench::Gb2312Hanzi;
using bench::Hanzi;
using bench::ParseFace;
using bench::SplitList;
using bench::SplitSizes;
using gw::cli::Hinting;

constexpr double kLostBelow = 0.70;
constexpr double kBlobAbove = 1.5;
constexpr int kWorstKept = 8;
constexpr int kDrawnLimit = 256;  // the surface draws no further, nor does the engine read

// One FreeType face of its own, sized at a pixel size; a bitmap-only face keeps its strike.
struct OwnFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  OwnFace(const FaceSpec& spec, int px) {
    if (FT_Init_FreeType(&library) || FT_New_Face(library, spec.file.c_str(), spec.index, &face)) {
      std::fprintf(stderr, "stroke_loss: cannot open %s\n", spec.file.c_str());
      std::exit(1);
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (FT_IS_SCALABLE(face)) FT_Set_Pixel_Sizes(face, 0, px);
  }
  ~OwnFace() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  FT_UInt GlyphOf(char32_t codePoint) const { return FT_Get_Char_Index(face, codePoint); }
};

// A cell as the export holds it (0 or 1 per pixel), or a reference's coverage (0..255).
struct Cell {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  void Resize(int w, int h) {
    width = std::clamp(w, 0, kDrawnLimit);
    height = std::clamp(h, 0, kDrawnLimit);
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
  }
  long Ink() const { return static_cast<long>(std::count(pixels.begin(), pixels.end(), 1)); }
  // Puts a rendered bitmap (mono, or gray scaled to 0..255 when keepGray) with its top-left pixel
  // at (left, top) of the cell.
  void Put(const FT_Bitmap& bitmap, int left, int top, bool keepGray) {
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!bitmap.buffer || (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) return;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = top + static_cast<int>(row);
      const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width && y >= 0 && y < height; ++column) {
        const int x = left + static_cast<int>(column);
        if (x < 0 || x >= width) continue;
        const int gray = mono ? ((source[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0)
                              : source[column] * 255 / (bitmap.num_grays - 1);
        std::uint8_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
        pixel = keepGray ? static_cast<std::uint8_t>(gray) : (gray == 255 ? 1 : pixel);
      }
    }
  }
};

// Draws one hanzi's cell as an export would hold it.
using Drawer = std::function<Cell(const Hanzi&)>;

std::unique_ptr<gw::cli::FreeTypeSurface> OpenSurface(const FaceSpec& spec, int px,
                                                      Hinting hinting) {
  gw::cli::SurfaceSetup setup;
  setup.file = spec.file;
  setup.faceIndex = spec.index;
  setup.lfHeight = -px;  // the character height, as the export asks for it
  setup.hinting = hinting;
  std::string error;
  auto surface = gw::cli::FreeTypeSurface::Open(setup, &error);
  if (!surface) {
    std::fprintf(stderr, "stroke_loss: %s\n", error.c_str());
    std::exit(1);
  }
  return surface;
}

// The export's own path: the surface draws the code and the cell is read row by row.
Drawer SurfaceDrawer(const FaceSpec& spec, int px, Hinting hinting) {
  std::shared_ptr<gw::cli::FreeTypeSurface> surface = OpenSurface(spec, px, hinting);
  return [surface](const Hanzi& h) {
    Cell cell;
    cell.Resize(surface->MeasureText(h.gbk).width, surface->cellHeight());
    surface->DrawText(h.gbk);
    for (int y = 0; y < cell.height; ++y) {
      surface->ReadRow(y, cell.width,
                       cell.pixels.data() + static_cast<std::size_t>(y) * cell.width);
    }
    return cell;
  };
}

// The unhinted anti-aliased rendering every mode is measured against.
class Reference {
 public:
  Reference(const FaceSpec& spec, int px) : own_(spec, px) {
    auto surface = OpenSurface(spec, px, Hinting::kNone);
    ascent_ = surface->ascent();
    cellHeight_ = surface->cellHeight();
  }
  // Sum of coverage over the whole glyph, in pixels; the gray cell too when cell is given.
  double Coverage(const Hanzi& h, Cell* cell = nullptr) {
    FT_Face face = own_.face;
    if (FT_Load_Glyph(face, own_.GlyphOf(h.codePoint), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
      return 0;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    double sum = 0;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) sum += line[column] / 255.0;
    }
    if (cell) {
      cell->Resize(static_cast<int>((face->glyph->advance.x + 32) >> 6), cellHeight_);
      cell->Put(bitmap, face->glyph->bitmap_left, ascent_ - face->glyph->bitmap_top, true);
    }
    return sum;
  }

 private:
  OwnFace own_;
  int ascent_ = 0;
  int cellHeight_ = 0;
};

struct Measured {
  double ratio;
  std::string utf8;
};

struct RowStats {
  int counted = 0;
  int lost = 0;   // hanzi under kLostBelow
  int blobs = 0;  // hanzi above kBlobAbove
  int missing = 0;
  double sum = 0;
  std::vector<Measured> worst;  // ascending, at most kWorstKept
  void Add(double ratio, const std::string& utf8) {
    ++counted;
    sum += ratio;
    lost += ratio < kLostBelow;
    blobs += ratio > kBlobAbove;
    const Measured m{ratio, utf8};
    auto at =
        std::upper_bound(worst.begin(), worst.end(), m,
                         [](const Measured& a, const Measured& b) { return a.ratio < b.ratio; });
    if (at - worst.begin() < kWorstKept) worst.insert(at, m);
    if (static_cast<int>(worst.size()) > kWorstKept) worst.pop_back();
  }
};

RowStats MeasureRow(const std::vector<Hanzi>& hanzi, const Drawer& draw, Reference& reference,
                    const OwnFace& face) {
  RowStats stats;
  for (const Hanzi& h : hanzi) {
    if (face.GlyphOf(h.codePoint) == 0) {
      ++stats.missing;
      continue;
    }
    const double coverage = reference.Coverage(h);
    if (coverage > 0) stats.Add(draw(h).Ink() / coverage, h.utf8);
  }
  return stats;
}

void PrintHeader() {
  std::printf(
      "| face | px | mode | hanzi under %.2f | worst ratio (character) | mean | above %.1f |\n",
      kLostBelow, kBlobAbove);
  std::printf("|---|---|---|---|---|---|---|\n");
}

void PrintRow(const std::string& face, int px, const std::string& mode, const RowStats& s) {
  std::string worst = s.worst.empty() ? "-" : "";
  if (!s.worst.empty()) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f (%s)", s.worst.front().ratio,
                  s.worst.front().utf8.c_str());
    worst = text;
  }
  std::string faceCell = face;
  if (s.missing > 0) faceCell += " [" + std::to_string(s.missing) + " hanzi missing]";
  std::printf("| %s | %d | %s | %d | %s | %.3f | %d |\n", faceCell.c_str(), px, mode.c_str(),
              s.lost, worst.c_str(), s.counted ? s.sum / s.counted : 0.0, s.blobs);
  std::fflush(stdout);
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> gray;
};

// Draws a cell with its top-left corner at (left, top), each pixel a square of `scale` screen
// pixels with a faint grid between them; a reference cell in gray, an exported one black on pale.
void DrawCell(Image& image, const Cell& cell, int left, int top, int scale, bool reference) {
  for (int y = 0; y < cell.height * scale; ++y) {
    for (int x = 0; x < cell.width * scale; ++x) {
      const std::uint8_t v =
          cell.pixels[static_cast<std::size_t>(y / scale) * cell.width + x / scale];
      int shade = reference ? 255 - v * 3 / 4 : (v ? 0 : 215);
      if (scale >= 4 && (x % scale == scale - 1 || y % scale == scale - 1))
        shade = shade * 7 / 8 + 10;
      image.gray[static_cast<std::size_t>(top + y) * image.width + left + x] =
          static_cast<std::uint8_t>(shade);
    }
  }
}

// Bands of at most kColumns hanzi; in each band one line per row of cells, the first row (the
// reference) in gray.
Image LayOut(const std::vector<std::vector<Cell>>& rows, int scale) {
  constexpr int kColumns = 10;
  constexpr int kGap = 2;  // in cell pixels, between cells; twice that between bands
  int boxW = 0, boxH = 0;
  for (const auto& row : rows) {
    for (const Cell& c : row) boxW = std::max(boxW, c.width), boxH = std::max(boxH, c.height);
  }
  const int count = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  const int bands = (count + kColumns - 1) / kColumns;
  const int bandHeight = static_cast<int>(rows.size()) * (boxH + kGap) + kGap;
  Image image;
  image.width = (std::min(count, kColumns) * (boxW + kGap) + kGap) * scale;
  image.height = bands * bandHeight * scale;
  image.gray.assign(static_cast<std::size_t>(image.width) * image.height, 255);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const int left = (kGap + (c % kColumns) * (boxW + kGap)) * scale;
      const int top =
          ((c / kColumns) * bandHeight + kGap + static_cast<int>(r) * (boxH + kGap)) * scale;
      DrawCell(image, rows[r][c], left, top, scale, r == 0);
    }
  }
  return image;
}

bool WriteSheet(const std::string& path, const std::vector<std::vector<Cell>>& rows, int scale) {
  const Image image = LayOut(rows, scale);
  std::string error;
  return gw::cli::WriteGrayPng(path, image.width, image.height, image.gray, &error);
}

struct Options {
  bool check = false;
  std::vector<int> sizes{12, 14, 16, 20, 24};
  std::vector<std::string> modes{"light", "font", "auto", "none"};
  FaceSpec bitmapReference;
  std::string sheetDir;
  std::vector<std::string> sheetModes{"font", "light"};
  std::vector<int> sheetSizes{12, 16, 24};
  std::string sample = "置湿设鑫嘛疆赢";  // UTF-8; each sheet adds the worst hanzi it found
  std::vector<FaceSpec> faces;
};

// The strike's pixel size of a bitmap-only face, 0 for an outline face.
int StrikePixels(const FaceSpec& spec) {
  OwnFace own(spec, 16);
  if (FT_IS_SCALABLE(own.face) || own.face->num_fixed_sizes == 0) return 0;
  return static_cast<int>((own.face->available_sizes[0].y_ppem + 32) >> 6);
}

// Whether an outline face also carries a bitmap strike at this pixel size, which every mode draws
// instead of the outline, as the surface does.
bool HasStrikeAt(const FaceSpec& spec, int px) {
  OwnFace own(spec, px);
  for (int i = 0; FT_IS_SCALABLE(own.face) && i < own.face->num_fixed_sizes; ++i) {
    if (((own.face->available_sizes[i].y_ppem + 32) >> 6) == px) return true;
  }
  return false;
}

using Results = std::map<std::string, RowStats>;

std::string Key(const FaceSpec& face, int px, const std::string& mode) {
  return face.name + "|" + std::to_string(px) + "|" + mode;
}

// Every outline face at every size in every mode, then each bitmap face at its strike.
Results PrintTable(const std::vector<Hanzi>& hanzi, const Options& o) {
  Results results;
  bool anyStrike = false;
  PrintHeader();
  std::vector<FaceSpec> faces = o.faces;  // outline faces first, bitmap ones by strike size
  std::stable_sort(faces.begin(), faces.end(), [](const FaceSpec& a, const FaceSpec& b) {
    return StrikePixels(a) < StrikePixels(b);
  });
  for (const FaceSpec& face : faces) {
    if (const int strike = StrikePixels(face)) {
      Reference reference(o.bitmapReference, strike);
      const RowStats s = MeasureRow(hanzi, SurfaceDrawer(face, strike, Hinting::kFont), reference,
                                    OwnFace(face, strike));
      PrintRow(face.name, strike, "bitmap strike", s);
      results[Key(face, strike, "font")] = s;
      continue;
    }
    for (int px : o.sizes) {
      Reference reference(face, px);
      const OwnFace own(face, px);
      const bool strike = HasStrikeAt(face, px);
      anyStrike |= strike;
      for (const std::string& mode : o.modes) {
        results[Key(face, px, mode)] = MeasureRow(
            hanzi, SurfaceDrawer(face, px, FindMode("stroke_loss", mode)), reference, own);
        PrintRow(face.name + (strike ? " (strike)" : ""), px, mode, results[Key(face, px, mode)]);
      }
    }
  }
  if (anyStrike) {
    std::printf(
        "\n(strike): the face has a bitmap strike at that size, which every mode draws instead "
        "of the outline.\n");
  }
  return results;
}

const Hanzi* FindHanzi(const std::vector<Hanzi>& hanzi, const std::string& utf8) {
  for (const Hanzi& h : hanzi) {
    if (h.utf8 == utf8) return &h;
  }
  return nullptr;
}

// The sample's hanzi, then the worst of each sheet mode, once each.
std::vector<const Hanzi*> SheetSample(const std::vector<Hanzi>& hanzi, const FaceSpec& face, int px,
                                      const Options& o, Results& results) {
  std::vector<const Hanzi*> sample;
  auto add = [&](const std::string& utf8) {
    const Hanzi* h = FindHanzi(hanzi, utf8);
    if (h && std::find(sample.begin(), sample.end(), h) == sample.end()) sample.push_back(h);
  };
  for (std::size_t i = 0, length = 1; i < o.sample.size(); i += length) {
    const auto lead = static_cast<unsigned char>(o.sample[i]);
    length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    add(o.sample.substr(i, length));
  }
  const bool bitmap = StrikePixels(face) != 0;
  for (const std::string& mode : o.sheetModes) {
    const std::string key = Key(face, px, bitmap ? "font" : mode);
    if (!results.count(key)) {
      Reference reference(bitmap ? o.bitmapReference : face, px);
      results[key] = MeasureRow(
          hanzi, SurfaceDrawer(face, px, FindMode("stroke_loss", bitmap ? "font" : mode)),
          reference, OwnFace(face, px));
    }
    const auto& worst = results[key].worst;
    for (std::size_t i = 0; i < worst.size() && i < 3; ++i) add(worst[i].utf8);
  }
  return sample;
}

void WriteSheets(const std::vector<Hanzi>& hanzi, const Options& o, Results& results) {
  for (const FaceSpec& face : o.faces) {
    const int strike = StrikePixels(face);
    for (int px : o.sheetSizes) {
      if (strike && px != strike) continue;
      const std::vector<const Hanzi*> sample = SheetSample(hanzi, face, px, o, results);
      Reference reference(strike ? o.bitmapReference : face, px);
      std::vector<std::vector<Cell>> rows(1);
      std::string legend;
      for (const Hanzi* h : sample) {
        rows[0].emplace_back();
        reference.Coverage(*h, &rows[0].back());
        legend += h->utf8;
      }
      const std::vector<std::string> modes =
          strike ? std::vector<std::string>{"font"} : o.sheetModes;
      for (const std::string& mode : modes) {
        const Drawer draw = SurfaceDrawer(face, px, FindMode("stroke_loss", mode));
        rows.emplace_back();
        for (const Hanzi* h : sample) rows.back().push_back(draw(*h));
      }
      std::string file = face.name + "_" + std::to_string(px) + ".png";
      std::replace(file.begin(), file.end(), ' ', '_');
      const std::string path = o.sheetDir + "/" + file;
      if (!WriteSheet(path, rows, std::max(3, 96 / px))) {
        std::fprintf(stderr, "stroke_loss: cannot write %s\n", path.c_str());
        std::exit(1);
      }
      std::string rowNames = "unhinted gray";
      for (const std::string& mode : modes) rowNames += ", " + (strike ? "bitmap strike" : mode);
      std::fprintf(stderr, "sheet %s: rows %s; columns %s\n", path.c_str(), rowNames.c_str(),
                   legend.c_str());
    }
  }
}

// The measured set must be GB2312's hanzi and nothing else: 6763 distinct CJK ideographs, as
// iconv converts them (a slip in the row bounds or the unassigned cells would change every count).
int CheckHanziList(const std::vector<Hanzi>& hanzi) {
  std::vector<char32_t> codePoints;
  for (const Hanzi& h : hanzi) codePoints.push_back(h.codePoint);
  std::sort(codePoints.begin(), codePoints.end());
  const bool distinct =
      std::adjacent_find(codePoints.begin(), codePoints.end()) == codePoints.end();
  const bool ideographs = std::all_of(codePoints.begin(), codePoints.end(),
                                      [](char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
  const bool ok = hanzi.size() == 6763 && distinct && ideographs;
  std::printf("check hanzi: %zu codes, %s, %s\n", hanzi.size(),
              distinct ? "distinct" : "NOT distinct",
              ideographs ? "all CJK ideographs" : "NOT all CJK ideographs");
  return ok ? 0 : 1;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--check") {
      o.check = true;
    } else if (arg == "--sizes" && hasValue) {
      o.sizes = SplitSizes(argv[++i]);
    } else if (arg == "--modes" && hasValue) {
      o.modes = SplitList(argv[++i]);
    } else if (arg == "--bitmap-reference" && hasValue) {
      o.bitmapReference = ParseFace(argv[++i]);
    } else if (arg == "--sheets" && hasValue) {
      o.sheetDir = argv[++i];
    } else if (arg == "--sheet-modes" && hasValue) {
      o.sheetModes = SplitList(argv[++i]);
    } else if (arg == "--sample" && hasValue) {
      o.sample = argv[++i];
    } else if (arg == "--sheet-sizes" && hasValue) {
      o.sheetSizes = SplitSizes(argv[++i]);
    } else if (arg.rfind("--", 0) == 0) {
      std::fprintf(stderr, "stroke_loss: unknown option %s (see the file's first lines)\n",
                   arg.c_str());
      std::exit(2);
    } else {
      o.faces.push_back(ParseFace(arg));
    }
  }
  for (const std::string& mode : o.modes) FindMode("stroke_loss", mode);
  for (const std::string& mode : o.sheetModes) FindMode("stroke_loss", mode);
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  const std::vector<Hanzi> hanzi = Gb2312Hanzi();
  if (o.check) return CheckHanziList(hanzi);
  for (const FaceSpec& face : o.faces) {
    if (StrikePixels(face) && o.bitmapReference.file.empty()) {
      std::fprintf(stderr, "stroke_loss: %s is bitmap-only: give --bitmap-reference\n",
                   face.file.c_str());
      return 2;
    }
  }
  Results results = PrintTable(hanzi, o);
  if (!o.sheetDir.empty()) WriteSheets(hanzi, o, results);
  return 0;
}

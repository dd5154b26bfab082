// Measures how close each rendering mode draws a face's outlines to the hand-tuned bitmap strikes
// the same face carries: per GB2312 hanzi, the intersection over union of the inks (both placed by
// pen origin and baseline, best of the shifts by at most one pixel each way), its mean, the exact
// matches, and the hanzi that lose a stroke of the strike.
//   pixel_fit_iou [--sizes 12,14,16] [--modes font,auto,none,light,pixel-fit] [--show HANZI]
//                 [--breakdown] [--list-lost] NAME=FILE[:INDEX]...
// --show draws the strike and each mode's cell of the given hanzi; --breakdown counts the pixels
// drawn on both sides and on one only (on runs of three or more, or elsewhere); --list-lost names
// the hanzi that lose a stroke.
// A size the face has no strike for is left out. Every mode renders the outlines alone, as the
// command's --strikes ignore does; the strike is the command's --strikes use.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "freetype_surface.h"

namespace {

using bench::FaceSpec;
using bench::Hanzi;
using gw::cli::FreeTypeSurface;
using gw::cli::Hinting;

// A stroke of the strike is a run of at least this many pixels in a row or a column.
constexpr int kStrokeRun = 3;

struct Ink {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && pixels[y * width + x] != 0;
  }
};

std::unique_ptr<FreeTypeSurface> OpenSurface(const FaceSpec& face, int px, Hinting hinting,
                                             bool useStrikes) {
  gw::cli::SurfaceSetup setup;
  setup.file = face.file;
  setup.faceIndex = face.index;
  setup.lfHeight = -px;
  setup.hinting = hinting;
  setup.useStrikes = useStrikes;
  std::string error;
  auto surface = FreeTypeSurface::Open(setup, &error);
  if (!surface) {
    std::fprintf(stderr, "pixel_fit_iou: %s\n", error.c_str());
    std::exit(1);
  }
  return surface;
}

// The hanzi's cell as the export reads it, in a canvas wide enough for both inks compared.
Ink Draw(FreeTypeSurface& surface, const Hanzi& h, int width) {
  Ink ink;
  ink.width = width;
  ink.height = surface.cellHeight();
  ink.pixels.assign(static_cast<std::size_t>(ink.width) * ink.height, 0);
  surface.DrawText(h.gbk);
  for (int y = 0; y < ink.height; ++y) surface.ReadRow(y, width, &ink.pixels[y * width]);
  return ink;
}

// Pixels of one comparison: inked on both sides, or on one only, then on a run of three or more
// (a stroke) or elsewhere.
struct PixelCounts {
  long both = 0;
  long strikeOnlyOnRuns = 0;
  long strikeOnlyElsewhere = 0;
  long drawnOnlyOnRuns = 0;
  long drawnOnlyElsewhere = 0;
  void Add(const PixelCounts& other) {
    both += other.both;
    strikeOnlyOnRuns += other.strikeOnlyOnRuns;
    strikeOnlyElsewhere += other.strikeOnlyElsewhere;
    drawnOnlyOnRuns += other.drawnOnlyOnRuns;
    drawnOnlyElsewhere += other.drawnOnlyElsewhere;
  }
};

struct Comparison {
  double iou = 0;
  bool exact = false;
  bool lostStroke = false;
  PixelCounts pixels;
};

// Ink of `drawn` at (x, y) of the strike once drawn is moved by (dx, dy).
bool Moved(const Ink& drawn, int x, int y, int dx, int dy) { return drawn.at(x - dx, y - dy); }

// True when a run of the strike's ink has no counterpart: fewer than half of its pixels have drawn
// ink on them or beside them across the run.
bool LosesStroke(const Ink& strike, const Ink& drawn, int dx, int dy) {
  auto lost = [&](int x0, int y0, int stepX, int stepY, int length) {
    int found = 0;
    for (int i = 0; i < length; ++i) {
      const int x = x0 + i * stepX, y = y0 + i * stepY;
      bool near = false;
      for (int d = -1; d <= 1 && !near; ++d)
        near = Moved(drawn, x + d * stepY, y + d * stepX, dx, dy);
      found += near;
    }
    return found * 2 < length;
  };
  for (int y = 0; y < strike.height; ++y) {
    for (int x = 0; x < strike.width;) {
      int run = 0;
      while (strike.at(x + run, y)) ++run;
      if (run >= kStrokeRun && lost(x, y, 1, 0, run)) return true;
      x += std::max(run, 1);
    }
  }
  for (int x = 0; x < strike.width; ++x) {
    for (int y = 0; y < strike.height;) {
      int run = 0;
      while (strike.at(x, y + run)) ++run;
      if (run >= kStrokeRun && lost(x, y, 0, 1, run)) return true;
      y += std::max(run, 1);
    }
  }
  return false;
}

// True when (x, y) is on a run of three or more inked pixels across or down.
template <typename Inked>
bool OnRun(Inked inked, int x, int y) {
  int across = 1, down = 1;
  for (int k = 1; inked(x - k, y); ++k) ++across;
  for (int k = 1; inked(x + k, y); ++k) ++across;
  for (int k = 1; inked(x, y - k); ++k) ++down;
  for (int k = 1; inked(x, y + k); ++k) ++down;
  return across >= kStrokeRun || down >= kStrokeRun;
}

PixelCounts Count(const Ink& strike, const Ink& drawn, int dx, int dy) {
  auto inStrike = [&](int x, int y) { return strike.at(x, y); };
  auto inDrawn = [&](int x, int y) { return Moved(drawn, x, y, dx, dy); };
  PixelCounts counts;
  for (int y = -1; y <= strike.height; ++y) {
    for (int x = -1; x <= strike.width; ++x) {
      const bool a = inStrike(x, y), b = inDrawn(x, y);
      if (a && b) ++counts.both;
      if (a && !b) ++(OnRun(inStrike, x, y) ? counts.strikeOnlyOnRuns : counts.strikeOnlyElsewhere);
      if (b && !a) ++(OnRun(inDrawn, x, y) ? counts.drawnOnlyOnRuns : counts.drawnOnlyElsewhere);
    }
  }
  return counts;
}

Comparison Compare(const Ink& strike, const Ink& drawn) {
  Comparison best;
  best.iou = -1;
  int bestDx = 0, bestDy = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      long both = 0, either = 0;
      for (int y = -1; y <= strike.height; ++y) {
        for (int x = -1; x <= strike.width; ++x) {
          const bool a = strike.at(x, y), b = Moved(drawn, x, y, dx, dy);
          both += a && b;
          either += a || b;
        }
      }
      const double iou = either ? static_cast<double>(both) / either : 1.0;
      if (iou > best.iou) {
        best.iou = iou;
        best.exact = both == either;
        bestDx = dx;
        bestDy = dy;
      }
    }
  }
  best.pixels = Count(strike, drawn, bestDx, bestDy);
  best.lostStroke = LosesStroke(strike, drawn, bestDx, bestDy);
  return best;
}

bool HasStrike(const FaceSpec& face, int px) {
  return OpenSurface(face, px, Hinting::kFont, true)->SizeDescription().find("strike") !=
         std::string::npos;
}

void Show(const Ink& ink, const char* title) {
  std::printf("%s\n", title);
  for (int y = 0; y < ink.height; ++y) {
    std::string line;
    for (int x = 0; x < ink.width; ++x) line += ink.at(x, y) ? "##" : " .";
    std::printf("  %s\n", line.c_str());
  }
}

struct Options {
  std::vector<int> sizes{12, 14, 16};
  std::vector<std::string> modes{"font", "auto", "none", "light", "pixel-fit"};
  std::string show;
  bool breakdown = false;  // pixels in both, and on one side only, on strokes or elsewhere
  bool listLost = false;   // the hanzi that lose a stroke, on standard error
  std::vector<FaceSpec> faces;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--sizes" && hasValue) {
      o.sizes = bench::SplitSizes(argv[++i]);
    } else if (arg == "--modes" && hasValue) {
      o.modes = bench::SplitList(argv[++i]);
    } else if (arg == "--breakdown") {
      o.breakdown = true;
    } else if (arg == "--list-lost") {
      o.listLost = true;
    } else if (arg == "--show" && hasValue) {
      o.show = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      std::fprintf(stderr, "pixel_fit_iou: unknown option %s (see the file's first lines)\n",
                   arg.c_str());
      std::exit(2);
    } else {
      o.faces.push_back(bench::ParseFace(arg));
    }
  }
  for (const std::string& mode : o.modes) bench::FindMode("pixel_fit_iou", mode);
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  std::vector<Hanzi> hanzi = bench::Gb2312Hanzi();
  if (!o.show.empty()) {
    std::vector<Hanzi> shown;
    for (const Hanzi& h : hanzi) {
      if (o.show.find(h.utf8) != std::string::npos) shown.push_back(h);
    }
    hanzi = shown;
  }
  if (o.show.empty()) {
    std::printf("| Face | px | Mode | Mean IoU | Exact | Hanzi losing a stroke | ms per glyph |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
  }
  for (const FaceSpec& face : o.faces) {
    for (int px : o.sizes) {
      if (!HasStrike(face, px)) {
        std::fprintf(stderr, "%s has no %d px strike: left out\n", face.name.c_str(), px);
        continue;
      }
      auto strikeSurface = OpenSurface(face, px, Hinting::kFont, true);
      for (const std::string& mode : o.modes) {
        auto surface = OpenSurface(face, px, bench::FindMode("pixel_fit_iou", mode), false);
        double sum = 0;
        int exact = 0, lost = 0;
        double seconds = 0;
        PixelCounts pixels;
        for (const Hanzi& h : hanzi) {
          const int width =
              std::max(strikeSurface->MeasureText(h.gbk).width, surface->MeasureText(h.gbk).width);
          const Ink strike = Draw(*strikeSurface, h, width);
          const auto start = std::chrono::steady_clock::now();
          const Ink drawn = Draw(*surface, h, width);
          seconds +=
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          const Comparison c = Compare(strike, drawn);
          sum += c.iou;
          exact += c.exact;
          lost += c.lostStroke;
          if (c.lostStroke && o.listLost) std::fprintf(stderr, "%s", h.utf8.c_str());
          pixels.Add(c.pixels);
          if (!o.show.empty()) {
            if (mode == o.modes.front()) Show(strike, (h.utf8 + " strike").c_str());
            std::printf("%s %s %d px: IoU %.2f%s%s\n", h.utf8.c_str(), mode.c_str(), px, c.iou,
                        c.exact ? " exact" : "", c.lostStroke ? " loses a stroke" : "");
            Show(drawn, "");
          }
        }
        if (o.show.empty()) {
          std::printf("| %s | %d | %s | %.3f | %d | %d | %.3f |\n", face.name.c_str(), px,
                      mode.c_str(), sum / hanzi.size(), exact, lost, 1000 * seconds / hanzi.size());
          if (o.breakdown) {
            std::printf(
                "|  |  | pixels: | in both %ld | strike only: %ld on runs, %ld elsewhere | "
                "drawn only: %ld on runs, %ld elsewhere |  |\n",
                pixels.both, pixels.strikeOnlyOnRuns, pixels.strikeOnlyElsewhere,
                pixels.drawnOnlyOnRuns, pixels.drawnOnlyElsewhere);
          }
          std::fflush(stdout);
        }
      }
    }
  }
  return 0;
}

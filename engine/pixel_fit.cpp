// Pixel fitting in four steps: find the straight horizontal and vertical strokes in the fine map,
// give each a row (column) of its own so that stacked strokes keep a counter between them, warp
// both axes so that every stroke's centre lands on its pixel's centre, and draw: straight strokes
// as one-pixel runs, everything else as the warped skeleton of the ink.
#include "pixel_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace gw {

namespace {

// What merging two stacked strokes into one row costs beyond their distance when strokes across
// join them, in pixels.
constexpr double kCounterCost = 1.0;
// Straight strokes whose centres are closer than this, in pixels, and that overlap are one
// stroke's pieces (two strokes that close would be one blot); side by side, strokes share a row
// when closer than kSameRow.
constexpr double kSameLevel = 0.6;
constexpr double kSameRow = 0.3;
// How much keeping the gaps between neighbouring strokes in proportion counts against keeping each
// stroke near its own place.
constexpr double kSpacingWeight = 1.0;
// How many pixels a glyph may grow by to keep its strokes apart.
constexpr int kMostGrowth = 1;
// Ink this close to the em's box, in pixels, is drawn in the whole box.
constexpr double kNearTheEmBox = 1.0;
// Stacked strokes whose centres are closer than this, in pixels, meet at a joint rather than
// around a counter (十 on 目 in 直): they may lie on neighbouring rows.
constexpr double kJoinedStrokes = 1.25;

// A straight stroke is this many times longer than thick at least (a stroke thicker than a pixel
// counts as one pixel thick); shorter ones are dots or steps of slanted strokes.
constexpr double kLongerThanThick = 5;

// Ink of the fine map, 0 or 1 per fine pixel; transposed when vertical strokes are looked for.
struct Grid {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[y * width + x] != 0;
  }
  Grid Transposed() const {
    Grid t{height, width, std::vector<std::uint8_t>(bits.size())};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) t.bits[x * height + y] = bits[y * width + x];
    return t;
  }
};

// A straight stroke running along the grid's rows: its centre line and its extent, in fine pixels.
struct Stroke {
  double center = 0;
  double thickness = 0;
  int from = 0;  // first fine column
  int to = 0;    // one past the last
  // How far the ink along its centre line goes on beyond its ends: it joins a stroke it reaches.
  int bridgeFrom = 0;
  int bridgeTo = 0;
};

struct Limits {
  double maxThickness;  // thicker runs are not strokes across but strokes along
  double minLength;
  double drift;  // how far a straight stroke's centre may wander
  double pixel;  // one cell pixel
};

// Runs of ink down each column thin enough to be a cut through a stroke along the rows, chained
// column to column while their centres stay on one line.
std::vector<Stroke> FindStrokesAlongRows(const Grid& ink, const Limits& limits) {
  struct Open {
    Stroke stroke;
    double firstCenter;
    double lastCenter;
    double thicknessSum;
    double centerSum;
    bool extended;
  };
  std::vector<Open> open;
  std::vector<Stroke> found;
  auto close = [&](const Open& o) {
    // Pieces cut short by crossings are kept: joined, they may make a stroke.
    if (o.stroke.to - o.stroke.from >= 3) {
      Stroke s = o.stroke;
      s.thickness = o.thicknessSum / (s.to - s.from);
      s.center = o.centerSum / (s.to - s.from);
      found.push_back(s);
    }
  };
  for (int x = 0; x < ink.width; ++x) {
    for (Open& o : open) o.extended = false;
    const std::uint8_t* column = ink.bits.data() + x;
    auto inked = [&](int y) { return column[static_cast<std::size_t>(y) * ink.width] != 0; };
    for (int y = 0; y < ink.height;) {
      if (!inked(y)) {
        ++y;
        continue;
      }
      int end = y;
      while (end < ink.height && inked(end)) ++end;
      const double thickness = end - y;
      const double center = (y + end) / 2.0;
      y = end;
      if (thickness > limits.maxThickness) continue;
      Open* chain = nullptr;
      for (Open& o : open) {
        if (!o.extended && std::abs(o.lastCenter - center) <= 1.0 &&
            std::abs(o.firstCenter - center) <= limits.drift) {
          chain = &o;
          break;
        }
      }
      if (chain) {
        chain->stroke.to = x + 1;
        chain->lastCenter = center;
        chain->thicknessSum += thickness;
        chain->centerSum += center;
        chain->extended = true;
      } else {
        open.push_back(
            Open{Stroke{center, thickness, x, x + 1}, center, center, thickness, center, true});
      }
    }
    for (std::size_t i = 0; i < open.size();) {
      if (!open[i].extended) {
        close(open[i]);
        open.erase(open.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  for (const Open& o : open) close(o);
  return found;
}

// A stroke's line goes on through the strokes that cross it and the serifs at its ends: the run
// stops where the ink along its centre line stops, or after a crossing's width.
void ExtendThroughCrossings(const Grid& ink, const Limits& limits, std::vector<Stroke>* strokes) {
  const int reach = static_cast<int>(limits.maxThickness) + 1;
  // Into the stroke it ends at, as far as that stroke's middle.
  const int endReach = static_cast<int>(limits.maxThickness / 2) + 1;
  for (Stroke& s : *strokes) {
    const int row = static_cast<int>(s.center);
    int before = 0, after = 0;
    while (before < reach && ink.at(s.from - 1 - before, row)) ++before;
    while (after < reach && ink.at(s.to + after, row)) ++after;
    s.from -= std::min(before, endReach);
    s.to += std::min(after, endReach);
    s.bridgeFrom = s.from - (before - std::min(before, endReach));
    s.bridgeTo = s.to + (after - std::min(after, endReach));
  }
  // Pieces of one line cut by crossings become one stroke.
  std::sort(strokes->begin(), strokes->end(),
            [](const Stroke& a, const Stroke& b) { return a.from < b.from; });
  std::vector<Stroke> merged;
  for (const Stroke& s : *strokes) {
    bool joined = false;
    for (Stroke& m : merged) {
      if (std::abs(m.center - s.center) <= 1.5 && s.bridgeFrom <= m.bridgeTo) {
        const double lengthM = m.to - m.from, lengthS = s.to - s.from;
        m.center = (m.center * lengthM + s.center * lengthS) / (lengthM + lengthS);
        m.thickness = std::max(m.thickness, s.thickness);
        m.to = std::max(m.to, s.to);
        m.bridgeTo = std::max(m.bridgeTo, s.bridgeTo);
        joined = true;
        break;
      }
    }
    if (!joined) merged.push_back(s);
  }
  strokes->clear();
  for (const Stroke& s : merged)
    if (s.to - s.from >=
        std::max(limits.minLength, kLongerThanThick * std::min(s.thickness, limits.pixel)))
      strokes->push_back(s);
}

// Strokes at one height that need one row: their centre and where they run, in cell pixels.
struct Level {
  double center = 0;
  double target = 0;  // where the centre falls once the ink's extent is scaled to its pixels
  double weight = 0;
  std::vector<std::pair<double, double>> spans;
};

bool Stacked(const Level& a, const Level& b) {
  for (const auto& [a0, a1] : a.spans)
    for (const auto& [b0, b1] : b.spans)
      if (std::min(a1, b1) - std::max(a0, b0) > 0.5) return true;
  return false;
}

// Rows for the levels (in order of their centres): as near their centres as they can be, never
// out of order, and stacked levels `gap` rows apart at least (neighbouring rows for strokes the
// outline puts closer than kJoinedStrokes). Empty when they do not fit.
std::vector<int> PlaceLevels(const std::vector<Level>& levels, int gap, int first, int last) {
  const int n = static_cast<int>(levels.size());
  // The rows each pair of levels must lie apart: none unless stacked; `gap` unless the outline
  // already joins them.
  std::vector<std::vector<int>> apart(n, std::vector<int>(n, 0));
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (!Stacked(levels[i], levels[j])) continue;
      const bool joined = levels[j].center - levels[i].center < kJoinedStrokes;
      apart[i][j] = apart[j][i] = joined ? std::min(gap, 1) : gap;
    }
  }
  auto lowest = [&](const std::vector<int>& r, int j) {  // the least row j may take
    int least = j > 0 ? r[j - 1] : first;
    for (int i = 0; i < j; ++i) least = std::max(least, r[i] + apart[i][j]);
    return least;
  };
  auto highest = [&](const std::vector<int>& r, int j) {
    int most = j + 1 < n ? r[j + 1] : last;
    for (int i = j + 1; i < n; ++i) most = std::min(most, r[i] - apart[i][j]);
    return most;
  };
  auto cost = [&](const std::vector<int>& r) {
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      const double miss = r[i] + 0.5 - levels[i].target;
      sum += levels[i].weight * miss * miss;
      if (i > 0) {
        const double gapMiss = (r[i] - r[i - 1]) - (levels[i].target - levels[i - 1].target);
        sum +=
            kSpacingWeight * std::min(levels[i].weight, levels[i - 1].weight) * gapMiss * gapMiss;
      }
    }
    return sum;
  };
  auto feasible = [&](const std::vector<int>& r) {
    for (int j = 0; j < n; ++j)
      if (r[j] < first || r[j] > last || r[j] < lowest(r, j)) return false;
    return true;
  };
  std::vector<int> r(n);
  for (int i = 0; i < n; ++i)
    r[i] = std::clamp(static_cast<int>(std::floor(levels[i].target)), first, last);
  for (int j = 0; j < n; ++j) r[j] = std::max(r[j], lowest(r, j));
  for (int j = n - 1; j >= 0; --j) r[j] = std::min(r[j], highest(r, j));
  if (!feasible(r)) return {};
  // Moves of one level by a row, pushing the levels it would collide with along, while they pay.
  for (bool better = true; better;) {
    better = false;
    const double now = cost(r);
    for (int k = 0; k < n && !better; ++k) {
      for (int delta : {-1, 1}) {
        std::vector<int> moved = r;
        moved[k] += delta;
        if (delta > 0) {
          for (int j = k + 1; j < n; ++j) moved[j] = std::max(moved[j], lowest(moved, j));
        } else {
          for (int j = k - 1; j >= 0; --j) moved[j] = std::min(moved[j], highest(moved, j));
        }
        if (feasible(moved) && cost(moved) < now - 1e-9) {
          r = moved;
          better = true;
          break;
        }
      }
    }
  }
  return r;
}

// One axis's warp, in cell pixels: each control point goes where it was placed, linearly between
// them, unchanged in scale beyond them.
struct AxisFit {
  std::vector<double> from;  // level centres, ascending
  std::vector<double> to;    // their pixel centres
  double Map(double v) const {
    if (from.empty()) return v;
    if (v <= from.front()) return to.front() + (v - from.front());
    if (v >= from.back()) return to.back() + (v - from.back());
    const auto upper = std::upper_bound(from.begin(), from.end(), v) - from.begin();
    const double f0 = from[upper - 1], f1 = from[upper];
    const double t0 = to[upper - 1], t1 = to[upper];
    return f1 > f0 ? t0 + (t1 - t0) * (v - f0) / (f1 - f0) : t0;
  }
};

struct CellStroke {
  double center;
  double from;
  double to;
  int line = 0;  // the row (or column) it was given
};

// True when a stroke across the levels runs from one to the other where both are: the space
// between them is a counter, not just a gap.
bool Linked(const Level& a, const Level& b, const std::vector<CellStroke>& across) {
  for (const CellStroke& s : across) {
    if (s.from > a.center + 0.1 || s.to < b.center - 0.1) continue;
    bool inA = false, inB = false;
    for (const auto& [from, to] : a.spans)
      inA = inA || (s.center > from - 0.5 && s.center < to + 0.5);
    for (const auto& [from, to] : b.spans)
      inB = inB || (s.center > from - 0.5 && s.center < to + 0.5);
    if (inA && inB) return true;
  }
  return false;
}

// Groups the strokes along one axis (centres and spans in cell pixels) into levels, gives each
// level its line (set in the strokes) and returns the warp that puts the levels there; `across` are
// the strokes of the other axis, which tell counters from gaps.
AxisFit FitAxis(std::vector<CellStroke>* strokes, const std::vector<CellStroke>& across,
                double inkFrom, double inkTo, int lines, int pixelsPerEm) {
  // The ink keeps its extent, rounded to whole pixels, and its place; `grow` more pixels when
  // its strokes need them. Ink that nearly fills the em fills it less the pixel that keeps
  // neighbouring glyphs apart, as pixel fonts draw every full-size ideograph in one square box.
  const double extent = inkTo - inkFrom;
  const int emBox = pixelsPerEm - 1;
  const int natural =
      emBox > 0 && extent >= emBox - kNearTheEmBox ? emBox : static_cast<int>(std::lround(extent));
  int count = 0, first = 0, last = 0;
  auto box = [&](int grow) {
    count = std::clamp(natural + grow, 1, std::max(lines, 1));
    first = std::clamp(static_cast<int>(std::lround(inkFrom + (extent - count) / 2)), 0,
                       std::max(lines - count, 0));
    last = first + count - 1;
  };
  std::sort(strokes->begin(), strokes->end(),
            [](const CellStroke& a, const CellStroke& b) { return a.center < b.center; });
  std::vector<Level> levels;
  std::vector<int> levelOf;
  for (const CellStroke& s : *strokes) {
    const double length = s.to - s.from;
    const double below = levels.empty() ? kSameLevel + 1 : s.center - levels.back().center;
    const bool piece =
        below <= kSameLevel && Stacked(levels.back(), Level{0, 0, 0, {{s.from, s.to}}});
    if (below > kSameRow && !piece) levels.push_back(Level{});
    Level& level = levels.back();
    level.center = (level.center * level.weight + s.center * length) / (level.weight + length);
    level.weight += length;
    level.spans.emplace_back(s.from, s.to);
    levelOf.push_back(static_cast<int>(levels.size()) - 1);
  }
  // Positions count from the ink's own edge, as a designer draws a glyph in its box.
  auto retarget = [&] {
    const double toPixels = extent > 0 ? count / extent : 1;
    for (Level& level : levels) level.target = first + (level.center - inkFrom) * toPixels;
  };
  // Strokes stacked too close for a counter between each: the box grows by a pixel where the cell
  // has room; beyond that the closest two stacked neighbours share a row, as a designer
  // merges them, until the rest fit.
  std::vector<int> placed;
  for (int grow = 0; grow <= kMostGrowth && placed.empty(); ++grow) {
    box(grow);
    retarget();
    placed = PlaceLevels(levels, 2, first, last);
  }
  if (placed.empty()) {
    box(0);
    retarget();
  }
  while (placed.empty()) {
    int closest = -1;
    double closestCost = 0;
    for (int i = 0; i + 1 < static_cast<int>(levels.size()); ++i) {
      if (!Stacked(levels[i], levels[i + 1])) continue;
      // Merging across a counter costs more than closing a gap.
      const double cost = levels[i + 1].center - levels[i].center +
                          (Linked(levels[i], levels[i + 1], across) ? kCounterCost : 0);
      if (closest < 0 || cost < closestCost) {
        closest = i;
        closestCost = cost;
      }
    }
    if (closest < 0) break;
    Level& a = levels[closest];
    const Level& b = levels[closest + 1];
    a.center = (a.center * a.weight + b.center * b.weight) / (a.weight + b.weight);
    a.weight += b.weight;
    a.spans.insert(a.spans.end(), b.spans.begin(), b.spans.end());
    levels.erase(levels.begin() + closest + 1);
    for (int& l : levelOf) l -= l > closest;
    retarget();
    placed = PlaceLevels(levels, 2, first, last);
  }
  if (placed.empty()) placed = PlaceLevels(levels, 1, first, last);
  AxisFit fit;
  if (placed.empty()) {
    for (std::size_t i = 0; i < strokes->size(); ++i)
      (*strokes)[i].line = std::clamp(static_cast<int>((*strokes)[i].center), first, last);
    return fit;
  }
  // The ink's edges go to the edges of its pixels, the levels' centres to their pixels' centres.
  fit.from.push_back(inkFrom);
  fit.to.push_back(first);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Levels sharing a row keep one control point: the warp must not fold.
    if (fit.to.back() >= placed[i] + 0.5 || fit.from.back() >= levels[i].center) continue;
    fit.from.push_back(levels[i].center);
    fit.to.push_back(placed[i] + 0.5);
  }
  if (inkTo > fit.from.back() && last + 1.0 > fit.to.back()) {
    fit.from.push_back(inkTo);
    fit.to.push_back(last + 1.0);
  }
  for (std::size_t i = 0; i < strokes->size(); ++i) (*strokes)[i].line = placed[levelOf[i]];
  return fit;
}

// Thinning (Zhang and Suen) until nothing more goes: a one-pixel-wide skeleton that keeps the
// ink's connections. Only ink pixels are visited, on a copy with a blank border.
void Thin(Grid* g) {
  const int w = g->width + 2;
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * (g->height + 2), 0);
  std::vector<int> live;
  live.reserve(g->bits.size());
  for (int y = 0; y < g->height; ++y) {
    for (int x = 0; x < g->width; ++x) {
      if (!g->bits[y * g->width + x]) continue;
      p[(y + 1) * w + x + 1] = 1;
      live.push_back((y + 1) * w + x + 1);
    }
  }
  // Clockwise from north; a pixel's neighbourhood is one byte, bit k for step k.
  const int step[8] = {-w, -w + 1, 1, w + 1, w, w - 1, -1, -w - 1};
  static const auto removable = [] {
    std::array<std::array<bool, 256>, 2> table{};
    for (int code = 0; code < 256; ++code) {
      int n[8], count = 0, turns = 0;
      for (int k = 0; k < 8; ++k) count += n[k] = (code >> k) & 1;
      for (int k = 0; k < 8; ++k) turns += n[k] == 0 && n[(k + 1) & 7] == 1;
      const bool thin = count >= 2 && count <= 6 && turns == 1;
      table[0][code] = thin && n[0] * n[2] * n[4] == 0 && n[2] * n[4] * n[6] == 0;
      table[1][code] = thin && n[0] * n[2] * n[6] == 0 && n[0] * n[4] * n[6] == 0;
    }
    return table;
  }();
  // Each pixel's neighbourhood, kept up to date as pixels go: a removal clears one bit in each of
  // its neighbours' bytes rather than every look reading eight pixels.
  std::vector<std::uint8_t> around(p.size(), 0);
  for (int i : live) {
    for (int k = 0; k < 8; ++k) around[i + step[k]] |= 1 << ((k + 4) & 7);
  }
  // Each kind of pass looks again only at the pixels whose neighbourhood changed since it last
  // looked: only those can have become removable. At first, every pixel on the ink's edge.
  std::array<std::vector<int>, 2> dirty;
  for (std::vector<int>& kind : dirty) kind.reserve(live.size());
  std::array<std::vector<std::uint8_t>, 2> isDirty = {std::vector<std::uint8_t>(p.size(), 0),
                                                      std::vector<std::uint8_t>(p.size(), 0)};
  for (int i : live) {
    if (around[i] == 0xFF) continue;
    for (int pass = 0; pass < 2; ++pass) {
      dirty[pass].push_back(i);
      isDirty[pass][i] = 1;
    }
  }
  std::vector<int> gone, looking;
  gone.reserve(live.size());
  looking.reserve(live.size());
  for (int pass = 0; !dirty[0].empty() || !dirty[1].empty(); pass ^= 1) {
    looking.swap(dirty[pass]);
    dirty[pass].clear();
    gone.clear();
    for (int i : looking) {
      isDirty[pass][i] = 0;
      if (p[i] && removable[pass][around[i]]) gone.push_back(i);
    }
    for (int i : gone) p[i] = 0;
    for (int i : gone) {
      for (int k = 0; k < 8; ++k) {
        const int j = i + step[k];
        around[j] &= ~(1 << ((k + 4) & 7));
        if (!p[j]) continue;
        for (int kind = 0; kind < 2; ++kind) {
          if (isDirty[kind][j]) continue;
          isDirty[kind][j] = 1;
          dirty[kind].push_back(j);
        }
      }
    }
  }
  for (int y = 0; y < g->height; ++y)
    for (int x = 0; x < g->width; ++x) g->bits[y * g->width + x] = p[(y + 1) * w + x + 1];
}

// The cell being drawn, 1 where there is ink.
struct CellInk {
  int width;
  int rows;
  std::vector<std::uint8_t> ink;
  void Put(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < rows) ink[y * width + x] = 1;
  }
};

// A straight stroke covers, on its line, the pixels whose centres its warped span reaches.
void DrawRun(const AxisFit& fit, const CellStroke& stroke, bool alongRows, CellInk* cell) {
  const double a = fit.Map(stroke.from), b = fit.Map(stroke.to);
  const int first = static_cast<int>(std::floor(a + 0.4));
  const int last = std::max(first, static_cast<int>(std::ceil(b - 0.4)) - 1);
  for (int i = first; i <= last; ++i)
    alongRows ? cell->Put(i, stroke.line) : cell->Put(stroke.line, i);
}

// The ink that is not a straight stroke: slanted strokes, dots, hooks, serifs.
Grid WithoutStrokes(const Grid& grid, const std::vector<Stroke>& across,
                    const std::vector<Stroke>& down) {
  Grid rest = grid;
  auto clear = [&](int x, int y) {
    if (rest.at(x, y)) rest.bits[y * rest.width + x] = 0;
  };
  for (const Stroke& st : across) {
    const int half = static_cast<int>(st.thickness / 2) + 1;
    for (int y = static_cast<int>(st.center) - half; y <= static_cast<int>(st.center) + half; ++y)
      for (int x = st.from; x < st.to; ++x) clear(x, y);
  }
  for (const Stroke& st : down) {
    const int half = static_cast<int>(st.thickness / 2) + 1;
    for (int x = static_cast<int>(st.center) - half; x <= static_cast<int>(st.center) + half; ++x)
      for (int y = st.from; y < st.to; ++y) clear(x, y);
  }
  return rest;
}

}  // namespace

std::vector<std::uint8_t> PixelFit(const FineCoverage& fine, int cellWidth, int cellRows) {
  std::vector<std::uint8_t> ink(static_cast<std::size_t>(cellWidth) * cellRows, 0);
  const int s = fine.scale;
  if (s <= 0 || fine.width <= 0 || fine.height <= 0 || cellWidth <= 0 || cellRows <= 0 ||
      fine.coverage.size() < static_cast<std::size_t>(fine.width) * fine.height) {
    return ink;
  }
  Grid grid{fine.width, fine.height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(fine.width) * fine.height)};
  for (std::size_t i = 0; i < grid.bits.size(); ++i) grid.bits[i] = fine.coverage[i] >= 128;

  const double em = static_cast<double>(fine.pixelsPerEm) * s;
  // Strokes are a tenth of the em thick or so, bold ones up to a sixth; a straight one wanders less
  // than a fifth of a pixel.
  const Limits limits{std::max(1.25 * s, 0.16 * em), std::max(1.0 * s, 0.1 * em),
                      std::max(1.5, 0.2 * s), static_cast<double>(s)};
  std::vector<Stroke> across = FindStrokesAlongRows(grid, limits);
  ExtendThroughCrossings(grid, limits, &across);
  const Grid transposed = grid.Transposed();
  std::vector<Stroke> down = FindStrokesAlongRows(transposed, limits);
  ExtendThroughCrossings(transposed, limits, &down);

  auto toCell = [&](const std::vector<Stroke>& strokes, double along, double offset) {
    std::vector<CellStroke> cell;
    for (const Stroke& st : strokes) {
      cell.push_back(CellStroke{offset + st.center / s, along + static_cast<double>(st.from) / s,
                                along + static_cast<double>(st.to) / s});
    }
    return cell;
  };
  const double fineLeft = fine.left, fineTop = fine.top;
  std::vector<CellStroke> rowsOf = toCell(across, fineLeft, fineTop);
  std::vector<CellStroke> columnsOf = toCell(down, fineTop, fineLeft);
  int inkLeft = grid.width, inkRight = 0, inkTop = grid.height, inkBottom = 0;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      if (!grid.bits[y * grid.width + x]) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x + 1);
      inkTop = std::min(inkTop, y);
      inkBottom = std::max(inkBottom, y + 1);
    }
  }
  if (inkLeft >= inkRight) return ink;
  const AxisFit fitY =
      FitAxis(&rowsOf, columnsOf, fineTop + static_cast<double>(inkTop) / s,
              fineTop + static_cast<double>(inkBottom) / s, cellRows, fine.pixelsPerEm);
  const AxisFit fitX =
      FitAxis(&columnsOf, rowsOf, fineLeft + static_cast<double>(inkLeft) / s,
              fineLeft + static_cast<double>(inkRight) / s, cellWidth, fine.pixelsPerEm);

  CellInk cell{cellWidth, cellRows, std::move(ink)};
  for (const CellStroke& st : rowsOf) DrawRun(fitX, st, true, &cell);
  for (const CellStroke& st : columnsOf) DrawRun(fitY, st, false, &cell);
  const Grid rest = WithoutStrokes(grid, across, down);
  Grid skeleton = grid;
  Thin(&skeleton);
  for (int y = 0; y < grid.height; ++y) {
    const int cy = static_cast<int>(std::floor(fitY.Map(fineTop + (y + 0.5) / s)));
    for (int x = 0; x < grid.width; ++x) {
      const int i = y * grid.width + x;
      if (!skeleton.bits[i] || !rest.bits[i]) continue;
      const int cx = static_cast<int>(std::floor(fitX.Map(fineLeft + (x + 0.5) / s)));
      cell.Put(cx, cy);
    }
  }
  return std::move(cell.ink);
}

}  // namespace gw

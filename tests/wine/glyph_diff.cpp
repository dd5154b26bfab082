// Lists the codes whose glyphs differ between two generated files, bitmap or character-table entry,
// for the figures of two renderers that don't agree; with --iou FLOOR, also how far their pixels
// are apart: the mean over the codes both hold of each glyph's IoU (ink in both ÷ ink in either,
// 1 for two blank glyphs), the lowest one, and how many widths differ.
// With --like CODE, prints how many glyphs of one file are CODE's glyph, pixels and width (DEL,
// which no summary names, left out): the codes drawn with the missing-glyph shape that CODE shows.
// Exit status: 0 the same glyphs (with --iou: a mean IoU of FLOOR or more), 1 otherwise, 2 a file
// could not be read.
// Usage: glyph_diff [--iou FLOOR] <a.c> <b.c>
//        glyph_diff --like CODE <file.c>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
  std::vector<std::string> rows;  // X (ink) and _ per pixel, the bytes' commas left out
  std::string entry;              // the character-table entry before the bitmap's name
  bool operator==(const Glyph& other) const { return rows == other.rows && entry == other.entry; }
};

// Each code's bitmap rows and character-table entry, by the code's hex digits in its array name.
bool ReadGlyphs(const char* path, std::map<std::string, Glyph>* glyphs) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line, code;
  while (std::getline(in, line)) {
    const auto array = line.find("const unsigned char acFontHZ");
    const auto bracket = line.find('[');
    if (array != std::string::npos && bracket != std::string::npos) {
      code = line.substr(line.rfind('_', bracket) + 1, bracket - line.rfind('_', bracket) - 1);
      (*glyphs)[code];
      continue;
    }
    if (!code.empty() && line.rfind("};", 0) == 0) {
      code.clear();
      continue;
    }
    if (!code.empty()) {
      std::string row;
      for (char c : line)
        if (c == 'X' || c == '_') row += c;
      (*glyphs)[code].rows.push_back(row);
      continue;
    }
    const auto entry = line.find("(void GUI_FLASH *)&acFontHZ");
    if (line.rfind("{ ", 0) == 0 && entry != std::string::npos) {
      const auto close = line.find('}', entry);
      const auto underscore = line.rfind('_', close);
      (*glyphs)[line.substr(underscore + 1, close - underscore - 1)].entry = line.substr(0, entry);
    }
  }
  return !glyphs->empty();
}

bool InkAt(const Glyph& glyph, std::size_t x, std::size_t y) {
  return y < glyph.rows.size() && x < glyph.rows[y].size() && glyph.rows[y][x] == 'X';
}

// Both glyphs placed at their cells' top-left corners, as the target draws them.
double Iou(const Glyph& a, const Glyph& b) {
  std::size_t both = 0, either = 0;
  const std::size_t rows = std::max(a.rows.size(), b.rows.size());
  for (std::size_t y = 0; y < rows; ++y) {
    const std::size_t width = std::max(y < a.rows.size() ? a.rows[y].size() : 0,
                                       y < b.rows.size() ? b.rows[y].size() : 0);
    for (std::size_t x = 0; x < width; ++x) {
      const bool inA = InkAt(a, x, y), inB = InkAt(b, x, y);
      both += inA && inB;
      either += inA || inB;
    }
  }
  return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

// The codes whose glyph is the given code's, DEL left out.
int CountLike(const char* code, const char* path) {
  std::map<std::string, Glyph> glyphs;
  if (!ReadGlyphs(path, &glyphs)) {
    std::printf("cannot read the glyphs of %s\n", path);
    return 2;
  }
  const auto shape = glyphs.find(code);
  if (shape == glyphs.end()) {
    std::printf("%s holds no code %s\n", path, code);
    return 2;
  }
  int like = 0;
  for (const auto& [other, glyph] : glyphs) like += other != "007f" && glyph == shape->second;
  std::printf("%d\n", like);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--like") == 0) return CountLike(argv[2], argv[3]);
  const bool iou = argc == 5 && std::strcmp(argv[1], "--iou") == 0;
  if (argc != 3 && !iou) {
    std::printf("usage: glyph_diff [--iou FLOOR] <a.c> <b.c>\n");
    return 2;
  }
  const char* first = argv[argc - 2];
  const char* second = argv[argc - 1];
  std::map<std::string, Glyph> a, b;
  if (!ReadGlyphs(first, &a) || !ReadGlyphs(second, &b)) {
    std::printf("cannot read the glyphs of %s and %s\n", first, second);
    return 2;
  }
  std::ostringstream codes;
  int differing = 0;
  for (const auto& [code, glyph] : a) {
    const auto other = b.find(code);
    if (other != b.end() && other->second == glyph) continue;
    if (++differing <= 12) codes << " 0x" << code;
  }
  for (const auto& [code, glyph] : b) {
    if (a.count(code)) continue;
    if (++differing <= 12) codes << " 0x" << code;
  }
  std::printf("%d of %zu glyphs differ%s%s", differing, a.size(), differing ? ":" : "",
              codes.str().c_str());
  if (!iou) {
    std::printf("\n");
    return differing == 0 ? 0 : 1;
  }

  double sum = 0, lowest = 2;
  int compared = 0, widths = 0;
  std::string lowestCode;
  for (const auto& [code, glyph] : a) {
    const auto other = b.find(code);
    if (other == b.end()) continue;
    const double value = Iou(glyph, other->second);
    sum += value;
    ++compared;
    widths += glyph.entry != other->second.entry;
    if (value < lowest) lowest = value, lowestCode = code;
  }
  const double mean = compared ? sum / compared : 0;
  std::printf("; mean IoU %.4f over %d glyphs, lowest %.3f (0x%s), %d widths differ\n", mean,
              compared, compared ? lowest : 0, lowestCode.c_str(), widths);
  return compared > 0 && mean >= std::strtod(argv[2], nullptr) ? 0 : 1;
}

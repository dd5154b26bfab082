// Lists the codes whose glyphs differ between two generated files, bitmap or character-table entry,
// for the figures of two renderers that don't agree. Exit status: 0 the same glyphs, 1 some
// differ, 2 a file could not be read.
// Usage: glyph_diff <a.c> <b.c>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Each code's bitmap rows and character-table entry, by the code's hex digits in its array name.
bool ReadGlyphs(const char* path, std::map<std::string, std::string>* glyphs) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line, code;
  while (std::getline(in, line)) {
    const auto array = line.find("const unsigned char acFontHZ");
    const auto bracket = line.find('[');
    if (array != std::string::npos && bracket != std::string::npos) {
      code = line.substr(line.rfind('_', bracket) + 1, bracket - line.rfind('_', bracket) - 1);
      continue;
    }
    if (!code.empty() && line.rfind("};", 0) == 0) {
      code.clear();
      continue;
    }
    if (!code.empty()) {
      (*glyphs)[code] += line + "\n";
      continue;
    }
    const auto entry = line.find("(void GUI_FLASH *)&acFontHZ");
    if (line.rfind("{ ", 0) == 0 && entry != std::string::npos) {
      const auto close = line.find('}', entry);
      const auto underscore = line.rfind('_', close);
      (*glyphs)[line.substr(underscore + 1, close - underscore - 1)] +=
          "entry " + line.substr(0, entry) + "\n";
    }
  }
  return !glyphs->empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: glyph_diff <a.c> <b.c>\n");
    return 2;
  }
  std::map<std::string, std::string> a, b;
  if (!ReadGlyphs(argv[1], &a) || !ReadGlyphs(argv[2], &b)) {
    std::printf("cannot read the glyphs of %s and %s\n", argv[1], argv[2]);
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
  std::printf("%d of %zu glyphs differ%s%s\n", differing, a.size(), differing ? ":" : "",
              codes.str().c_str());
  return differing == 0 ? 0 : 1;
}

// Compiles the files the dialogs wrote under Wine and walks their range chains as the target does.
// Usage: output_check <file.c> <font name> <glyphs the walk must reach> [...more triples]
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "ccheck.h"

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 1) % 3 != 0) {
    std::printf("usage: output_check <file.c> <font name> <glyph count> ...\n");
    return 2;
  }
  int failures = 0;
  for (int i = 1; i + 2 < argc; i += 3) {
    const std::string file = argv[i];
    const std::string fontName = argv[i + 1];
    const std::size_t expected = std::strtoul(argv[i + 2], nullptr, 10);
    gw::ccheck::WalkedFont font;
    std::string error;
    if (!gw::ccheck::CompileAndWalk(file, fontName, &font, &error)) {
      std::printf("  FAIL: %s does not compile or walk: %s\n", file.c_str(), error.c_str());
      ++failures;
      continue;
    }
    if (font.glyphs.size() != expected) {
      std::printf("  FAIL: the walk of %s reaches %zu glyphs, expected %zu\n", file.c_str(),
                  font.glyphs.size(), expected);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

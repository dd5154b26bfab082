// What the source tests compare: characters as readable UTF-8, and the codes an export reaches.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ccheck.h"
#include "utf8.h"

namespace gw::test {

// Characters as UTF-8, so that a failing row prints them readably.
inline std::string Utf8(const std::vector<char32_t>& characters) {
  std::string out;
  for (const char32_t cp : characters) cli::AppendUtf8(cp, &out);
  return out;
}

// The distinct characters, ascending, as UTF-8.
inline std::string Distinct(std::u32string characters) {
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  return Utf8(std::vector<char32_t>(characters.begin(), characters.end()));
}

// The codes a compiled file reaches through its range chain.
inline std::set<unsigned> CodesOfFile(const std::filesystem::path& file,
                                      const std::string& fontName) {
  ccheck::WalkedFont font;
  std::string error;
  EXPECT_TRUE(ccheck::CompileAndWalk(file.string(), fontName, &font, &error)) << error;
  std::set<unsigned> codes;
  for (const auto& [code, glyph] : font.glyphs) codes.insert(code);
  return codes;
}

}  // namespace gw::test

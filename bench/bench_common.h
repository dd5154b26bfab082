// What the glyph benchmarks share: the measured hanzi, face arguments, lists and the hinting modes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "freetype_surface.h"
#include "gbk.h"
#include "options.h"

namespace bench {

struct Hanzi {
  std::string gbk;
  std::string utf8;
  char32_t codePoint = 0;
};

// GB2312's 6763 hanzi: rows 0xB0..0xF7, all 94 cells but the last five of row 0xD7.
inline std::vector<Hanzi> Gb2312Hanzi() {
  gw::cli::GbkDecoder decoder;
  std::vector<Hanzi> all;
  for (int lead = 0xB0; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      if (lead == 0xD7 && trail >= 0xFA) continue;
      Hanzi h;
      h.gbk = {static_cast<char>(lead), static_cast<char>(trail)};
      h.codePoint = decoder.CodePoint(h.gbk);
      gw::cli::GbkToUtf8(h.gbk, &h.utf8);
      all.push_back(h);
    }
  }
  return all;
}

// NAME=FILE[:INDEX], or FILE[:INDEX] named by itself.
struct FaceSpec {
  std::string name;
  std::string file;
  int index = 0;
};

inline FaceSpec ParseFace(const std::string& arg) {
  FaceSpec spec;
  const std::size_t equals = arg.find('=');
  spec.name = equals == std::string::npos ? arg : arg.substr(0, equals);
  spec.file = equals == std::string::npos ? arg : arg.substr(equals + 1);
  const std::size_t colon = spec.file.rfind(':');
  if (colon != std::string::npos && spec.file.find('/', colon) == std::string::npos) {
    spec.index = std::atoi(spec.file.c_str() + colon + 1);
    spec.file.resize(colon);
  }
  return spec;
}

inline std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

inline std::vector<int> SplitSizes(const std::string& text) {
  std::vector<int> sizes;
  for (const std::string& item : SplitList(text)) sizes.push_back(std::atoi(item.c_str()));
  return sizes;
}

// The --hinting mode of that name, as the command names them; exits (status 2) when there is none.
inline gw::cli::Hinting FindMode(const char* tool, const std::string& name) {
  std::string names;
  for (const gw::cli::Hinting hinting : gw::cli::kComparedHintings) {
    if (name == gw::cli::HintingModeName(hinting)) return hinting;
    names += (names.empty() ? "" : ", ") + std::string(gw::cli::HintingModeName(hinting));
  }
  std::fprintf(stderr, "%s: no mode '%s' (%s)\n", tool, name.c_str(), names.c_str());
  std::exit(2);
}

}  // namespace bench

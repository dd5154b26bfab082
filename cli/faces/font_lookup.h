// Finds installed font files through fontconfig, which also knows Chinese family names (宋体).
#pragma once

#include <string>
#include <vector>

#include "face_choice.h"

namespace gw::cli {

struct FontMatch {
  std::string file;
  int faceIndex = 0;
  std::string family;  // the family of the file found, which may differ from the name asked for
};

// The best installed file for a family; false (with the reason) only when no font is installed.
bool FindFace(const std::string& utf8Name, FontMatch* match, std::string* error);

// The installed families as fontconfig lists them (every name a family has, Chinese ones too).
class FontconfigCatalog final : public FaceCatalog {
 public:
  bool IsInstalled(const std::string& family) override;
  std::vector<std::string> Families() override;
};

}  // namespace gw::cli

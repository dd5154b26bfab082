// Finds the installed font file that best matches a face name, as the font dialog's list would.
#pragma once

#include <string>

namespace gw::cli {

struct FontMatch {
  std::string file;
  int faceIndex = 0;
  std::string family;  // the family of the file found, which may differ from the name asked for
};

// False (with the reason) only when no font is installed at all.
bool FindFace(const std::string& utf8Name, FontMatch* match, std::string* error);

}  // namespace gw::cli

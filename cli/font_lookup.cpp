// Face lookup through fontconfig, which also knows Chinese family names such as 宋体.
#include "font_lookup.h"

#include <fontconfig/fontconfig.h>

namespace gw::cli {

namespace {

// Fontconfig's configuration lives only as long as one lookup; nothing of it is kept.
struct FontconfigSession {
  FontconfigSession() { FcInit(); }
  ~FontconfigSession() { FcFini(); }
};

}  // namespace

bool FindFace(const std::string& utf8Name, FontMatch* match, std::string* error) {
  FontconfigSession session;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Name.c_str()));
  // Exports are of Chinese text: a name fontconfig does not know falls back to a font that has
  // it, as Windows substitutes a Chinese face, rather than to the default Latin one.
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  if (!found || FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch) {
    if (found) FcPatternDestroy(found);
    *error = "no installed font matches the face '" + utf8Name + "'";
    return false;
  }
  match->file = reinterpret_cast<const char*>(file);
  int index = 0;
  match->faceIndex = FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
  FcChar8* family = nullptr;
  match->family.clear();
  if (FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch) {
    match->family = reinterpret_cast<const char*>(family);
  }
  FcPatternDestroy(found);
  return true;
}

}  // namespace gw::cli

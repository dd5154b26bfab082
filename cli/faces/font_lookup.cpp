// Face lookup through fontconfig, which also knows Chinese family names such as 宋体.
#include "font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace gw::cli {

namespace {

// Fontconfig's configuration lives only as long as one lookup; nothing of it is kept.
struct FontconfigSession {
  FontconfigSession() { FcInit(); }
  ~FontconfigSession() { FcFini(); }
};

// Names fontconfig resolves through its own configuration rather than to one family.
constexpr std::array<const char*, 9> kGenericFamilies = {
    "sans-serif", "serif", "monospace", "sans", "mono", "system-ui", "cursive", "fantasy", "emoji"};

bool IsGeneric(const std::string& name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(kGenericFamilies.begin(), kGenericFamilies.end(), lower) !=
         kGenericFamilies.end();
}

// Every family name of every installed font, in fontconfig's list order.
std::vector<std::string> ListFamilies(const std::string* onlyFamily) {
  FontconfigSession session;
  FcPattern* pattern = FcPatternCreate();
  if (onlyFamily) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(onlyFamily->c_str()));
  }
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::vector<std::string> families;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
         ++n) {
      families.emplace_back(reinterpret_cast<const char*>(family));
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return families;
}

}  // namespace

bool FindFace(const std::string& utf8Name, FontMatch* match, std::string* error) {
  FontconfigSession session;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Name.c_str()));
  // Exports are of Chinese text: among the fonts of a generic name, prefer one that has it.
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

bool FontconfigCatalog::IsInstalled(const std::string& family) {
  return IsGeneric(family) || !ListFamilies(&family).empty();
}

std::vector<std::string> FontconfigCatalog::Families() {
  std::vector<std::string> families = ListFamilies(nullptr);
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

}  // namespace gw::cli

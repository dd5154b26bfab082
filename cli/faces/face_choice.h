// Room cli/faces/: which installed face draws a name asked for (stand-ins, sfnt names, fontconfig);
// may use cli/text/ and fontconfig, never the fonts' surfaces or the command.
// Which installed family draws a face asked for by name, with free stand-ins for Chinese faces.
#pragma once

#include <string>
#include <vector>

namespace gw::cli {

enum class FaceStyle { kSong, kHei, kKai };
// Whose forms a face draws: the glyphs of one character differ between them, and Korean and
// Japanese faces hold hangul and kana that Chinese ones may lack.
enum class FaceScript { kSimplified, kTraditional, kJapanese, kKorean };

// A Windows CJK face users ask for by its own or its Latin name, its style and its script.
struct ChineseFace {
  const char* chinese;     // the face's own name (Chinese, Japanese or Korean)
  const char* latin;       // the name Windows gives it, which generated names use
  const char* otherLatin;  // another Latin spelling in use, or nullptr
  FaceStyle style;
  FaceScript script = FaceScript::kSimplified;
};

const std::vector<ChineseFace>& ChineseFaces();
// The free faces that stand in for a style of a script, best first.
const std::vector<const char*>& StandInsFor(FaceStyle style,
                                            FaceScript script = FaceScript::kSimplified);
const char* StyleName(FaceStyle style);
// "traditional Chinese", "Japanese", ...
const char* ScriptName(FaceScript script);
// The known face with this Chinese or Latin name (any case, spaces ignored), or nullptr.
const ChineseFace* FindChineseFace(const std::string& name);

// The families the platform has installed.
class FaceCatalog {
 public:
  virtual ~FaceCatalog() = default;
  virtual bool IsInstalled(const std::string& family) = 0;
  virtual std::vector<std::string> Families() = 0;
};

struct FaceChoice {
  std::string family;       // the installed family to draw with
  std::string standsInFor;  // the face asked for, when a stand-in draws it; empty otherwise
  FaceStyle style = FaceStyle::kSong;         // the style of the face asked for, when known
  FaceStyle standInStyle = FaceStyle::kSong;  // the stand-in's, which differs only when none of
                                              // the asked style is installed
};

// An installed face always wins; a known Chinese face that is not installed gets the first
// installed stand-in of its style (of the nearest style when none of its own is installed).
// Anything else is refused, naming the closest installed families.
bool ChooseFace(const std::string& asked, FaceCatalog& catalog, FaceChoice* choice,
                std::string* error);

// The installed families closest to a name, best first (at most `count`): those that hold the
// whole name, then the most alike as whole names; names hardly alike at all are left out.
std::vector<std::string> ClosestFamilies(const std::string& name,
                                         const std::vector<std::string>& families,
                                         std::size_t count);

}  // namespace gw::cli

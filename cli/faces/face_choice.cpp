// The Chinese faces users ask for, the free faces of the same style that draw them when they are
// missing, and the choice between the two.
#include "face_choice.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace gw::cli {

namespace {

// Song (Ming) faces have thin horizontals and serifs; FangSong is a lighter Song. Hei faces are
// sans, rounded ones (YouYuan) and display ones (YaoTi, CaiYun) included. Kai and the other brush
// faces (XingKai, XinWei, LiSu, ShuTi) are drawn by the free brush face.
const std::vector<ChineseFace> kChineseFaces = {
    {"宋体", "SimSun", nullptr, FaceStyle::kSong},
    {"新宋体", "NSimSun", "NewSimSun", FaceStyle::kSong},
    {"华文宋体", "STSong", nullptr, FaceStyle::kSong},
    {"华文中宋", "STZhongsong", nullptr, FaceStyle::kSong},
    {"仿宋", "FangSong", nullptr, FaceStyle::kSong},
    {"仿宋_GB2312", "FangSong_GB2312", nullptr, FaceStyle::kSong},
    {"华文仿宋", "STFangsong", nullptr, FaceStyle::kSong},
    {"黑体", "SimHei", nullptr, FaceStyle::kHei},
    {"微软雅黑", "Microsoft YaHei", nullptr, FaceStyle::kHei},
    {"华文细黑", "STXihei", nullptr, FaceStyle::kHei},
    {"华文黑体", "STHeiti", nullptr, FaceStyle::kHei},
    {"幼圆", "YouYuan", nullptr, FaceStyle::kHei},
    {"等线", "DengXian", nullptr, FaceStyle::kHei},
    {"方正姚体", "FZYaoTi", nullptr, FaceStyle::kHei},
    {"华文彩云", "STCaiyun", nullptr, FaceStyle::kHei},
    {"楷体", "KaiTi", nullptr, FaceStyle::kKai},
    {"楷体_GB2312", "KaiTi_GB2312", nullptr, FaceStyle::kKai},
    {"华文楷体", "STKaiti", nullptr, FaceStyle::kKai},
    {"华文行楷", "STXingkai", nullptr, FaceStyle::kKai},
    {"华文新魏", "STXinwei", nullptr, FaceStyle::kKai},
    {"隶书", "LiSu", nullptr, FaceStyle::kKai},
    {"方正舒体", "FZShuTi", nullptr, FaceStyle::kKai},
    // Taiwan's and Hong Kong's faces: Ming (Song), the Kai of the standard forms, and Hei.
    {"細明體", "MingLiU", nullptr, FaceStyle::kSong, FaceScript::kTraditional},
    {"新細明體", "PMingLiU", nullptr, FaceStyle::kSong, FaceScript::kTraditional},
    {"標楷體", "DFKai-SB", "BiauKai", FaceStyle::kKai, FaceScript::kTraditional},
    {"微軟正黑體", "Microsoft JhengHei", nullptr, FaceStyle::kHei, FaceScript::kTraditional},
    // Japanese faces: Mincho is a Song, Gothic a Hei.
    {"ＭＳ 明朝", "MS Mincho", nullptr, FaceStyle::kSong, FaceScript::kJapanese},
    {"ＭＳ ゴシック", "MS Gothic", nullptr, FaceStyle::kHei, FaceScript::kJapanese},
    {"メイリオ", "Meiryo", nullptr, FaceStyle::kHei, FaceScript::kJapanese},
    // Korean faces: Batang is a Myeongjo (Song); Gulim, Dotum and Malgun Gothic are sans.
    {"바탕", "Batang", nullptr, FaceStyle::kSong, FaceScript::kKorean},
    {"굴림", "Gulim", nullptr, FaceStyle::kHei, FaceScript::kKorean},
    {"돋움", "Dotum", nullptr, FaceStyle::kHei, FaceScript::kKorean},
    {"맑은 고딕", "Malgun Gothic", nullptr, FaceStyle::kHei, FaceScript::kKorean},
};

// UMing comes first for Song: it carries hand-tuned bitmaps at the small sizes firmware uses.
const std::vector<const char*> kSongStandIns = {"AR PL UMing CN", "Noto Serif CJK SC",
                                                "AR PL UMing TW"};
const std::vector<const char*> kHeiStandIns = {"Noto Sans CJK SC", "WenQuanYi Zen Hei",
                                               "WenQuanYi Micro Hei", "Droid Sans Fallback"};
const std::vector<const char*> kKaiStandIns = {"AR PL UKai CN", "AR PL UKai TW"};
// Each script's own forms first; UMing TW and Konatu carry hand-made strikes at 11-16 and 8-21 px.
const std::vector<const char*> kTraditionalSongStandIns = {"AR PL UMing TW", "Noto Serif CJK TC",
                                                           "AR PL UMing HK"};
const std::vector<const char*> kTraditionalHeiStandIns = {"Noto Sans CJK TC", "WenQuanYi Zen Hei"};
const std::vector<const char*> kTraditionalKaiStandIns = {"AR PL UKai TW", "AR PL UKai HK"};
const std::vector<const char*> kJapaneseSongStandIns = {"IPAMincho", "Noto Serif CJK JP",
                                                        "IPAexMincho"};
const std::vector<const char*> kJapaneseHeiStandIns = {"Konatu", "IPAGothic", "Noto Sans CJK JP",
                                                       "VL Gothic"};
const std::vector<const char*> kKoreanSongStandIns = {"Baekmuk Batang", "UnBatang",
                                                      "Noto Serif CJK KR"};
const std::vector<const char*> kKoreanHeiStandIns = {"Baekmuk Gulim", "Baekmuk Dotum", "UnDotum",
                                                     "Noto Sans CJK KR"};
const std::vector<const char*> kNoStandIns = {};

// When no face of the asked style is installed, the nearest other style stands in.
const std::vector<FaceStyle> kSongThenOthers = {FaceStyle::kSong, FaceStyle::kKai, FaceStyle::kHei};
const std::vector<FaceStyle> kHeiThenOthers = {FaceStyle::kHei, FaceStyle::kSong, FaceStyle::kKai};
const std::vector<FaceStyle> kKaiThenOthers = {FaceStyle::kKai, FaceStyle::kSong, FaceStyle::kHei};

const std::vector<FaceStyle>& StylesToTry(FaceStyle style) {
  switch (style) {
    case FaceStyle::kHei:
      return kHeiThenOthers;
    case FaceStyle::kKai:
      return kKaiThenOthers;
    case FaceStyle::kSong:
      break;
  }
  return kSongThenOthers;
}

// Case and spaces don't tell faces apart: "Microsoft YaHei" and "microsoftyahei" are one face.
std::string FoldedName(const std::string& name) {
  std::string folded;
  for (char c : name) {
    if (c == ' ') continue;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

// The pairs of neighbouring characters of a folded name (code points, so that Chinese names
// count by character).
std::vector<std::u32string> Pairs(const std::string& folded) {
  std::u32string characters;
  for (std::size_t at = 0; at < folded.size();) {
    const auto lead = static_cast<unsigned char>(folded[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length && at + i < folded.size(); ++i)
      c = c << 6 | (folded[at + i] & 0x3F);
    characters += c;
    at += length;
  }
  std::vector<std::u32string> pairs;
  for (std::size_t i = 0; i + 1 < characters.size(); ++i) pairs.push_back(characters.substr(i, 2));
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// How alike two whole names are, from 0 to 1: twice the pairs of neighbouring characters they
// share over all their pairs. A short name that shares a letter or two with the start of a long
// one ("Arial", "AR PL UKai CN") scores low, as it should; one slip in a long name scores high.
double Similarity(const std::string& a, const std::string& b) {
  const std::vector<std::u32string> pa = Pairs(a), pb = Pairs(b);
  if (pa.empty() || pb.empty()) return a == b ? 1.0 : 0.0;
  std::vector<std::u32string> shared;
  std::set_intersection(pa.begin(), pa.end(), pb.begin(), pb.end(), std::back_inserter(shared));
  return 2.0 * static_cast<double>(shared.size()) / static_cast<double>(pa.size() + pb.size());
}

// Names less alike than this are no suggestion at all.
constexpr double kLeastSimilarity = 0.4;

}  // namespace

const std::vector<ChineseFace>& ChineseFaces() { return kChineseFaces; }

const std::vector<const char*>& StandInsOfScript(FaceStyle style, FaceScript script) {
  switch (script) {
    case FaceScript::kTraditional:
      return style == FaceStyle::kSong  ? kTraditionalSongStandIns
             : style == FaceStyle::kHei ? kTraditionalHeiStandIns
                                        : kTraditionalKaiStandIns;
    case FaceScript::kJapanese:
      return style == FaceStyle::kSong  ? kJapaneseSongStandIns
             : style == FaceStyle::kHei ? kJapaneseHeiStandIns
                                        : kNoStandIns;
    case FaceScript::kKorean:
      return style == FaceStyle::kSong  ? kKoreanSongStandIns
             : style == FaceStyle::kHei ? kKoreanHeiStandIns
                                        : kNoStandIns;
    case FaceScript::kSimplified:
      break;
  }
  return StandInsFor(style);
}

const std::vector<const char*>& StandInsFor(FaceStyle style, FaceScript script) {
  if (script != FaceScript::kSimplified) return StandInsOfScript(style, script);
  switch (style) {
    case FaceStyle::kHei:
      return kHeiStandIns;
    case FaceStyle::kKai:
      return kKaiStandIns;
    case FaceStyle::kSong:
      break;
  }
  return kSongStandIns;
}

const char* StyleName(FaceStyle style) {
  switch (style) {
    case FaceStyle::kHei:
      return "Hei";
    case FaceStyle::kKai:
      return "Kai";
    case FaceStyle::kSong:
      break;
  }
  return "Song";
}

const char* ScriptName(FaceScript script) {
  switch (script) {
    case FaceScript::kTraditional:
      return "traditional Chinese";
    case FaceScript::kJapanese:
      return "Japanese";
    case FaceScript::kKorean:
      return "Korean";
    case FaceScript::kSimplified:
      break;
  }
  return "simplified Chinese";
}

const ChineseFace* FindChineseFace(const std::string& name) {
  const std::string folded = FoldedName(name);
  for (const ChineseFace& face : kChineseFaces) {
    if (folded == FoldedName(face.chinese) || folded == FoldedName(face.latin) ||
        (face.otherLatin && folded == FoldedName(face.otherLatin))) {
      return &face;
    }
  }
  return nullptr;
}

std::vector<std::string> ClosestFamilies(const std::string& name,
                                         const std::vector<std::string>& families,
                                         std::size_t count) {
  const std::string folded = FoldedName(name);
  struct Ranked {
    bool contains;
    double similarity;
    std::string family;
  };
  std::vector<Ranked> ranked;
  for (const std::string& family : families) {
    const std::string candidate = FoldedName(family);
    // A family that contains the whole name is closer than any spelling slip. (A name of a letter
    // or two is in too many families to say anything.)
    const bool contains = folded.size() >= 3 && candidate.find(folded) != std::string::npos;
    const double similarity = Similarity(folded, candidate);
    if (contains || similarity >= kLeastSimilarity)
      ranked.push_back({contains, similarity, family});
  }
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.contains != b.contains) return a.contains;
    if (a.similarity != b.similarity) return a.similarity > b.similarity;
    return a.family < b.family;
  });
  std::vector<std::string> closest;
  for (const Ranked& entry : ranked) {
    if (closest.size() == count) break;
    if (closest.empty() || closest.back() != entry.family) closest.push_back(entry.family);
  }
  return closest;
}

bool ChooseFace(const std::string& asked, FaceCatalog& catalog, FaceChoice* choice,
                std::string* error) {
  const ChineseFace* known = FindChineseFace(asked);
  if (known) choice->style = known->style;
  if (catalog.IsInstalled(asked)) {
    choice->family = asked;
    choice->standsInFor.clear();
    return true;
  }
  if (known) {
    // The same face under its other name is the face itself, not a stand-in.
    for (const char* name : {known->chinese, known->latin, known->otherLatin}) {
      if (name && catalog.IsInstalled(name)) {
        choice->family = name;
        choice->standsInFor.clear();
        return true;
      }
    }
    // The script's own faces first, in the nearest style; then the Chinese ones, which hold
    // traditional hanzi, kana and (WenQuanYi Zen Hei) hangul too.
    for (const FaceScript script : {known->script, FaceScript::kSimplified}) {
      for (FaceStyle style : StylesToTry(known->style)) {
        for (const char* standIn : StandInsFor(style, script)) {
          if (!catalog.IsInstalled(standIn)) continue;
          choice->family = standIn;
          choice->standsInFor = asked;
          choice->standInStyle = style;
          return true;
        }
      }
    }
  }
  std::string closest;
  for (const std::string& family : ClosestFamilies(asked, catalog.Families(), 5)) {
    closest += (closest.empty() ? "" : ", ") + family;
  }
  *error = "no installed face is called \"" + asked + "\"" +
           (known ? std::string(" and no free Chinese face is installed to stand in") : "") +
           (closest.empty() ? "; no installed family has a name like it"
                            : "; closest installed families: " + closest);
  return false;
}

}  // namespace gw::cli

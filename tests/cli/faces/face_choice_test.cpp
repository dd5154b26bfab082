// Which installed family draws a face: the face itself, a stand-in of its style, or a refusal
// that names the closest installed families. The catalog is scripted.
#include "face_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "font_lookup.h"

namespace gw::cli {
namespace {

class ScriptedCatalog final : public FaceCatalog {
 public:
  explicit ScriptedCatalog(std::vector<std::string> families) : families_(std::move(families)) {}
  // Fontconfig and GDI both match family names regardless of case.
  bool IsInstalled(const std::string& family) override {
    auto lower = [](std::string text) {
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text;
    };
    return std::any_of(families_.begin(), families_.end(),
                       [&](const std::string& f) { return lower(f) == lower(family); });
  }
  std::vector<std::string> Families() override { return families_; }

 private:
  std::vector<std::string> families_;
};

const std::vector<std::string> kDebianFaces = {
    "AR PL UMing CN", "AR PL UKai CN", "WenQuanYi Zen Hei", "DejaVu Sans", "DejaVu Sans Mono"};

struct ChoiceCase {
  std::vector<std::string> installed;
  std::string asked;
  std::string family;       // empty: refused
  std::string standsInFor;  // empty: the face itself
};

TEST(FaceChoiceTest, InstalledFacesWinAndMissingChineseFacesGetAStandInOfTheirStyle) {
  const ChoiceCase cases[] = {
      {kDebianFaces, "宋体", "AR PL UMing CN", "宋体"},
      {kDebianFaces, "SimSun", "AR PL UMing CN", "SimSun"},
      {kDebianFaces, "nsimsun", "AR PL UMing CN", "nsimsun"},
      {kDebianFaces, "仿宋_GB2312", "AR PL UMing CN", "仿宋_GB2312"},
      {kDebianFaces, "黑体", "WenQuanYi Zen Hei", "黑体"},
      {kDebianFaces, "Microsoft YaHei", "WenQuanYi Zen Hei", "Microsoft YaHei"},
      {kDebianFaces, "幼圆", "WenQuanYi Zen Hei", "幼圆"},
      {kDebianFaces, "楷体", "AR PL UKai CN", "楷体"},
      {kDebianFaces, "隶书", "AR PL UKai CN", "隶书"},
      {kDebianFaces, "DejaVu Sans Mono", "DejaVu Sans Mono", ""},
      // Noto Sans CJK SC is the better Hei face when it is there.
      {{"Noto Sans CJK SC", "WenQuanYi Zen Hei"}, "SimHei", "Noto Sans CJK SC", "SimHei"},
      // The real face always wins, under either of its names.
      {{"SimSun", "AR PL UMing CN"}, "宋体", "SimSun", ""},
      {{"宋体", "AR PL UMing CN"}, "SimSun", "宋体", ""},
      {{"宋体"}, "宋体", "宋体", ""},
      // Without a face of its own style, the nearest style stands in.
      {{"WenQuanYi Zen Hei"}, "楷体", "WenQuanYi Zen Hei", "楷体"},
      {{"AR PL UKai CN"}, "宋体", "AR PL UKai CN", "宋体"},
      // Not installed and no known Chinese face: refused.
      {kDebianFaces, "NoSuchFace", "", ""},
      {{"DejaVu Sans"}, "宋体", "", ""},
  };
  for (const ChoiceCase& c : cases) {
    ScriptedCatalog catalog(c.installed);
    FaceChoice choice;
    std::string error;
    const bool chosen = ChooseFace(c.asked, catalog, &choice, &error);
    EXPECT_EQ(chosen, !c.family.empty()) << c.asked << ": " << error;
    if (!chosen) continue;
    EXPECT_EQ(choice.family, c.family) << c.asked;
    EXPECT_EQ(choice.standsInFor, c.standsInFor) << c.asked;
  }
}

TEST(FaceChoiceTest, ARefusalNamesTheClosestInstalledFamilies) {
  ScriptedCatalog catalog(kDebianFaces);
  FaceChoice choice;
  std::string error;
  ASSERT_FALSE(ChooseFace("DejaVu San", catalog, &choice, &error));
  EXPECT_EQ(error.rfind("no installed face is called \"DejaVu San\"; closest installed families: "
                        "DejaVu Sans, DejaVu Sans Mono",
                        0),
            0u)
      << error;
  ScriptedCatalog latinOnly({"DejaVu Sans"});
  ASSERT_FALSE(ChooseFace("宋体", latinOnly, &choice, &error));
  EXPECT_NE(error.find("no free Chinese face is installed to stand in"), std::string::npos)
      << error;
}

// Suggestions rank by how alike the whole names are: "Zen Hei" gives WenQuanYi Zen Hei first, and
// "Arial", which shares no more than its first letters with the AR PL faces, gets none of them.
TEST(FaceChoiceTest, SuggestionsRankBySimilarityOfTheWholeName) {
  const std::vector<std::string> installed = {"AR PL UKai CN",
                                              "AR PL UKai HK",
                                              "AR PL UKai TW",
                                              "AR PL UKai TW MBE",
                                              "AR PL UMing CN",
                                              "AR PL UMing HK",
                                              "AR PL UMing TW",
                                              "AR PL UMing TW MBE",
                                              "DejaVu Sans",
                                              "DejaVu Sans Mono",
                                              "DejaVu Serif",
                                              "WenQuanYi Bitmap Song",
                                              "WenQuanYi Zen Hei",
                                              "WenQuanYi Zen Hei Mono",
                                              "WenQuanYi Zen Hei Sharp",
                                              "文泉驿正黑",
                                              "文泉驛正黑",
                                              "文泉驿等宽正黑",
                                              "文泉驿点阵正黑"};
  const struct {
    const char* asked;
    std::vector<std::string> first;  // the first suggestions, in order; empty: none at all
  } rows[] = {
      {"Zen Hei", {"WenQuanYi Zen Hei", "WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei Sharp"}},
      {"zenhei", {"WenQuanYi Zen Hei", "WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei Sharp"}},
      {"WenQuanYi Zen He",
       {"WenQuanYi Zen Hei", "WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei Sharp"}},
      {"WenQuanYi ZenHei Mono", {"WenQuanYi Zen Hei Mono"}},
      {"DejaVu San", {"DejaVu Sans", "DejaVu Sans Mono"}},
      {"DejaVu Serf", {"DejaVu Serif"}},
      {"AR PL UKia CN", {"AR PL UKai CN"}},
      {"UMing", {"AR PL UMing CN", "AR PL UMing HK", "AR PL UMing TW", "AR PL UMing TW MBE"}},
      {"文泉驿正黑体", {"文泉驿正黑"}},
      {"Arial", {}},
      {"Helvetica", {}},
      {"Times New Roman", {}},
      {"Noto Sans CJK SC", {}},
  };
  for (const auto& row : rows) {
    const std::vector<std::string> closest = ClosestFamilies(row.asked, installed, 5);
    if (row.first.empty()) {
      EXPECT_TRUE(closest.empty()) << row.asked << ": " << testing::PrintToString(closest);
      continue;
    }
    ASSERT_GE(closest.size(), row.first.size()) << row.asked;
    EXPECT_EQ(std::vector<std::string>(closest.begin(), closest.begin() + row.first.size()),
              row.first)
        << row.asked << ": " << testing::PrintToString(closest);
  }
  ScriptedCatalog catalog(installed);
  FaceChoice choice;
  std::string error;
  ASSERT_FALSE(ChooseFace("Arial", catalog, &choice, &error));
  EXPECT_EQ(error, "no installed face is called \"Arial\"; no installed family has a name like it");
}

TEST(FaceChoiceTest, EveryFaceOfTheNamingTableIsKnownWithItsStyle) {
  // The faces the dialogs name by their Latin names; each must get a stand-in of its own style.
  const std::pair<const char*, FaceStyle> faces[] = {
      {"SimSun", FaceStyle::kSong},
      {"SimHei", FaceStyle::kHei},
      {"YouYuan", FaceStyle::kHei},
      {"NewSimSun", FaceStyle::kSong},
      {"LiSu", FaceStyle::kKai},
      {"KaiTi", FaceStyle::kKai},
      {"STZhongSong", FaceStyle::kSong},
      {"STXingKai", FaceStyle::kKai},
      {"STXinWei", FaceStyle::kKai},
      {"STXiHei", FaceStyle::kHei},
      {"STFangSong", FaceStyle::kSong},
      {"STCaiYun", FaceStyle::kHei},
      {"FangSong_GB2312", FaceStyle::kSong},
      {"FZYaoTi", FaceStyle::kHei},
      {"FZShuTi", FaceStyle::kKai},
  };
  for (const auto& [name, style] : faces) {
    const ChineseFace* face = FindChineseFace(name);
    ASSERT_NE(face, nullptr) << name;
    EXPECT_EQ(face->style, style) << name;
  }
}

// The real catalog: what fontconfig lists is what the command may choose.
TEST(FaceChoiceTest, FontconfigKnowsTheInstalledStandIns) {
  FontconfigCatalog catalog;
  for (const char* family : {"AR PL UMing CN", "AR PL UKai CN", "WenQuanYi Zen Hei"}) {
    EXPECT_TRUE(catalog.IsInstalled(family)) << family << " (scripts/setup.sh installs it)";
  }
  EXPECT_TRUE(catalog.IsInstalled("ar pl uming cn"));
  EXPECT_TRUE(catalog.IsInstalled("monospace"));
  EXPECT_FALSE(catalog.IsInstalled("NoSuchFace"));
  EXPECT_FALSE(catalog.IsInstalled("宋体"));
  const std::vector<std::string> families = catalog.Families();
  EXPECT_NE(std::find(families.begin(), families.end(), "文泉驿正黑"), families.end());
}

}  // namespace
}  // namespace gw::cli

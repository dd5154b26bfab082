// The stand-in table as the README gives it and as the choice follows it: every face named there
// has its style, the stand-ins come in the README's order, and the style that stands in is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "face_choice.h"

namespace gw::cli {
namespace {

class InstalledFamilies final : public FaceCatalog {
 public:
  explicit InstalledFamilies(std::vector<std::string> families) : families_(std::move(families)) {}
  bool IsInstalled(const std::string& family) override {
    return std::find(families_.begin(), families_.end(), family) != families_.end();
  }
  std::vector<std::string> Families() override { return families_; }

 private:
  std::vector<std::string> families_;
};

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + separator.size();
  }
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// One row of the README's table: the faces asked for, their style, the stand-ins in order.
struct TableRow {
  std::vector<std::string> faces;  // "宋体 SimSun", "仿宋_GB2312", ...
  std::string style;               // the style column's first word
  FaceScript script;               // named in the style column unless simplified Chinese
  std::vector<std::string> standIns;
};

FaceScript ScriptOfColumn(const std::string& column) {
  for (const FaceScript script :
       {FaceScript::kTraditional, FaceScript::kJapanese, FaceScript::kKorean}) {
    if (column.find(ScriptName(script)) != std::string::npos) return script;
  }
  return FaceScript::kSimplified;
}

std::vector<TableRow> ReadmeStandInTable() {
  std::ifstream in(GW_README);
  std::string line;
  while (std::getline(in, line) && line.find("free faces that stand in") == std::string::npos) {
  }
  std::vector<TableRow> rows;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    const std::vector<std::string> cells = Split(line, "|");
    if (cells.size() < 5 || cells[1].find("Faces asked for") != std::string::npos ||
        Trimmed(cells[1]).rfind("---", 0) == 0) {
      continue;
    }
    const std::string style = Trimmed(cells[2]);
    rows.push_back({Split(Trimmed(cells[1]), ", "), style.substr(0, style.find(' ')),
                    ScriptOfColumn(style), Split(Trimmed(cells[3]), ", ")});
  }
  return rows;
}

// Every name of the table, Chinese and Latin, is the same known face of the table's style, whose
// stand-ins are the table's, in its order; and the table names every known face.
TEST(StandInTableTest, EveryFaceOfTheReadmesTableHasItsStyleAndItsStandIns) {
  const std::vector<TableRow> rows = ReadmeStandInTable();
  // Song, Hei and Kai of simplified and traditional Chinese; Song and Hei of Japanese and Korean.
  ASSERT_EQ(rows.size(), 10u) << "the README's stand-in table was not found in " << GW_README;
  std::size_t named = 0;
  for (const TableRow& row : rows) {
    const FaceStyle styles[] = {FaceStyle::kSong, FaceStyle::kHei, FaceStyle::kKai};
    const FaceStyle* style = std::find_if(std::begin(styles), std::end(styles),
                                          [&](FaceStyle s) { return StyleName(s) == row.style; });
    ASSERT_NE(style, std::end(styles)) << row.style;
    const std::vector<const char*>& standIns = StandInsFor(*style, row.script);
    EXPECT_EQ(std::vector<std::string>(standIns.begin(), standIns.end()), row.standIns)
        << row.style << " " << ScriptName(row.script);
    for (const std::string& entry : row.faces) {
      // The face's own name, then its Latin one; own names may hold a space ("ＭＳ 明朝").
      std::size_t space = entry.find(' ');
      while (space != std::string::npos && static_cast<unsigned char>(entry[space + 1]) >= 0x80)
        space = entry.find(' ', space + 1);
      const std::string chinese = entry.substr(0, space);
      const std::string latin = space == std::string::npos ? "" : entry.substr(space + 1);
      const ChineseFace* face = FindChineseFace(chinese);
      ASSERT_NE(face, nullptr) << chinese;
      EXPECT_EQ(StyleName(face->style), row.style) << chinese;
      EXPECT_EQ(face->script, row.script) << chinese;
      if (!latin.empty()) {
        EXPECT_EQ(FindChineseFace(latin), face) << latin << " is not " << chinese;
      }
      ++named;
    }
  }
  EXPECT_EQ(named, ChineseFaces().size());
}

// All the stand-ins of a style installed, listed in reverse: the README's first one draws. Without
// a face of the asked style, the nearest style stands in, and the choice says which style it is.
TEST(StandInTableTest, TheFirstStandInOfTheTableDrawsAndTheStandInsStyleIsKept) {
  const struct {
    std::vector<std::string> installed;
    const char* asked;
    const char* family;
    FaceStyle standInStyle;
  } cases[] = {
      {{"AR PL UMing TW", "Noto Serif CJK SC", "AR PL UMing CN"},
       "宋体",
       "AR PL UMing CN",
       FaceStyle::kSong},
      {{"AR PL UMing TW", "Noto Serif CJK SC"}, "仿宋", "Noto Serif CJK SC", FaceStyle::kSong},
      {{"Droid Sans Fallback", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC"},
       "黑体",
       "Noto Sans CJK SC",
       FaceStyle::kHei},
      {{"AR PL UKai TW", "AR PL UKai CN"}, "楷体", "AR PL UKai CN", FaceStyle::kKai},
      {{"WenQuanYi Zen Hei", "AR PL UKai CN"}, "SimSun", "AR PL UKai CN", FaceStyle::kKai},
      {{"WenQuanYi Zen Hei", "AR PL UMing CN"}, "KaiTi", "AR PL UMing CN", FaceStyle::kSong},
      {{"WenQuanYi Zen Hei"}, "隶书", "WenQuanYi Zen Hei", FaceStyle::kHei},
      // Each script's own faces first; without them, the Chinese ones of the nearest style.
      {{"AR PL UMing CN", "AR PL UMing TW"}, "細明體", "AR PL UMing TW", FaceStyle::kSong},
      {{"AR PL UMing CN", "AR PL UKai TW"}, "標楷體", "AR PL UKai TW", FaceStyle::kKai},
      {{"IPAGothic", "Konatu"}, "ＭＳ ゴシック", "Konatu", FaceStyle::kHei},
      {{"IPAGothic", "IPAMincho"}, "MS Mincho", "IPAMincho", FaceStyle::kSong},
      {{"Baekmuk Dotum", "Baekmuk Gulim"}, "돋움", "Baekmuk Gulim", FaceStyle::kHei},
      {{"Baekmuk Gulim"}, "바탕", "Baekmuk Gulim", FaceStyle::kHei},
      {{"WenQuanYi Zen Hei", "AR PL UMing CN"}, "굴림", "WenQuanYi Zen Hei", FaceStyle::kHei},
  };
  for (const auto& c : cases) {
    InstalledFamilies catalog(c.installed);
    FaceChoice choice;
    std::string error;
    ASSERT_TRUE(ChooseFace(c.asked, catalog, &choice, &error)) << c.asked << ": " << error;
    EXPECT_EQ(choice.family, c.family) << c.asked;
    EXPECT_EQ(choice.standsInFor, c.asked);
    EXPECT_EQ(StyleName(choice.standInStyle), std::string(StyleName(c.standInStyle))) << c.asked;
  }
}

}  // namespace
}  // namespace gw::cli

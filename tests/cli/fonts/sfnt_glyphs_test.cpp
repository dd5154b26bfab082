// What the Windows command lays out pixel-fit glyphs with agrees with FreeType, which the Linux
// command draws with: every glyph's unhinted advance, and whether a strike draws it.
#include "sfnt_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw::cli {
namespace {

struct InstalledFace {
  const char* path;
  int index;
};

// Latin faces of three designs, CJK faces with and without strikes (Zen Hei Sharp, UMing and
// UKai carry strikes at 11-16 px).
constexpr InstalledFace kFaces[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 0},
    {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
    {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 1},
    {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 2},
    {"/usr/share/fonts/truetype/arphic/uming.ttc", 0},
    {"/usr/share/fonts/truetype/arphic/ukai.ttc", 0},
};

class FreeTypeFace {
 public:
  explicit FreeTypeFace(const InstalledFace& face) {
    if (FT_Init_FreeType(&library_) == 0) FT_New_Face(library_, face.path, face.index, &face_);
  }
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  FT_Face get() const { return face_; }

  std::string Table(FT_ULong tag) const {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) != 0) return {};
    std::string table(length, '\0');
    FT_Load_Sfnt_Table(face_, tag, 0, reinterpret_cast<FT_Byte*>(table.data()), &length);
    return table;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// The design advances come from the glyph loader, as GDI's glyph metrics at the em in font units
// give them: a composite glyph may take its advance from a component (two of UKai's do).
TEST(SfntGlyphsTest, EveryGlyphsUnhintedAdvanceIsFreeTypes) {
  for (const InstalledFace& installed : kFaces) {
    const FreeTypeFace face(installed);
    ASSERT_TRUE(face.get()) << installed.path << " is not installed";
    const int unitsPerEm = UnitsPerEm(face.Table(TTAG_head));
    ASSERT_EQ(unitsPerEm, face.get()->units_per_EM);
    std::vector<int> design;
    for (FT_Long glyph = 0; glyph < face.get()->num_glyphs; ++glyph) {
      ASSERT_EQ(FT_Load_Glyph(face.get(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP), 0);
      design.push_back(static_cast<int>(face.get()->glyph->advance.x));
    }
    for (const int ppem : {12, 23}) {
      SCOPED_TRACE(std::string(installed.path) + ":" + std::to_string(installed.index) + " at " +
                   std::to_string(ppem) + " px");
      ASSERT_EQ(FT_Set_Pixel_Sizes(face.get(), 0, ppem), 0);
      int differing = 0;
      for (FT_Long glyph = 0; glyph < face.get()->num_glyphs; ++glyph) {
        // As the FreeType surface loads a glyph for pixel-fit, its outline always.
        ASSERT_EQ(FT_Load_Glyph(face.get(), glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const int expected = static_cast<int>((face.get()->glyph->advance.x + 32) >> 6);
        const int read = UnhintedAdvance(unitsPerEm, design[glyph], ppem);
        if (read != expected && ++differing <= 5)
          ADD_FAILURE() << "glyph " << glyph << ": " << read << " px, FreeType " << expected;
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST(SfntGlyphsTest, AGlyphIsDrawnFromAStrikeExactlyWhereFreeTypeDrawsItSo) {
  for (const InstalledFace& installed : kFaces) {
    const FreeTypeFace face(installed);
    ASSERT_TRUE(face.get()) << installed.path << " is not installed";
    const std::string strikes = face.Table(TTAG_EBLC);
    if (strikes.empty()) continue;  // every glyph from its outline, as FreeType finds no strike
    // Sizes below, among and above the strikes.
    for (const int ppem : {10, 11, 12, 14, 16, 17}) {
      SCOPED_TRACE(std::string(installed.path) + ":" + std::to_string(installed.index) + " at " +
                   std::to_string(ppem) + " px");
      ASSERT_EQ(FT_Set_Pixel_Sizes(face.get(), 0, ppem), 0);
      int differing = 0, fromStrike = 0;
      for (FT_Long glyph = 0; glyph < face.get()->num_glyphs; ++glyph) {
        ASSERT_EQ(FT_Load_Glyph(face.get(), glyph, FT_LOAD_NO_HINTING), 0);
        const bool expected = face.get()->glyph->format == FT_GLYPH_FORMAT_BITMAP;
        fromStrike += expected;
        if (StrikeHasGlyph(strikes, ppem, glyph) != expected && ++differing <= 5)
          ADD_FAILURE() << "glyph " << glyph << ": FreeType draws it from "
                        << (expected ? "the strike" : "its outline");
      }
      EXPECT_EQ(differing, 0);
      // UMing's strikes hold its hanzi but not every glyph, so both answers are checked there.
      if (&installed == &kFaces[6] && ppem >= 11 && ppem <= 16) {
        EXPECT_GT(fromStrike, 10000);
        EXPECT_LT(fromStrike, face.get()->num_glyphs);
      }
    }
  }
}

void Be16(std::string* bytes, unsigned value) {
  *bytes += static_cast<char>(value >> 8);
  *bytes += static_cast<char>(value);
}
void Be32(std::string* bytes, std::uint32_t value) {
  Be16(bytes, value >> 16);
  Be16(bytes, value & 0xFFFF);
}

// One 12 px strike whose index subtables use every format, the empty spans that mark a glyph the
// strike lacks among them; the installed faces use formats 1 and 2 only.
std::string EveryIndexFormat() {
  struct Range {
    unsigned first, last;
    std::string body;  // after the index format, image format and data offset
    unsigned format;
  };
  std::string format1, format3, format4, format5, format2;
  for (unsigned offset : {0u, 10u, 10u, 20u}) Be32(&format1, offset);  // glyphs 1, (2), 3
  for (unsigned offset : {0u, 0u, 8u}) Be16(&format3, offset);         // glyphs (5), 6
  Be32(&format4, 2);                                                   // glyphs 12, 15
  for (unsigned value : {12u, 0u, 15u, 8u, 0u, 16u}) Be16(&format4, value);
  Be32(&format5, 4);
  format5 += std::string(8, '\0');  // big metrics
  Be32(&format5, 2);                // glyphs 31, 39
  Be16(&format5, 31), Be16(&format5, 39);
  Be32(&format2, 4);
  format2 += std::string(8, '\0');  // glyphs 50 to 52
  const std::vector<Range> ranges = {{1, 3, format1, 1},
                                     {5, 6, format3, 3},
                                     {10, 20, format4, 4},
                                     {30, 40, format5, 5},
                                     {50, 52, format2, 2}};
  std::string table;
  Be32(&table, 0x00020000), Be32(&table, 1);
  const std::uint32_t array = 8 + 48;
  Be32(&table, array), Be32(&table, 0), Be32(&table, static_cast<std::uint32_t>(ranges.size()));
  table += std::string(4 + 24, '\0');  // colour, line metrics
  Be16(&table, 0), Be16(&table, 60);
  table += '\x0C', table += '\x0C', table += '\x01', table += '\x01';
  std::string subtables;
  const std::uint32_t subtablesStart = static_cast<std::uint32_t>(8 * ranges.size());
  for (const Range& range : ranges) {
    Be16(&table, range.first), Be16(&table, range.last);
    Be32(&table, subtablesStart + static_cast<std::uint32_t>(subtables.size()));
    Be16(&subtables, range.format), Be16(&subtables, 1), Be32(&subtables, 0);
    subtables += range.body;
  }
  return table + subtables;
}

TEST(SfntGlyphsTest, EveryIndexFormatSaysWhichGlyphsItHolds) {
  const std::string table = EveryIndexFormat();
  struct Case {
    unsigned glyph;
    bool held;
  };
  const Case cases[] = {{0, false}, {1, true},  {2, false},  {3, true},   {4, false}, {5, false},
                        {6, true},  {12, true}, {13, false}, {15, true},  {31, true}, {35, false},
                        {39, true}, {50, true}, {52, true},  {53, false}, {60, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(StrikeHasGlyph(table, 12, c.glyph), c.held) << "glyph " << c.glyph;
    EXPECT_FALSE(StrikeHasGlyph(table, 13, c.glyph)) << "glyph " << c.glyph << " at 13 px";
  }
  // Cut anywhere, the table gives no glyph that the whole table doesn't.
  for (std::size_t size = 0; size < table.size(); ++size) {
    for (const Case& c : cases) {
      if (!c.held) {
        EXPECT_FALSE(StrikeHasGlyph(table.substr(0, size), 12, c.glyph));
      }
    }
  }
}

}  // namespace
}  // namespace gw::cli

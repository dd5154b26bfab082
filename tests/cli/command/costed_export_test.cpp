// An export and its flash cost: each glyph loaded once, and a budget refused before any drawing.
#include "costed_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "code_selection.h"
#include "export_fixture.h"
#include "export_state.h"
#include "freetype_surface.h"

namespace gw::cli {
namespace {

const char* const kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Fixture shared by the tests: Open selects the characters and installs a surface, then Export
// runs against that global state, so Open must come first. targetsMade adds up over all exports in
// one test.
class CostedExportTest : public test::ExportFixture {
 protected:
  // Printable ASCII and 啊阿中文 on WenQuanYi Zen Hei at 16 px in the given mode.
  std::unique_ptr<FreeTypeSurface> Open(Hinting hinting) {
    std::string error;
    // The negative size asks for a 16 px character size; a positive one would set the cell height
    // instead.
    auto surface = FreeTypeSurface::Open(SurfaceSetup{kZenHei, 0, -16, hinting}, &error);
    EXPECT_TRUE(surface) << error;
    // The selection is global, so what an earlier Open chose is dropped before the same characters
    // are set again.
    ClearAll();
    SetAscRange(0x20, 0x7F);
    // The text is given as GB2312 byte pairs, B0A1 for 啊 through CEC4 for 文, not as UTF-8.
    EXPECT_TRUE(SetCharsFromText("\xB0\xA1\xB0\xA2\xD6\xD0\xCE\xC4"));
    // g_surface is a bare pointer into the returned object, so the caller must hold the result for
    // as long as it exports.
    g_surface = surface.get();
    return surface;
  }

  CostedExport Export(std::optional<std::uint64_t> maxBytes) {
    // The factory counts its calls, which lets a test tell whether an export got as far as asking
    // for an output.
    return ExportWithCost(maxBytes, [this] {
      ++targetsMade;
      return std::make_unique<test::MemoryTarget>();
    });
  }

  int targetsMade = 0;
};

TEST_F(CostedExportTest, EachGlyphIsLoadedOnceInEveryMode) {
  if (!std::filesystem::exists(kZenHei)) GTEST_SKIP() << "WenQuanYi Zen Hei is not installed";
  for (const Hinting hinting :
       {Hinting::kFont, Hinting::kAuto, Hinting::kNone, Hinting::kLight, Hinting::kPixelFit}) {
    const auto surface = Open(hinting);
    const CostedExport run = Export(std::nullopt);
    ASSERT_EQ(run.outcome, CostedExport::Outcome::kExported);
    // 0x20 to 0x7F gives 96 codes, and the four hanzi make 100.
    EXPECT_EQ(run.cost.glyphs, 100);
    // Working out the cost and drawing must share one load per glyph; loading again for the second
    // step would give 200.
    EXPECT_EQ(surface->glyphLoads(), run.cost.glyphs) << static_cast<int>(hinting);
  }
}

TEST_F(CostedExportTest, ABudgetIsCheckedBeforeAnythingIsDrawn) {
  if (!std::filesystem::exists(kZenHei)) GTEST_SKIP() << "WenQuanYi Zen Hei is not installed";
  const auto surface = Open(Hinting::kLight);
  const FlashCost unbudgeted = Export(std::nullopt).cost;

  const auto overSurface = Open(Hinting::kLight);
  // One byte below the need is the largest budget that must still be refused.
  const CostedExport over = Export(unbudgeted.total() - 1);
  EXPECT_EQ(over.outcome, CostedExport::Outcome::kOverBudget);
  EXPECT_EQ(over.cost.total(), unbudgeted.total());
  // The one target comes from the unbudgeted run above.
  EXPECT_EQ(targetsMade, 1) << "an export over its budget opens no output";

  const auto withinSurface = Open(Hinting::kLight);
  // A budget equal to the cost is enough: the limit is inclusive.
  const CostedExport within = Export(unbudgeted.total());
  EXPECT_EQ(within.outcome, CostedExport::Outcome::kExported);
  EXPECT_EQ(within.cost.total(), unbudgeted.total());
}

}  // namespace
}  // namespace gw::cli

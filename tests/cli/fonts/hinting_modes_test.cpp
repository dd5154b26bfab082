// The pixel-fit hinting mode and the choice between a font's bitmap strikes and its outlines: how
// the command line asks for them, and the files real CJK faces give in them, compiled and walked
// as the target's driver reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ccheck.h"
#include "command_runner.h"
#include "freetype_surface.h"
#include "options.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::cli {
namespace {

namespace fs = std::filesystem;

const char* const kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
// Carries hand-tuned bitmap strikes from 11 to 16 px besides its outlines.
const char* const kUMing = "/usr/share/fonts/truetype/arphic/uming.ttc";

// The arguments parsed, or the reason they were refused.
struct Parsed {
  bool ok = false;
  Options options;
  std::string error;
};

Parsed Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "glyphwright");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  Parsed parsed;
  parsed.ok =
      ParseOptions(static_cast<int>(argv.size()), argv.data(), &parsed.options, &parsed.error);
  return parsed;
}

TEST(HintingOptionsTest, TheNewModeAndTheStrikeChoiceParse) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<Hinting> hinting;
    bool useStrikes;
    bool compareHinting;
  } accepted[] = {
      {{}, std::nullopt, true, false},
      {{"--hinting", "pixel-fit"}, Hinting::kPixelFit, true, false},
      {{"--hinting=pixel-fit"}, Hinting::kPixelFit, true, false},
      {{"--hinting", "light", "--hinting", "pixel-fit"}, Hinting::kPixelFit, true, false},
      {{"--strikes", "ignore"}, std::nullopt, false, false},
      {{"--strikes=ignore", "--strikes", "use"}, std::nullopt, true, false},
      {{"--strikes", "use", "--hinting", "none"}, Hinting::kNone, true, false},
      {{"--compare-hinting", "--preview", "p.png"}, std::nullopt, true, true},
      {{"--preview=p.png", "--preview-text", "温度", "--compare-hinting", "--hinting", "font"},
       Hinting::kFont,
       true,
       true},
  };
  for (const auto& c : accepted) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    const Parsed parsed = Parse(c.arguments);
    ASSERT_TRUE(parsed.ok) << shown << ": " << parsed.error;
    EXPECT_EQ(parsed.options.hinting, c.hinting) << shown;
    EXPECT_EQ(parsed.options.useStrikes, c.useStrikes) << shown;
    EXPECT_EQ(parsed.options.compareHinting, c.compareHinting) << shown;
  }
}

TEST(HintingOptionsTest, WrongFormsAreRefusedWithTheirReason) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } refused[] = {
      {{"--hinting", "pixelfit"}, "--hinting must be font, light, auto, none or pixel-fit"},
      {{"--hinting", "pixel_fit"}, "--hinting must be font, light, auto, none or pixel-fit"},
      {{"--hinting", ""}, "--hinting must be font, light, auto, none or pixel-fit"},
      {{"--strikes", "no"}, "--strikes must be use or ignore"},
      {{"--strikes="}, "--strikes must be use or ignore"},
      {{"--strikes"}, "--strikes needs a value"},
      {{"--compare-hinting=yes", "--preview", "p.png"}, "--compare-hinting takes no value"},
      {{"--compare-hinting"}, "--compare-hinting needs --preview FILE.png"},
      {{"--hinting", "pixel-fit", "--compare-hinting", "--max-bytes", "100"},
       "--compare-hinting needs --preview FILE.png"},
  };
  for (const auto& c : refused) {
    const Parsed parsed = Parse(c.arguments);
    EXPECT_FALSE(parsed.ok) << c.arguments[0];
    EXPECT_EQ(parsed.error, c.error) << c.arguments[0];
  }
}

TEST(HintingOptionsTest, TheUsageNamesEveryNewForm) {
  const std::string usage = UsageText();
  for (const char* form : {"--hinting MODE      light (default)", "pixel-fit: strokes placed",
                           "--strikes use|ignore", "--compare-hinting"}) {
    EXPECT_NE(usage.find(form), std::string::npos) << form;
  }
}

// The program itself ends a refused combination as bad usage, having written nothing.
TEST(HintingOptionsTest, TheCommandRefusesAComparisonWithoutAPicture) {
  test::ScratchFolder scratch;
  const std::string tiny = test::WriteTinyBdf();
  const test::CommandOutcome run =
      test::RunGlyphwright(scratch.path(), {"--font", tiny, "--text", "A", "--compare-hinting"});
  fs::remove(tiny);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "glyphwright: --compare-hinting needs --preview FILE.png\nTry 'glyphwright --help'.\n");
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{});
}

std::string GbkOf(unsigned code) {
  if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

// The code's cell as the surface draws it, each row padded to whole bytes as the file stores it.
std::vector<std::string> SurfaceRows(FreeTypeSurface& surface, unsigned code, unsigned* width) {
  const std::string text = GbkOf(code);
  surface.DrawText(text);
  const TextExtent extent = surface.MeasureText(text);
  *width = static_cast<unsigned>(extent.width);
  std::vector<std::string> rows;
  std::vector<std::uint8_t> ink(extent.width);
  for (int y = 0; y < extent.height && extent.width > 0; ++y) {
    surface.ReadRow(y, extent.width, ink.data());
    std::string row((extent.width + 7) / 8 * 8, '_');
    for (int x = 0; x < extent.width; ++x) row[x] = ink[x] ? 'X' : '_';
    rows.push_back(row);
  }
  return rows;
}

// Every walked glyph is the surface's, drawn with the setup the command should have used.
void ExpectTheSurfacesGlyphs(const ccheck::WalkedFont& walked, const SurfaceSetup& setup,
                             const std::string& what) {
  std::string error;
  const auto surface = FreeTypeSurface::Open(setup, &error);
  ASSERT_TRUE(surface) << error;
  EXPECT_EQ(walked.ySize, static_cast<unsigned>(surface->cellHeight())) << what;
  int mismatches = 0;
  for (const auto& [code, glyph] : walked.glyphs) {
    unsigned width = 0;
    const std::vector<std::string> rows = SurfaceRows(*surface, code, &width);
    if ((glyph.width != width || glyph.rows != rows) && ++mismatches <= 3)
      ADD_FAILURE() << what << ": code " << std::hex << code << " is not the surface's";
  }
  EXPECT_EQ(mismatches, 0) << what;
}

// Pixel-fit glyphs are being tuned, so no pixel of theirs is pinned here; what must hold for any
// tuning is that the file compiles, walks, and keeps each glyph within its cell.
TEST(PixelFitExportTest, RealCjkFacesExportCompileAndStayInsideTheirCells) {
  ASSERT_TRUE(fs::exists(kZenHei)) << "scripts/setup.sh installs fonts-wqy-zenhei";
  ASSERT_TRUE(fs::exists(kUMing)) << "scripts/setup.sh installs fonts-arphic-uming";
  const struct {
    const char* font;
    int pixels;
    std::vector<std::string> more;
    std::size_t glyphs;
  } cases[] = {
      {kZenHei, 12, {}, 7710},  // every GB2312 character and ASCII
      {kZenHei, 16, {"--text", "温度设置豆杠置啊鑫", "--ascii"}, 96 + 8},
      {kUMing, 24, {"--text", "温度设置豆杠置啊鑫", "--ascii"}, 96 + 8},
      // The sizes a pixel fit is for are where UMing carries strikes; ignoring them fits outlines.
      {kUMing, 16, {"--text", "温度设置豆杠置啊鑫", "--ascii", "--strikes", "ignore"}, 96 + 8},
  };
  test::ScratchFolder scratch;
  for (const auto& c : cases) {
    const std::string what = std::string(c.font) + " at " + std::to_string(c.pixels) + " px";
    const std::string size = std::to_string(c.pixels);
    std::vector<std::string> arguments = {"--font", c.font, "--size",    size,
                                          "--name", "Fit",  "--hinting", "pixel-fit"};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    const test::CommandOutcome run = test::RunGlyphwright(scratch.path(), arguments);
    ASSERT_EQ(run.status, 0) << what << "\n" << run.err;
    EXPECT_EQ(run.err.find("bitmap strike"), std::string::npos) << what << "\n" << run.err;

    const std::string name = "Fit_" + size;
    ccheck::WalkedFont walked;
    std::string error;
    ASSERT_TRUE(
        ccheck::CompileAndWalk((scratch.path() / (name + ".c")).string(), name, &walked, &error))
        << what << ": " << error;
    ASSERT_EQ(walked.glyphs.size(), c.glyphs) << what;
    EXPECT_NE(run.out.find("cell height " + std::to_string(walked.ySize) + ")"), std::string::npos)
        << what << "\n"
        << run.out;
    int outside = 0, blank = 0;
    for (const auto& [code, glyph] : walked.glyphs) {
      // A glyph of no width (0x7F in most fonts) stores no rows at all.
      bool inside = (glyph.width == 0 || glyph.rows.size() == walked.ySize) &&
                    glyph.distance == glyph.width && glyph.bytesPerLine == (glyph.width + 7) / 8;
      bool ink = false;
      for (const std::string& row : glyph.rows) {
        inside = inside && row.find('X', glyph.width) == std::string::npos;
        ink = ink || row.find('X') != std::string::npos;
      }
      if (!inside && ++outside <= 3) ADD_FAILURE() << what << ": code " << std::hex << code;
      // A hanzi that fits to nothing has lost every stroke.
      if (code >= 0xB0A1 && !ink && ++blank <= 3)
        ADD_FAILURE() << what << ": hanzi " << std::hex << code << " has no ink";
    }
    EXPECT_EQ(outside, 0) << what << ": glyphs with ink outside their cell";
    EXPECT_EQ(blank, 0) << what;
    const bool useStrikes = std::find(c.more.begin(), c.more.end(), "ignore") == c.more.end();
    ExpectTheSurfacesGlyphs(
        walked, SurfaceSetup{c.font, 0, -c.pixels, Hinting::kPixelFit, useStrikes}, what);
  }
}

// "AR PL UMing CN at 16 px (its bitmap strike) drew 4 glyph(s)", or without the strike.
std::string DrewLine(int pixels, bool strike, int glyphs) {
  return "glyphwright: AR PL UMing CN at " + std::to_string(pixels) + " px" +
         (strike ? " (its bitmap strike)" : "") + " drew " + std::to_string(glyphs) + " glyph(s)\n";
}

TEST(StrikesOptionTest, IgnoringStrikesDrawsUMingFromItsOutlines) {
  ASSERT_TRUE(fs::exists(kUMing)) << "scripts/setup.sh installs fonts-arphic-uming";
  test::ScratchFolder scratch;
  for (const int pixels : {12, 16}) {
    const std::string size = std::to_string(pixels), name = "Song_" + size;
    const fs::path file = scratch.path() / (name + ".c");
    const std::vector<std::string> common = {"--font", kUMing,     "--size", size,
                                             "--text", "温度设置", "--name", "Song"};
    const test::CommandOutcome strike = test::RunGlyphwright(scratch.path(), common);
    ASSERT_EQ(strike.status, 0) << strike.err;
    EXPECT_NE(strike.err.find(DrewLine(pixels, true, 4)), std::string::npos) << strike.err;
    const std::string fromStrike = test::ReadFile(file);

    std::vector<std::string> ignoring = common;
    ignoring.insert(ignoring.end(), {"--strikes", "ignore"});
    const test::CommandOutcome outline = test::RunGlyphwright(scratch.path(), ignoring);
    ASSERT_EQ(outline.status, 0) << outline.err;
    EXPECT_NE(outline.err.find(DrewLine(pixels, false, 4)), std::string::npos) << outline.err;
    EXPECT_EQ(outline.err.find("bitmap strike"), std::string::npos) << outline.err;
    EXPECT_NE(test::ReadFile(file), fromStrike) << size << " px";

    ccheck::WalkedFont walked;
    std::string error;
    ASSERT_TRUE(ccheck::CompileAndWalk(file.string(), name, &walked, &error)) << error;
    ASSERT_EQ(walked.glyphs.size(), 4u);
    ExpectTheSurfacesGlyphs(walked, SurfaceSetup{kUMing, 0, -pixels, Hinting::kLight, false},
                            size + " px");
  }
}

// Each font of a stack draws from its outlines, an installed face as well as a file; a font that
// has nothing but strikes keeps them.
TEST(StrikesOptionTest, IgnoringStrikesReachesEveryFontOfAStack) {
  ASSERT_TRUE(fs::exists(kUMing)) << "scripts/setup.sh installs fonts-arphic-uming";
  test::ScratchFolder scratch;
  // A BDF font joins a stack only in its own cell: the tiny font is given UMing's.
  std::string error;
  const auto uming =
      FreeTypeSurface::Open(SurfaceSetup{kUMing, 0, -16, Hinting::kLight, false}, &error);
  ASSERT_TRUE(uming) << error;
  const std::string tiny = test::WriteTinyBdf(uming->Ascent(), uming->Descent());
  const test::CommandOutcome run = test::RunGlyphwright(
      scratch.path(), {"--font", tiny, "--face", "AR PL UMing CN", "--size", "16", "--text",
                       "A温度", "--name", "Stack", "--strikes", "ignore"});
  fs::remove(tiny);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("glyphwright: Tiny at 8 px bitmap strike drew 1 glyph(s)\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(DrewLine(16, false, 2)), std::string::npos) << run.err;
}

// `--strikes use` is what the command always did; a font without outlines can't ignore strikes.
TEST(StrikesOptionTest, UsingStrikesChangesNoByteOfTheFile) {
  ASSERT_TRUE(fs::exists(kUMing)) << "scripts/setup.sh installs fonts-arphic-uming";
  const std::string tiny = test::WriteTinyBdf();
  const struct {
    std::vector<std::string> arguments;  // the file is Same_<size>.c
    std::vector<std::string> same;       // added, must give the same bytes
    const char* file;
  } cases[] = {
      {{}, {"--strikes", "use"}, "Same_16.c"},  // the default face, all 7710 glyphs, its strike
      {{"--font", kZenHei, "--size", "12", "--hinting", "font", "--text", "温度设置"},
       {"--strikes=use"},
       "Same_12.c"},
      {{"--font", tiny, "--size", "16", "--text", "A啊g"}, {"--strikes", "ignore"}, "Same_16.c"},
  };
  for (const auto& c : cases) {
    test::ScratchFolder plain, given;
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--name", "Same", "--quiet"});
    ASSERT_EQ(test::RunGlyphwright(plain.path(), arguments).status, 0) << c.same[0];
    arguments.insert(arguments.end(), c.same.begin(), c.same.end());
    const test::CommandOutcome run = test::RunGlyphwright(given.path(), arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = test::ReadFile(plain.path() / c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    EXPECT_TRUE(test::ReadFile(given.path() / c.file) == expected) << c.same[0] << " " << c.file;
  }
  fs::remove(tiny);
}

}  // namespace
}  // namespace gw::cli

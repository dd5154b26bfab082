// --compare-hinting: one panel per hinting mode in a single picture, each the very preview that an
// export in that mode draws, named in the picture and on the terminal; the written file is the
// mode asked for, and the other modes' exports leave nothing behind.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_runner.h"
#include "preview.h"
#include "test_files.h"
#include "tiny_bdf.h"

namespace gw::cli {
namespace {

namespace fs = std::filesystem;

const char* const kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
const char* const kModes[] = {"light", "font", "auto", "none", "pixel-fit"};

struct Gray {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Gray&) const = default;
};

Gray ReadGray(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Gray picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_GRAY;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
    ADD_FAILURE() << path << ": " << image.message;
  return picture;
}

Gray Crop(const Gray& from, int left, int top, int width, int height) {
  Gray part{width, height, {}};
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) part.pixels.push_back(from.at(x, y));
  }
  return part;
}

// The panels between the picture's rules: whole columns of kPanelRule, kPanelGap wide, when the
// panels lie side by side; whole rows when they lie one under the other.
struct Split {
  bool sideBySide = false;
  std::vector<Gray> panels;
};

Split SplitAtRules(const Gray& picture) {
  const auto ruled = [&](bool column, int index) {
    const int length = column ? picture.height : picture.width;
    for (int i = 0; i < length; ++i) {
      if ((column ? picture.at(index, i) : picture.at(i, index)) != kPanelRule) return false;
    }
    return true;
  };
  Split split;
  for (const bool columns : {true, false}) {
    const int extent = columns ? picture.width : picture.height;
    std::vector<Gray> panels;
    int start = 0;
    for (int i = 0; i <= extent; ++i) {
      if (i < extent && !ruled(columns, i)) continue;
      if (i > start) {
        panels.push_back(columns ? Crop(picture, start, 0, i - start, picture.height)
                                 : Crop(picture, 0, start, picture.width, i - start));
      }
      if (i < extent) {
        EXPECT_TRUE(i + kPanelGap <= extent && ruled(columns, i + kPanelGap - 1))
            << "a rule narrower than the gap at " << i;
        i += kPanelGap - 1;
        start = i + 1;
      }
    }
    if (panels.size() > 1) return Split{columns, std::move(panels)};
  }
  return Split{false, {picture}};
}

// The widths, in picture pixels, of the label's letters: runs of columns with label ink.
std::vector<int> LetterWidths(const Gray& strip) {
  std::vector<int> widths;
  bool inLetter = false;
  for (int x = 0; x < strip.width; ++x) {
    bool ink = false;
    for (int y = 0; y < strip.height; ++y) ink = ink || strip.at(x, y) == kPreviewLabel;
    if (ink && !inLetter) widths.push_back(0);
    if (ink) ++widths.back();
    inLetter = ink;
  }
  return widths;
}

// As the panel's label is drawn: capitals three pixels wide (N four), every pixel doubled.
std::vector<int> ExpectedLetterWidths(const std::string& name) {
  std::vector<int> widths;
  for (const char letter : name) widths.push_back(letter == 'n' ? 8 : 6);
  return widths;
}

// The panel holds its label strip over the expected picture, and paper wherever neither lies.
void ExpectPanel(const Gray& panel, const std::string& mode, const Gray& expected) {
  ASSERT_GE(panel.height, kPanelLabelHeight + expected.height) << mode;
  ASSERT_GE(panel.width, expected.width) << mode;
  const Gray strip = Crop(panel, 0, 0, panel.width, kPanelLabelHeight);
  for (int y = 0; y < strip.height; ++y) {
    for (int x = 0; x < strip.width; ++x) {
      const std::uint8_t shade = strip.at(x, y);
      const bool inLabelRows = y >= kPanelLabelMargin && y < kPanelLabelMargin + 10;
      ASSERT_TRUE(shade == kPreviewPaper ||
                  (shade == kPreviewLabel && inLabelRows && x >= kPanelLabelMargin))
          << mode << ": label strip pixel " << x << "," << y << " is " << int{shade};
    }
  }
  EXPECT_EQ(LetterWidths(strip), ExpectedLetterWidths(mode)) << mode;
  EXPECT_TRUE(Crop(panel, 0, kPanelLabelHeight, expected.width, expected.height) == expected)
      << mode << ": the panel is not the mode's own preview";
  int stray = 0;
  for (int y = kPanelLabelHeight; y < panel.height; ++y) {
    for (int x = 0; x < panel.width; ++x) {
      const bool picture = y < kPanelLabelHeight + expected.height && x < expected.width;
      stray += !picture && panel.at(x, y) != kPreviewPaper;
    }
  }
  EXPECT_EQ(stray, 0) << mode << ": pixels beside the preview that are not paper";
}

class HintingComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temporary_ = scratch_.path() / "tmp";
    fs::create_directory(temporary_);
    tiny_ = test::WriteTinyBdf();
  }
  void TearDown() override { fs::remove(tiny_); }

  // Runs the program with its temporary folder of its own, in the scratch folder; the file goes
  // into `folder`.
  test::ChildOutcome Run(const fs::path& folder, std::vector<std::string> arguments,
                         const fs::path& temporary) {
    fs::create_directories(folder);
    arguments.insert(arguments.end(), {"--output-dir", folder.string()});
    const std::string variable = temporary.string(), current = scratch_.path().string();
    return test::RunGlyphwrightInChild(
        arguments,
        [&] {
          setenv("TMPDIR", variable.c_str(), 1);
          if (chdir(current.c_str()) != 0) _exit(test::kChildNotStarted);
        },
        300);
  }
  test::ChildOutcome Run(const fs::path& folder, const std::vector<std::string>& arguments) {
    return Run(folder, arguments, temporary_);
  }

  // Each mode's own export and preview, drawn without comparing.
  std::vector<Gray> PreviewsOfEachMode(const std::vector<std::string>& arguments) {
    std::vector<Gray> previews;
    for (const char* mode : kModes) {
      const fs::path folder = scratch_.path() / mode;
      std::vector<std::string> own = arguments;
      own.insert(own.end(), {"--hinting", mode, "--preview", (folder / "p.png").string()});
      const test::ChildOutcome run = Run(folder, own);
      EXPECT_EQ(run.status, 0) << mode << "\n" << run.err;
      previews.push_back(ReadGray(folder / "p.png"));
    }
    return previews;
  }

  test::ScratchFolder scratch_;
  fs::path temporary_;
  std::string tiny_;
};

// A sheet of a few glyphs and a text are wide: the panels lie one under the other.
TEST_F(HintingComparisonTest, EachPanelIsThatModesOwnPreviewInOrder) {
  ASSERT_TRUE(fs::exists(kZenHei)) << "scripts/setup.sh installs fonts-wqy-zenhei";
  const std::vector<std::string> font = {"--font",         kZenHei,  "--size", "12",     "--text",
                                         "温度设置豆杠Ag", "--name", "Zen",    "--quiet"};
  const std::vector<std::vector<std::string>> pictures = {
      {}, {"--preview-text", "温度设置 Ag", "--preview-text", "豆杠", "--preview-scale", "1"}};
  for (const std::vector<std::string>& picture : pictures) {
    std::vector<std::string> arguments = font;
    arguments.insert(arguments.end(), picture.begin(), picture.end());
    const std::vector<Gray> previews = PreviewsOfEachMode(arguments);
    if (HasFailure()) return;
    // Else the order of the panels would not show.
    for (std::size_t i = 0; i < previews.size(); ++i) {
      for (std::size_t j = i + 1; j < previews.size(); ++j)
        ASSERT_FALSE(previews[i] == previews[j]) << kModes[i] << " and " << kModes[j] << " agree";
    }
    // The written file is in the mode asked for, the default one or another.
    for (const char* asked : {"", "pixel-fit", "font"}) {
      const fs::path folder = scratch_.path() / (std::string("compare-") + asked);
      const fs::path png = folder / "c.png";
      std::vector<std::string> comparing = arguments;
      comparing.insert(comparing.end(), {"--compare-hinting", "--preview", png.string()});
      if (*asked) comparing.insert(comparing.end(), {"--hinting", asked});
      const test::ChildOutcome run = Run(folder, comparing);
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string mode = *asked ? asked : "light";
      EXPECT_TRUE(test::ReadFile(folder / "Zen_12.c") ==
                  test::ReadFile(scratch_.path() / mode / "Zen_12.c"))
          << "compared while asking for " << mode;
      EXPECT_EQ(test::ScratchEntries(folder), (std::vector<std::string>{"Zen_12.c", "c.png"}));
      EXPECT_EQ(test::ScratchEntries(temporary_), std::vector<std::string>{});

      const Split split = SplitAtRules(ReadGray(png));
      EXPECT_FALSE(split.sideBySide);
      ASSERT_EQ(split.panels.size(), std::size(kModes));
      for (std::size_t i = 0; i < split.panels.size(); ++i)
        ExpectPanel(split.panels[i], kModes[i], previews[i]);
    }
  }
}

// A sheet of every GB2312 glyph is tall: the panels lie side by side. The terminal says where the
// picture is and names its panels in order. The font is named relative to the current folder.
TEST_F(HintingComparisonTest, TallSheetsLieSideBySideAndTheCommandNamesThePanels) {
  const fs::path plain = scratch_.path() / "plain", compared = scratch_.path() / "compared";
  const std::vector<std::string> font = {"--font", tiny_, "--size", "8"};
  std::vector<std::string> arguments = font;
  arguments.insert(arguments.end(), {"--quiet", "--preview", (plain / "p.png").string()});
  ASSERT_EQ(Run(plain, arguments).status, 0);
  const Gray sheet = ReadGray(plain / "p.png");
  ASSERT_GT(sheet.height, sheet.width);

  // The other modes open the font again after the output folder became the current one.
  fs::copy_file(tiny_, scratch_.path() / "tiny.bdf");
  arguments = {"--font", "tiny.bdf", "--size", "8"};
  const fs::path png = compared / "预览 c.png";
  arguments.insert(arguments.end(), {"--preview", png.string(), "--compare-hinting"});
  const test::ChildOutcome run = Run(compared, arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("glyphwright: preview " + png.string() +
                         ": the hinting modes left to right: light, font, auto, none, "
                         "pixel-fit\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(test::ScratchEntries(temporary_), std::vector<std::string>{});
  const Split split = SplitAtRules(ReadGray(png));
  EXPECT_TRUE(split.sideBySide);
  ASSERT_EQ(split.panels.size(), std::size(kModes));
  // A bitmap font draws the same in every mode.
  for (std::size_t i = 0; i < split.panels.size(); ++i)
    ExpectPanel(split.panels[i], kModes[i], sheet);
}

// The other modes' exports never touch the disk, so a comparison works without a temporary folder;
// one that fails writes nothing at all, not even the file asked for.
TEST_F(HintingComparisonTest, AFailedComparisonWritesNothing) {
  const fs::path folder = scratch_.path() / "out";
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--preview", (scratch_.path() / "none" / "c.png").string(), "--text", "A"},
       "cannot write the picture '"},
      // Five sheets of every glyph, each pixel 5 x 5, are beyond what a picture holds.
      {{"--preview", (folder / "c.png").string(), "--preview-scale", "5"},
       "glyphwright: 5 panels side by side: a picture of"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--font", tiny_, "--size", "8", "--compare-hinting",
                                          "--quiet"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const test::ChildOutcome run = Run(folder, arguments, temporary_);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(test::ScratchEntries(temporary_), std::vector<std::string>{}) << c.message;
    EXPECT_EQ(test::ScratchEntries(folder), std::vector<std::string>{}) << c.message;
  }
  const fs::path notAFolder = scratch_.path() / "file";
  test::WriteFile(notAFolder, "");
  const test::ChildOutcome run =
      Run(folder,
          {"--font", tiny_, "--size", "8", "--compare-hinting", "--quiet", "--preview",
           (folder / "c.png").string(), "--text", "A"},
          notAFolder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ScratchEntries(folder), (std::vector<std::string>{"Tiny_8.c", "c.png"}));
}

}  // namespace
}  // namespace gw::cli

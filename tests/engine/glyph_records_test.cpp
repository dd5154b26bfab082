// Glyph bitmap records read from a scripted surface.
#include "glyph_records.h"

#include <gtest/gtest.h>

#include "export_fixture.h"
#include "export_state.h"

namespace gw {
namespace {

using test::ExportFixture;
using test::GlyphFromRows;

// Checks the C text written for single glyphs, and the cell height it leaves in g_cellHeight. Each
// test scripts a glyph on the fake surface under its bytes, runs GenOneFontHZ or WriteGlyphRecord
// inside Capture, which provides the open output, and compares the text or the surface's call log.
// Accepted widths run from 0 to 255; refused sizes, a null surface and bytes out of range must
// produce no text.
class GlyphRecordsTest : public ExportFixture {
 protected:
  // Only for glyphs that should be accepted: a refusal is recorded as a failure, yet the captured
  // text is still returned.
  std::string Record(int first, int second) {
    return Capture([&] { EXPECT_TRUE(GenOneFontHZ(first, second)); });
  }
};

TEST_F(GlyphRecordsTest, SingleByteCodeOfTiny3) {
  surface.Script("A", GlyphFromRows(5, {"__X__", "_X_X_", "XXXXX"}));
  // The starting height; writing the glyph replaces it with the measured 3.
  EXPECT_EQ(g_cellHeight, 12);
  EXPECT_EQ(Record(0x41, 0),
            "GUI_FLASH  const unsigned char acFontHZTiny_3_0041[3] = {\t/* A 0x4100*/\n"
            "__X_____,\n"
            "_X_X____,\n"
            "XXXXX___,\n"
            "};\n\n");
  EXPECT_EQ(g_cellHeight, 3);
}

TEST_F(GlyphRecordsTest, TwoByteCodeOfTiny3) {
  surface.Script("\xB0\xA1", GlyphFromRows(11, {"XXXXXXXXXXX", "_____X_____", "__________X"}));
  // Eleven columns take (11 + 7) / 8 = 2 bytes a row, so three rows make [6]; the last five bits
  // of each row are padding.
  EXPECT_EQ(Record(0xB0, 0xA1),
            "GUI_FLASH  const unsigned char acFontHZTiny_3_b0a1[6] = {\t/* \xB0\xA1 0xb0a1*/\n"
            "XXXXXXXX,XXX_____,\n"
            "_____X__,________,\n"
            "________,__X_____,\n"
            "};\n\n");
}

TEST_F(GlyphRecordsTest, DrawsBeforeMeasuringAndReadsOnlyInsideTheMeasuredWidth) {
  surface.Script("\xB0\xA1", GlyphFromRows(11, {"XXXXXXXXXXX", "_____X_____", "__________X"}));
  Record(0xB0, 0xA1);
  ASSERT_GE(surface.calls.size(), 2u);
  EXPECT_EQ(surface.calls[0], "draw b0a1");
  EXPECT_EQ(surface.calls[1], "measure b0a1");
  // The padding columns 11 to 15 must be filled in without asking the surface for them.
  EXPECT_EQ(surface.strayReads, 0);
}

TEST_F(GlyphRecordsTest, WidthOfSixteenAddsNoColumns) {
  surface.Script("W", GlyphFromRows(16, {"X______________X"}));
  // (16 + 7) / 8 is exactly 2, so column 15 is the last bit of the second byte and no third byte
  // follows.
  EXPECT_EQ(Record('W', 0),
            "GUI_FLASH  const unsigned char acFontHZTiny_3_0057[2] = {\t/* W 0x5700*/\n"
            "X_______,_______X,\n"
            "};\n\n");
}

TEST_F(GlyphRecordsTest, ZeroWidthGivesOneBlankByteThatCompiles) {
  surface.Script("\x7F", {0, 16, {}});
  // No columns means no data bytes, but standard C has no empty arrays, so one blank byte is
  // written whatever the height.
  EXPECT_EQ(Record(0x7F, 0),
            "GUI_FLASH  const unsigned char acFontHZTiny_3_007f[1] = {\t/* \x7F 0x7f00*/\n"
            "________,\n"
            "};\n\n");
  EXPECT_EQ(g_cellHeight, 16);
}

TEST_F(GlyphRecordsTest, WidestGlyphThatFitsTheTargetIsWritten) {
  surface.Script("W", {255, 1, {{254, 0}}});
  const std::string record = Record('W', 0);
  EXPECT_NE(record.find("acFontHZTiny_3_0057[32]"), std::string::npos);
  const std::size_t rowStart = record.find('\n') + 1;
  const std::string row = record.substr(rowStart, record.find('\n', rowStart) - rowStart);
  // (255 + 7) / 8 = 32 bytes, each written as eight pixel characters and a comma.
  EXPECT_EQ(row.size(), 32u * 9u);
  EXPECT_EQ(row.substr(0, 9), "________,");
  // Pixel 254 is 31 * 8 + 6, the seventh place of the last byte.
  EXPECT_EQ(row.substr(31 * 9), "______X_,");
}

TEST_F(GlyphRecordsTest, GlyphsTheTargetCannotHoldAreRefusedBeforeAnyPixelIsRead) {
  // The limits from both sides: width 255 passes and 256 does not, and height must be 1 to 255.
  // Zero by zero fails for its height, as zero width alone is allowed.
  const struct {
    TextExtent extent;
    GlyphOutcome outcome;
  } cases[] = {
      {{256, 2}, GlyphOutcome::kTooWide},   {{300, 16}, GlyphOutcome::kTooWide},
      {{8, 0}, GlyphOutcome::kBadHeight},   {{8, 256}, GlyphOutcome::kBadHeight},
      {{8, -1}, GlyphOutcome::kBadHeight},  {{0, 0}, GlyphOutcome::kBadHeight},
      {{255, 255}, GlyphOutcome::kWritten},
  };
  for (const auto& c : cases) {
    surface.Script("W", {c.extent.width, c.extent.height, {}});
    // Set again for each case, so that a refusal which changed the height shows up below.
    g_cellHeight = kInitialCellHeight;
    GlyphOutcome outcome{};
    const std::string written = Capture([&] { outcome = WriteGlyphRecord('W', 0); });
    EXPECT_EQ(outcome, c.outcome) << c.extent.width << "x" << c.extent.height;
    if (c.outcome == GlyphOutcome::kWritten) continue;
    EXPECT_EQ(written, "") << c.extent.width << "x" << c.extent.height;
    EXPECT_EQ(g_cellHeight, kInitialCellHeight);
    Capture([] { EXPECT_FALSE(GenOneFontHZ('W', 0)); });
  }
  EXPECT_EQ(surface.strayReads, 0);
}

TEST_F(GlyphRecordsTest, RefusesOutsideARunOrWithoutSurface) {
  // Called outside Capture on purpose.
  EXPECT_FALSE(GenOneFontHZ('A', 0));  // no run has an output open
  g_surface = nullptr;
  const std::string written = Capture([] { EXPECT_FALSE(GenOneFontHZ('A', 0)); });
  EXPECT_EQ(written, "");
  // Restored so that the calls below can fail only because of their arguments: 0x141 is more than
  // a byte and -1 is less.
  g_surface = &surface;
  const std::string badArguments = Capture([] {
    EXPECT_FALSE(GenOneFontHZ(0x141, 0));
    EXPECT_FALSE(GenOneFontHZ(0xB0, -1));
  });
  EXPECT_EQ(badArguments, "");
}

TEST_F(GlyphRecordsTest, FontNameReachesTheFileLiterally) {
  UseNames("Odd%s%d_9");
  surface.Script("A", GlyphFromRows(1, {"X"}));
  // Were the name used as a printf format, "%s" and "%d" would be replaced; the first 51
  // characters end just after the name and "_00".
  EXPECT_EQ(Record('A', 0).substr(0, 51),
            "GUI_FLASH  const unsigned char acFontHZOdd%s%d_9_00");
}

}  // namespace
}  // namespace gw

// The studio's files and words: the edits file written and read back glyph for glyph, the glyphs
// it refuses, its versions, and the command line it shows parsed back into the same options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_text.h"
#include "edits_file.h"
#include "options.h"

namespace gw::cli {
namespace {

EditedGlyph Glyph(int width, std::vector<std::string> rows) { return {width, std::move(rows)}; }

TEST(EditsFileTest, WrittenAndReadBackGlyphForGlyph) {
  const std::vector<std::pair<Charset, GlyphEdits>> cases = {
      // ASCII and GB2312 codes, a glyph of width 0, one wider than a byte of pixels.
      {Charset::kGb2312,
       {{0x41, Glyph(3, {"X_X", "_X_", "XXX"})},
        {0x42, {2, {"XX", "X_", "XX"}, 5}},  // an advance past the width, as hand spacing has
        {0x20, Glyph(0, {"", "", ""})},
        {0xB6C8, Glyph(11, {"XXXXXXXXXXX", "X_________X", "_XXXXXXXXX_"})}}},
      // A code GBK has and GB2312 lacks (镕, 0xE946) makes the file a GBK one.
      {Charset::kGbk,
       {{0xE946, Glyph(2, {"XX", "__", "X_"})}, {0xCEC2, Glyph(1, {"X", "_", "X"})}}},
      // Big5's 度 (0xABD7), Shift-JIS's half-width katakana ｱ, one byte (0xB1), and code points.
      {Charset::kBig5, {{0xABD7, Glyph(2, {"X_", "_X", "XX"})}}},
      {Charset::kShiftJis,
       {{0xB1, Glyph(2, {"XX", "_X", "X_"})}, {0x82A0, Glyph(1, {"X", "X", "_"})}}},
      {Charset::kUnicode,
       {{0x100, Glyph(2, {"XX", "X_", "XX"})}, {0x4E2D, Glyph(1, {"X", "_", "X"})}}},
  };
  for (const auto& [charset, edits] : cases) {
    std::string text, error;
    ASSERT_TRUE(EditsFileText(edits, 3, "Menu_3_edits", charset, &text, &error)) << error;
    EXPECT_NE(text.find("GUI_FontHZ_Menu_3_edits"), std::string::npos);
    GlyphEdits read;
    int cell = 0;
    ASSERT_TRUE(ReadEditsText(text, "Menu_3_edits.c", &read, &cell, &error)) << error;
    EXPECT_EQ(cell, 3);
    EXPECT_EQ(read, edits);
  }
}

TEST(EditsFileTest, RefusesWhatIsNoGlyphOfTheCell) {
  struct Row {
    EditedGlyph glyph;
    const char* fault;  // a word of the reason
  };
  const std::vector<Row> rows = {
      {Glyph(256, std::vector<std::string>(2, std::string(256, '_'))), "byte"},
      {Glyph(2, {"XX"}), "needs 2 rows"},
      {Glyph(2, {"XX", "X"}), "row 2 has 1 pixels"},
      {Glyph(2, {"XX", "X0"}), "other characters"},
      {Glyph(-1, {"", ""}), "width"},
      {{2, {"XX", "XX"}, 256}, "advance"},
  };
  for (const Row& row : rows) {
    const std::string fault = GlyphFault(row.glyph, 2);
    EXPECT_NE(fault.find(row.fault), std::string::npos) << fault;
  }
  EXPECT_EQ(GlyphFault(Glyph(2, {"X_", "_X"}), 2), "");
  std::string text, error;
  EXPECT_FALSE(EditsFileText({{0x41, Glyph(2, {"XX"})}}, 2, "Menu_2_edits", Charset::kGb2312, &text,
                             &error));
  EXPECT_FALSE(EditsFileText({}, 2, "Menu_2_edits", Charset::kGb2312, &text, &error));
}

TEST(EditsFileTest, AVersionTellsTheBytesApart) {
  const std::string a = "one", b = "two";
  EXPECT_EQ(VersionOf(nullptr), "none");
  EXPECT_EQ(VersionOf(&a), VersionOf(&a));
  EXPECT_NE(VersionOf(&a), VersionOf(&b));
}

// The options the arguments parse into, compared field by field where they shape the file.
void ExpectSameExport(const Options& a, const Options& b) {
  ASSERT_EQ(a.fonts.size(), b.fonts.size());
  for (std::size_t i = 0; i < a.fonts.size(); ++i) {
    EXPECT_EQ(a.fonts[i].isFile, b.fonts[i].isFile);
    EXPECT_EQ(a.fonts[i].name, b.fonts[i].name);
    EXPECT_EQ(a.fonts[i].faceIndex, b.fonts[i].faceIndex);
  }
  EXPECT_EQ(a.lfHeight, b.lfHeight);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.textFrom, b.textFrom);
  EXPECT_EQ(a.includes, b.includes);
  EXPECT_EQ(a.excludes, b.excludes);
  EXPECT_EQ(a.execCharset, b.execCharset);
  EXPECT_EQ(a.ascii, b.ascii);
  EXPECT_EQ(a.charset, b.charset);
  EXPECT_EQ(a.hinting, b.hinting);
  EXPECT_EQ(a.useStrikes, b.useStrikes);
  EXPECT_EQ(a.includeHeader, b.includeHeader);
  EXPECT_EQ(a.comments, b.comments);
  EXPECT_EQ(a.revert, b.revert);
  EXPECT_EQ(a.maxBytes, b.maxBytes);
  EXPECT_EQ(a.outputDir, b.outputDir);
}

Options Parsed(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"glyphwright"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  Options options;
  std::string error;
  EXPECT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) << error;
  return options;
}

TEST(CommandLineTextTest, TheArgumentsShownParseBackIntoTheSameExport) {
  const std::vector<std::vector<std::string>> commands = {
      {"--face", "宋体", "--size", "12", "--text-from", "src"},
      {"--font",
       "fonts/mono.ttf",
       "--face",
       "黑体",
       "--cell-height",
       "14",
       "--name",
       "Menu",
       "--text",
       "温度 \"25\"",
       "--ascii",
       "--charset",
       "gbk",
       "--hinting",
       "pixel-fit",
       "--include",
       "*.c",
       "--exclude",
       "test/",
       "--exec-charset",
       "utf-8",
       "--strikes",
       "ignore",
       "--include-header",
       "GUI.H",
       "--comments",
       "utf-8",
       "--revert",
       "度",
       "--max-bytes",
       "65536",
       "--output-dir",
       "out dir"},
  };
  for (const std::vector<std::string>& command : commands) {
    const Options given = Parsed(command);
    const std::vector<std::string> shown = CommandArguments(given, "");
    ExpectSameExport(Parsed(shown), given);
    // With the edits file, it comes first and the rest follows unchanged.
    const std::vector<std::string> withEdits = CommandArguments(given, "Menu_12_edits.c");
    ASSERT_GE(withEdits.size(), 2u);
    EXPECT_EQ(withEdits[0], "--font");
    EXPECT_EQ(withEdits[1], "Menu_12_edits.c");
    Options expected = given;
    expected.fonts.insert(expected.fonts.begin(), FontRequest{true, "Menu_12_edits.c", 0});
    ExpectSameExport(Parsed(withEdits), expected);
  }
}

TEST(CommandLineTextTest, TheCMakeCallPutsTheEditsFileFirstAndTheStackAfterIt) {
  const Options options = Parsed({"--face", "宋体", "--font", "a b.ttf", "--size", "12",
                                  "--text-from", "src", "--ascii", "--hinting", "none"});
  EXPECT_EQ(AddFontCall(options, "Menu_12_edits.c", "Menu_12"),
            "glyphwright_add_font(firmware NAME Menu FONT Menu_12_edits.c SIZE 12 TEXT_FROM src "
            "ASCII HINTING none OPTIONS --face 宋体 --font \"a b.ttf\")");
}

}  // namespace
}  // namespace gw::cli

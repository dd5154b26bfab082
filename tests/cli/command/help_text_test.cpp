// --help per platform: every line within an 80-column console (a CJK character is two columns),
// each option of the one list read by the parser and offered where that platform's command does it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace gw::cli {
namespace {

// Display columns of a UTF-8 line: two for the wide East Asian ranges, one for anything else.
std::size_t DisplayColumns(const std::string& line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
    columns += wide ? 2 : 1;
    i += length;
  }
  return columns;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

bool Parses(std::vector<std::string> arguments, std::string* error) {
  arguments.insert(arguments.begin(), "glyphwright");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  Options options;
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, error);
}

TEST(HelpTextTest, EveryLineFitsAnEightyColumnConsole) {
  EXPECT_EQ(DisplayColumns("宋体 ab"), 7u);
  for (const HelpPlatform platform : {HelpPlatform::kLinux, HelpPlatform::kWindows}) {
    for (const std::string& line : Lines(UsageText(platform))) {
      EXPECT_LE(DisplayColumns(line), 80u) << static_cast<int>(platform) << ": " << line;
    }
  }
}

// The parser takes every option of the list and no other; each help lists the options its
// platform's command carries out, and says what that command reads and draws with.
TEST(HelpTextTest, TheOneListIsWhatTheParserTakesAndTheHelpsOffer) {
  for (const OptionRow& row : OptionRows()) {
    std::string error;
    Parses({row.name, "1"}, &error);
    EXPECT_EQ(error.find("unknown option"), std::string::npos) << row.name << ": " << error;
    EXPECT_EQ(error.find("not read"), std::string::npos) << row.name << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(Parses({"--cell-heigth", "16"}, &error));
  EXPECT_EQ(error, "unknown option --cell-heigth; did you mean --cell-height?");

  const std::string linux = UsageText(HelpPlatform::kLinux);
  const std::string windows = UsageText(HelpPlatform::kWindows);
  for (const OptionRow& row : OptionRows()) {
    const std::string listed = std::string("\n  ") + row.name + (row.value ? " " : "");
    EXPECT_NE(linux.find(listed), std::string::npos) << row.name;
    const bool onWindows = !row.windowsHelp || *row.windowsHelp != '\0';
    EXPECT_EQ(windows.find(listed) != std::string::npos, onWindows) << row.name;
  }
  // FreeType's modes and its choice of outlines over strikes are the Linux command's alone.
  for (const char* linuxOnly :
       {"--strikes", "--compare-hinting", "light (default)", "PCF", "iconv"}) {
    EXPECT_NE(linux.find(linuxOnly), std::string::npos) << linuxOnly;
    EXPECT_EQ(windows.find(linuxOnly), std::string::npos) << linuxOnly;
  }
  for (const char* windowsOnly : {"font (default)", "TTF, OTF, TTC (INDEX: its face), BDF or a .c",
                                  "code pages Windows has"}) {
    EXPECT_NE(windows.find(windowsOnly), std::string::npos) << windowsOnly;
  }
}

}  // namespace
}  // namespace gw::cli

// The example firmware on a Cortex-M3 under QEMU: it prints what the host build prints and draws
// what the command's preview draws, pixel for pixel; its font lies in flash, taking the bytes the
// command printed; and a firmware that cannot draw a text ends with a failure on the board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "ccheck.h"
#include "charset.h"
#include "command_runner.h"
#include "flash_figures.h"
#include "gbk.h"
#include "gray_png.h"
#include "test_files.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

const fs::path kImages = GW_TARGET_IMAGES;
// The stand-in board's flash: 4 MiB at address 0, as its linker script lays it out.
constexpr unsigned long kFlashEnd = 0x400000;
constexpr int kRunSeconds = 60;

// Every text of the example's sources, in the order its screens show them.
const std::vector<std::string> kFirmwareTexts = {"温度设置", "时间设置", "报警记录",     "确定",
                                                 "取消",     "返回",     "恒温箱控制器", "加热中",
                                                 "待机",     "温度 25℃", "门已打开!"};
// The texts of the firmware for Taiwan (src_tw/), in Big5 on the board.
const std::vector<std::string> kTaiwanTexts = {"溫度設定", "時間設定", "警報記錄",     "確定",
                                               "取消",     "返回",     "恆溫箱控制器", "加熱中",
                                               "待機",     "溫度 25℃", "門已打開!"};

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  bool stopped = false;
  std::string out;
  std::string err;
  double seconds = 0;
};

// Runs a program with no input and its output in files; one that outlives the limit is killed by
// its own process id, nothing else.
ProgramRun RunProgram(const std::vector<std::string>& command, int limitSeconds) {
  ScratchFolder logs;
  const std::string out = (logs.path() / "out").string(), err = (logs.path() / "err").string();
  std::vector<std::string> arguments = command;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || outFile < 0 || errFile < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(outFile, STDOUT_FILENO);
    dup2(errFile, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProgramRun run;
  if (child < 0) return run;
  int raw = 0;
  while (waitpid(child, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
      kill(child, SIGKILL);
      waitpid(child, &raw, 0);
      run.stopped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!run.stopped && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// The first line where two outputs differ, with its number, or "" when they are the same.
std::string FirstDifferentLine(const std::string& expected, const std::string& actual) {
  std::istringstream left(expected), right(actual);
  std::string a, b;
  for (int number = 1;; ++number) {
    const bool more = static_cast<bool>(std::getline(left, a));
    if (more != static_cast<bool>(std::getline(right, b)) || (more && a != b)) {
      return "line " + std::to_string(number) + ": \"" + (more ? b : "") + "\", expected \"" +
             (more ? a : "") + "\"";
    }
    if (!more) return "";
  }
}

// The board's run of an image, once per test program.
const ProgramRun& OnBoard(const std::string& image) {
  static std::map<std::string, ProgramRun> runs;
  if (const auto it = runs.find(image); it != runs.end()) return it->second;
  const std::string elf = (kImages / image / "firmware.elf").string();
  ProgramRun run = RunProgram({GW_QEMU_ARM, "-M", "mps2-an385", "-nographic", "-semihosting-config",
                               "enable=on,target=native", "-kernel", elf},
                              kRunSeconds);
  std::cout << image << ": QEMU booted the board and drew every text in " << run.seconds
            << " s (wall)\n";
  return runs.emplace(image, std::move(run)).first->second;
}

// One text as the firmware printed it: its heading's GBK bytes and its pixel rows.
struct DrawnText {
  std::string utf8;
  std::vector<std::string> rows;
};

struct Screen {
  unsigned ySize = 0;
  unsigned yDist = 0;
  std::vector<DrawnText> texts;
  bool complete = false;  // it ended with "every text drawn"
};

// Reads "font NAME: YSize N, YDist M", then per text "table[i]: hex bytes" and YSize rows; the
// bytes are a string in the firmware's charset (GBK, Big5 or UTF-8).
bool ParseScreen(const std::string& out, Screen* screen, std::string* error,
                 const std::string& charset = "GBK") {
  std::istringstream lines(out);
  std::string line;
  if (!std::getline(lines, line) || std::sscanf(line.c_str(), "font %*[^:]: YSize %u, YDist %u",
                                                &screen->ySize, &screen->yDist) != 2) {
    return *error = "no font line: " + line, false;
  }
  while (std::getline(lines, line)) {
    if (line == "every text drawn") return screen->complete = true;
    const std::size_t colon = line.find("]:");
    if (colon == std::string::npos) return *error = "not a heading: " + line, false;
    std::istringstream hex(line.substr(colon + 2));
    std::string gbk;
    for (unsigned byte; hex >> std::hex >> byte;) gbk += static_cast<char>(byte);
    DrawnText text;
    const bool read = charset == "UTF-8" ? (text.utf8 = gbk, true)
                      : charset == "GBK"
                          ? cli::GbkToUtf8(gbk, &text.utf8)
                          : cli::ConvertToUtf8(gbk, charset, &text.utf8) &&
                                text.utf8.find(cli::kUnreadByte) == std::string::npos;
    if (!read) return *error = "not " + charset + ": " + line, false;
    for (unsigned y = 0; y < screen->ySize; ++y) {
      std::getline(lines, line);
      if (line.find_first_not_of("X_") != std::string::npos)
        return *error = "not a pixel row: " + line, false;
      text.rows.push_back(line);
    }
    screen->texts.push_back(std::move(text));
  }
  return true;
}

// The preview's picture of the same lines: a 4-pixel white margin, lines YDist apart, ink black.
Gray PictureOf(const Screen& screen) {
  constexpr int kMargin = 4;
  std::size_t widest = 0;
  for (const DrawnText& text : screen.texts) widest = std::max(widest, text.rows.front().size());
  const int lines = static_cast<int>(screen.texts.size());
  Gray picture{
      static_cast<int>(widest) + 2 * kMargin,
      2 * kMargin + (lines - 1) * static_cast<int>(screen.yDist) + static_cast<int>(screen.ySize),
      {}};
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 255);
  for (int l = 0; l < lines; ++l) {
    const auto& rows = screen.texts[l].rows;
    for (std::size_t y = 0; y < rows.size(); ++y) {
      for (std::size_t x = 0; x < rows[y].size(); ++x) {
        const std::size_t top = kMargin + l * screen.yDist + y;
        if (rows[y][x] == 'X') picture.pixels[top * picture.width + kMargin + x] = 0;
      }
    }
  }
  return picture;
}

// An image of the example and what glyphwright_add_font gave the command for its font.
struct Image {
  std::string folder;
  std::string fontName;
  std::vector<std::string> exportArguments;
  std::string charset = "GBK";  // of its strings, as iconv names it
  const std::vector<std::string>* texts = &kFirmwareTexts;
};

const Image kTextsFont = {"cortex-m3",
                          "Menu_16",
                          {"--name", "Menu", "--size", "16", "--face", "宋体", "--text-from",
                           GW_EXAMPLE_DIR "/src", "--ascii", "--include-header", "GUI.H"}};
const Image kWholeFont = {
    "cortex-m3-whole-font",
    "SimSun_16",
    {"--name", "SimSun", "--size", "16", "--face", "宋体", "--include-header", "GUI.H"}};
// UTF-8 strings drawn through a Unicode font by a driver that decodes them.
const Image kUnicodeFont = {"cortex-m3-unicode",
                            "Menu_16",
                            {"--name", "Menu", "--size", "16", "--face", "宋体", "--text-from",
                             GW_EXAMPLE_DIR "/src", "--ascii", "--include-header", "GUI.H",
                             "--font-type", "GUI_FONTTYPE_PROP_UTF8", "--charset", "unicode"},
                            "UTF-8"};
// Taiwan's Big5 strings through a Big5 font.
const Image kBig5Font = {
    "cortex-m3-big5",
    "Menu_16",
    {"--name", "Menu", "--size", "16", "--face", "細明體", "--text-from", GW_EXAMPLE_DIR "/src_tw",
     "--ascii", "--include-header", "GUI.H", "--charset", "big5"},
    "BIG5",
    &kTaiwanTexts};

// The command run again as the build ran it, with a preview of the texts the board drew; once per
// image and test program.
struct ExportAgain {
  CommandOutcome run;
  std::string file;  // the bytes it wrote
  Gray preview;
  std::string error;
};

const ExportAgain& ExportedAgain(const Image& image, const Screen& screen) {
  static std::map<std::string, ExportAgain> exports;
  if (const auto it = exports.find(image.folder); it != exports.end()) return it->second;
  ScratchFolder folder;
  std::vector<std::string> arguments = image.exportArguments;
  arguments.insert(arguments.end(), {"--preview", "board.png", "--preview-scale", "1"});
  for (const DrawnText& text : screen.texts)
    arguments.insert(arguments.end(), {"--preview-text", text.utf8});
  ExportAgain result;
  result.run = RunGlyphwright(folder.path(), arguments);
  result.file = ReadFile(folder.path() / (image.fontName + ".c"));
  if (result.run.status == 0) ReadGray(folder.path() / "board.png", &result.preview, &result.error);
  return exports.emplace(image.folder, std::move(result)).first->second;
}

bool IsFontSymbol(const std::string& name, const std::string& fontName) {
  return name.rfind("acFontHZ" + fontName + "_", 0) == 0 ||
         name.rfind("GUI_FontHZ" + fontName + "_", 0) == 0 || name == "GUI_FontHZ_" + fontName;
}

std::map<std::string, unsigned long> FontSymbolsOfObject(const Image& image) {
  std::map<std::string, unsigned long> sizes;
  std::string error;
  EXPECT_TRUE(ccheck::SymbolSizes(GW_ARM_NM, (kImages / image.folder / "font-object.o").string(),
                                  &sizes, &error))
      << error;
  std::erase_if(sizes,
                [&](const auto& symbol) { return !IsFontSymbol(symbol.first, image.fontName); });
  return sizes;
}

TEST(TargetTest, TheBoardPrintsWhatTheHostBuildPrints) {
  const std::pair<const char*, const char*> images[] = {{"cortex-m3", "host"},
                                                        {"cortex-m3-unicode", "host-unicode"},
                                                        {"cortex-m3-big5", "host-big5"}};
  for (const auto& [onBoard, onHost] : images) {
    const ProgramRun& board = OnBoard(onBoard);
    ASSERT_EQ(board.status, 0) << onBoard << "\n" << board.err;
    const ProgramRun host = RunProgram({(kImages / onHost / "firmware").string()}, kRunSeconds);
    ASSERT_EQ(host.status, 0) << onHost << "\n" << host.err;
    EXPECT_EQ(FirstDifferentLine(host.out, board.out), "") << onBoard;
    EXPECT_EQ(board.out.size(), host.out.size()) << onBoard;
    EXPECT_EQ(board.err, host.err) << onBoard;
  }
}

TEST(TargetTest, TheBoardDrawsEveryTextAsTheCommandsPreviewDoes) {
  for (const Image& image : {kTextsFont, kWholeFont, kUnicodeFont, kBig5Font}) {
    const ProgramRun& board = OnBoard(image.folder);
    ASSERT_EQ(board.status, 0) << image.folder << "\n" << board.err;
    Screen screen;
    std::string error;
    ASSERT_TRUE(ParseScreen(board.out, &screen, &error, image.charset))
        << image.folder << ": " << error;
    EXPECT_TRUE(screen.complete) << image.folder;
    std::vector<std::string> texts;
    for (const DrawnText& text : screen.texts) texts.push_back(text.utf8);
    ASSERT_EQ(texts, *image.texts) << image.folder;

    const ExportAgain& again = ExportedAgain(image, screen);
    ASSERT_EQ(again.run.status, 0) << again.run.err;
    // The same bytes as the build's own export, so the preview reads the font the board holds.
    EXPECT_EQ(again.file, ReadFile(kImages / image.folder / (image.fontName + ".c")))
        << image.folder;
    EXPECT_EQ(again.run.err.find("marked boxes"), std::string::npos) << again.run.err;
    ASSERT_EQ(again.error, "");
    EXPECT_EQ(Difference(again.preview, PictureOf(screen)), "") << image.folder;
  }
}

TEST(TargetTest, TheFontLiesInFlash) {
  for (const Image& image : {kTextsFont, kWholeFont, kUnicodeFont, kBig5Font}) {
    const std::string elf = (kImages / image.folder / "firmware.elf").string();
    const ProgramRun table = RunProgram({GW_ARM_OBJDUMP, "-t", elf}, kRunSeconds);
    ASSERT_EQ(table.status, 0) << table.err;
    // "address flags section size name", the flags padded with blanks: read from the right.
    std::istringstream lines(table.out);
    std::size_t placed = 0;
    std::vector<std::string> misplaced;
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> words;
      std::istringstream split(line);
      for (std::string word; split >> word;) words.push_back(word);
      if (words.size() < 5 || !IsFontSymbol(words.back(), image.fontName)) continue;
      const std::string& section = words[words.size() - 3];
      const unsigned long address = std::stoul(words.front(), nullptr, 16);
      const unsigned long size = std::stoul(words[words.size() - 2], nullptr, 16);
      if (section != ".rodata" || address + size > kFlashEnd)
        misplaced.push_back(words.back() + " in " + section + " at " + words.front());
      ++placed;
    }
    EXPECT_EQ(misplaced.size(), 0u)
        << image.folder << ", the first: " << (misplaced.empty() ? "" : misplaced.front());
    // Every symbol of the font's object reached the image and was looked at.
    const std::size_t compiled = FontSymbolsOfObject(image).size();
    EXPECT_GT(compiled, 0u);
    EXPECT_EQ(placed, compiled) << image.folder;
  }
}

TEST(TargetTest, ThePrintedFlashCostIsWhatTheArmCompilerLaidOut) {
  for (const Image& image : {kTextsFont, kWholeFont, kUnicodeFont, kBig5Font}) {
    Screen screen;
    std::string error;
    ASSERT_TRUE(ParseScreen(OnBoard(image.folder).out, &screen, &error, image.charset)) << error;
    const ExportAgain& again = ExportedAgain(image, screen);
    FlashFigures printed;
    ASSERT_TRUE(ParsePrintedCost(again.run.out, &printed)) << again.run.out;
    std::vector<std::string> others;
    const FlashFigures compiled =
        CostOfSymbols(FontSymbolsOfObject(image), image.fontName, &others);
    EXPECT_EQ(others, std::vector<std::string>{});
    EXPECT_EQ(printed.bitmaps, compiled.bitmaps) << image.folder;
    EXPECT_EQ(printed.table, compiled.table) << image.folder;
    EXPECT_EQ(printed.ranges, compiled.ranges) << image.folder;
    EXPECT_EQ(printed.descriptor, compiled.descriptor) << image.folder;
    EXPECT_EQ(printed.total, compiled.total) << image.folder;
  }
}

TEST(TargetTest, AFirmwareThatCannotDrawATextFailsOnTheBoard) {
  const ProgramRun& board = OnBoard("cortex-m3-lacking");
  EXPECT_FALSE(board.stopped);
  EXPECT_EQ(board.status, 1);
  EXPECT_NE(board.err.find("code 0xe946 is missing from the font\n"), std::string::npos)
      << board.err;
  EXPECT_NE(board.err.find("status[2]: codes missing from the font\n"), std::string::npos);
  EXPECT_EQ(board.out.find("every text drawn"), std::string::npos);
}

}  // namespace
}  // namespace gw::test

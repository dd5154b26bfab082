// Preview texts of any bytes and flash budgets around the real cost, through the glyphwright
// command over a small export; and generated files, mutated, through the reader the preview draws
// them with.
//
// Input byte 0 bit 0 chooses:
//   0: the command. Byte 1: the budget (0: none; else the cost plus ((b & 15) - 8) steps of
//      1, 3, 64 or 4096 bytes by b >> 4 & 3); byte 2: --preview-scale (0: none, else 1..16);
//      byte 3: the export (bits 0-1 the size, bit 2 --ascii, bit 3 the GBK charset, bit 4 no
//      preview text: the sheet of every glyph, bit 5 the lines from --preview-text-file); then
//      the preview texts, one --preview-text per NUL-separated piece.
//   1: a generated file. Byte 1: the scale (0..16); byte 2: which lines to draw; then the file.
// What must hold: broken UTF-8 in the preview text ends with status 2 and writes nothing; a
// budget below the cost ends with status 1 and the previous file kept; otherwise the export is
// written whole, and the picture is the text drawn through the file (read back from the PNG,
// compared pixel by pixel when small), or refused with status 1 when beyond the preview's bounds.
// A mutated file reads back or is refused, never a crash or a hang, and a picture drawn from it
// is the one its glyphs make. A sample of the costs is compared with a 32-bit object's symbol
// sizes (GW_FUZZ_COMPILE_EVERY, default 200).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "ccheck.h"
#include "command_run.h"
#include "fuzz_support.h"
#include "generated_font.h"
#include "options.h"
#include "output_folder.h"
#include "png_read.h"
#include "preview.h"
#include "preview_oracle.h"
#include "text_oracle.h"

namespace gw::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGbkOnlyUtf8 = "\xE4\xB8\x82";
constexpr int kSizes[] = {16, 12, 30, 8};
constexpr std::uint64_t kBudgetSteps[] = {1, 3, 64, 4096};
// Drawn pixel by pixel only up to this size: larger pictures are checked by their size alone.
constexpr std::int64_t kComparedPixels = std::int64_t{1} << 20;

struct Tally {
  long runs = 0, exports = 0, brokenText = 0, overBudget = 0, withinBudget = 0, previews = 0,
       comparedPreviews = 0, tooLarge = 0, costsCompiled = 0, files = 0, filesRead = 0,
       filePreviews = 0;
  Losses losses;
  fs::path scratch;
  ~Tally() {
    std::fprintf(
        stderr,
        "previews and budgets: command ran %ld: %ld broken preview texts refused, %ld over "
        "budget refused, %ld within a budget exported; %ld previews written (%ld compared "
        "pixel by pixel), %ld too large refused; %ld costs compiled; %ld mutated files, %ld "
        "read back, %ld drawn; files lost %ld\n",
        runs, brokenText, overBudget, withinBudget, previews, comparedPreviews, tooLarge,
        costsCompiled, files, filesRead, filePreviews, losses.count());
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
    EndRun("preview_budget_fuzzer", losses.count(),
           {{comparedPreviews > 0, "drew a preview text that matched the file"},
            {overBudget > 0 && withinBudget > 0, "refused and kept to a budget"},
            {brokenText > 0, "refused a broken preview text"},
            {filePreviews > 0, "drew a mutated file"}});
  }
};
Tally g_tally;

const fs::path& Scratch() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("gw-fuzz-preview-" + std::to_string(getpid()));
    for (const char* sub : {"out", "cost", "file"}) fs::create_directories(path / sub);
    g_tally.scratch = path;
    return path;
  }();
  return folder;
}

// The project's own seed font: fuzz/run.sh writes it before any target runs.
std::string SeedFont() {
  if (const char* seeds = std::getenv("GW_FUZZ_SEEDS"))
    return (fs::path(seeds) / "font" / "seed.ttf").string();
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "seeds" / "font" /
          "seed.ttf")
      .string();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct ExportCase {
  int pixels = 16;
  bool ascii = false, gbk = false;
  std::string fontName() const { return "Preview_" + std::to_string(pixels); }
  std::vector<std::string> Arguments(const fs::path& out) const {
    std::vector<std::string> args = {
        "--font",       SeedFont(),
        "--size",       std::to_string(pixels),
        "--name",       "Preview",
        "--text",       std::string(kSampleTextUtf8) + (gbk ? kGbkOnlyUtf8 : ""),
        "--charset",    gbk ? "gbk" : "gb2312",
        "--output-dir", out.string(),
        "--quiet"};
    if (ascii) args.push_back("--ascii");
    return args;
  }
};

// The cost as the command states it when it refuses a budget of one byte.
std::uint64_t CostOf(const ExportCase& c) {
  static std::map<std::tuple<int, bool, bool>, std::uint64_t> costs;
  const auto key = std::make_tuple(c.pixels, c.ascii, c.gbk);
  if (const auto known = costs.find(key); known != costs.end()) return known->second;
  std::vector<std::string> args = c.Arguments(Scratch() / "cost");
  args.insert(args.end(), {"--max-bytes", "1"});
  const CommandOutcome outcome = RunGlyphwright(args);
  const std::size_t at = outcome.messages.find("the export needs ");
  Require(outcome.status == 1 && at != std::string::npos,
          "a budget of one byte was not refused: " + outcome.messages);
  return costs[key] = std::strtoull(outcome.messages.c_str() + at + 17, nullptr, 10);
}

// The generated file's data, as a 32-bit target's compiler lays it out, is the cost.
void CheckCostByCompiling(const fs::path& file, std::uint64_t cost) {
  std::map<std::string, unsigned long> sizes;
  std::string error;
  Require(ccheck::ObjectSymbolSizes32(file.string(), &sizes, &error),
          "the export does not compile: " + error);
  std::uint64_t total = 0;
  for (const auto& [name, size] : sizes) total += size;
  Require(total == cost, "the stated cost is " + std::to_string(cost) +
                             " bytes, the object holds " + std::to_string(total));
  ++g_tally.costsCompiled;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8At(text.substr(at), &c);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The written picture against the one the file's glyphs make.
void CheckPicture(const fs::path& png, const cli::GeneratedFont& font,
                  const std::vector<std::string>& lines, int scale,
                  const ExpectedPicture& expected) {
  const std::string bytes = ReadAll(png);
  std::uint32_t width = 0, height = 0;
  Require(ReadPngSize(bytes, &width, &height), "the preview is no PNG file");
  Require(width == expected.width && height == expected.height,
          "the preview is " + std::to_string(width) + " x " + std::to_string(height) +
              ", the text makes " + std::to_string(expected.width) + " x " +
              std::to_string(expected.height));
  if (expected.width * expected.height > kComparedPixels) return;
  GrayPicture picture;
  std::string error;
  Require(ReadGrayPng(bytes, &picture, &error), "the preview does not read back: " + error);
  Require(picture.pixels == ExpectTextPicture(font, lines, scale, true).pixels,
          "the preview's pixels are not the text drawn through the file");
  ++g_tally.comparedPreviews;
}

// The sheet of every glyph: a picture in the sheet's shades only (paper, cell, ink, labels).
void CheckSheet(const fs::path& png) {
  GrayPicture picture;
  std::string error;
  Require(ReadGrayPng(ReadAll(png), &picture, &error), "the sheet does not read back: " + error);
  for (std::uint8_t shade : picture.pixels) {
    if (shade != 255 && shade != 225 && shade != 0 && shade != 90)
      Fail("the sheet holds a shade it never draws");
  }
}

struct PreviewRequest {
  std::vector<std::string> texts;  // --preview-text, each
  bool fromFile = false;           // or the same bytes from --preview-text-file
  bool sheet = false;              // or none: every glyph
  int scale = 0;
  std::optional<std::uint64_t> budget;
};

std::vector<std::string> CommandArguments(const ExportCase& c, const PreviewRequest& request,
                                          const fs::path& out, const fs::path& linesFile) {
  std::vector<std::string> args = c.Arguments(out);
  args.insert(args.end(), {"--preview", (out / "preview.png").string()});
  if (request.fromFile) args.insert(args.end(), {"--preview-text-file", linesFile.string()});
  for (const std::string& text : request.texts) args.insert(args.end(), {"--preview-text", text});
  if (request.scale) args.insert(args.end(), {"--preview-scale", std::to_string(request.scale)});
  if (request.budget) args.insert(args.end(), {"--max-bytes", std::to_string(*request.budget)});
  return args;
}

// An export that had to be written: within its budget, with the picture the text makes in it,
// or refused as too large, and then, every file written or none, nothing written. Returns what the
// folder must then hold.
FolderChange CheckExport(const ExportCase& c, const PreviewRequest& request,
                         const CommandOutcome& outcome, std::uint64_t cost, std::string_view joined,
                         const fs::path& out) {
  fs::path written = out / (c.fontName() + ".c");
  const fs::path png = out / "preview.png";
  FolderChange change{written.filename(), c.fontName(), {}};
  // The folder of a second export, gone again whichever way the checks end.
  struct SideFolder {
    fs::path path = Scratch() / "side";
    ~SideFolder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } sideFolder;
  if (outcome.status == 1) {
    // The older file stayed: the file the export would have written is made once more, without
    // the preview, to tell what the picture would have been.
    const fs::path& side = sideFolder.path;
    EmptyFolder(side);
    const CommandOutcome alone = RunGlyphwright(c.Arguments(side));
    Require(alone.status == 0, "the export without its preview failed: " + alone.messages);
    written = side / written.filename();
    change = {};
  }
  if (request.budget) {
    Require(outcome.messages.find("--max-bytes") == std::string::npos,
            "an export of " + std::to_string(cost) + " bytes was refused a budget of " +
                std::to_string(*request.budget) + ": " + outcome.messages);
    ++g_tally.withinBudget;
  }
  if (!IsWholeExport(ReadAll(written), c.fontName())) return change;  // the folder check says so
  if (g_tally.exports++ % CompileEvery(200) == 0) CheckCostByCompiling(written, cost);
  cli::GeneratedFont font;
  std::string error;
  Require(font.Read(written.string(), c.fontName(), &error),
          "the export does not read back: " + error);
  const std::vector<std::string> lines = Lines(joined);
  ExpectedPicture expected;
  expected.fits = true;  // a sheet of a few glyphs always fits
  if (!request.sheet) expected = ExpectTextPicture(font, lines, request.scale, false);
  if (!expected.fits) {
    Require(outcome.status == 1 && outcome.messages.find("preview") != std::string::npos,
            "a preview beyond its bounds was not refused: " + outcome.messages);
    ++g_tally.tooLarge;
    return change;
  }
  Require(outcome.status == 0, "a preview within its bounds failed: " + outcome.messages);
  change.newFiles = {png.filename()};
  if (!fs::exists(png)) return change;
  request.sheet ? CheckSheet(png) : CheckPicture(png, font, lines, request.scale, expected);
  ++g_tally.previews;
  return change;
}

void RunCommandCase(const ExportCase& c, const PreviewRequest& request, std::string_view fileText) {
  const fs::path out = Scratch() / "out", linesFile = Scratch() / "lines.txt";
  EmptyFolder(out);
  std::ofstream(out / (c.fontName() + ".c"), std::ios::binary) << kPreviousExport;
  std::ofstream(linesFile, std::ios::binary)
      .write(fileText.data(), static_cast<std::streamsize>(fileText.size()));
  const std::uint64_t cost = CostOf(c);
  const FolderContents before = ReadFolder(out), besideBefore = ReadFolder(Scratch());
  const CommandOutcome outcome = RunGlyphwright(CommandArguments(c, request, out, linesFile));
  ++g_tally.runs;

  std::string joined;
  for (const std::string& text : request.texts) joined += text + "\n";
  if (request.fromFile)
    joined = fileText.starts_with("\xEF\xBB\xBF") ? fileText.substr(3) : fileText;
  FolderChange change;
  if (!IsUtf8(joined)) {
    Require(outcome.status == 2 && outcome.messages.find("not valid UTF-8") != std::string::npos,
            "broken UTF-8 in the preview text was not refused as bad usage: " + outcome.messages);
    ++g_tally.brokenText;
  } else if (request.budget && *request.budget < cost) {
    Require(
        outcome.status == 1 && outcome.messages.find("more than --max-bytes") != std::string::npos,
        "an export over its budget was not refused: " + outcome.messages);
    ++g_tally.overBudget;
  } else {
    change = CheckExport(c, request, outcome, cost, joined, out);
  }
  const std::string fault = FolderFault(before, ReadFolder(out), change);
  g_tally.losses.Check(fault.empty() ? FolderFault(besideBefore, ReadFolder(Scratch()), {})
                                     : "status " + std::to_string(outcome.status) + ": " + fault);
}

void RunFileCase(std::uint8_t scaleByte, std::uint8_t linesByte, std::string_view bytes) {
  static const std::vector<std::string> kLineSets[] = {
      {kSampleTextUtf8},
      {"A", "", "\xE4\xB8\x82 x\t\xE2\x82\xAC", "zzzzzzzzzzzzzzzz"},
      {"~~~~\x7F \xE9\xBD\x84\xE9\xBD\x84"},
  };
  const fs::path file = Scratch() / "file" / "Seed_16.c", png = Scratch() / "file" / "drawn.png";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fs::remove(png);
  ++g_tally.files;
  const int scale = scaleByte % 17;
  const std::vector<std::string>& lines = kLineSets[linesByte % std::size(kLineSets)];
  cli::GeneratedFont font;
  std::string error;
  const bool read = font.Read(file.string(), "Seed_16", &error);
  if (read) {
    ++g_tally.filesRead;
    // Every entry the chain reaches can be drawn whole: the sanitizer sees any read past its array.
    unsigned inked = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
      if (const cli::DriverGlyph* glyph = font.Find(code))
        for (unsigned y = 0; y < font.ySize() && glyph->xSize; ++y)
          for (unsigned x = 0; x < glyph->xSize; ++x) inked += glyph->Ink(x, y);
    }
    (void)inked;
  } else {
    Require(!error.empty(), "a file was refused without a reason");
  }
  std::vector<std::string> missing;
  std::string previewError;
  const bool drawn = cli::WriteTextPreview(file.string(), "Seed_16", lines, png.string(), scale,
                                           &missing, &previewError);
  Require(read || !drawn, "a file that does not read back was drawn");
  if (!drawn) {
    Require(!previewError.empty() && !fs::exists(png),
            "a refused preview left a picture or said nothing");
    return;
  }
  const ExpectedPicture expected = ExpectTextPicture(font, lines, scale, false);
  Require(expected.fits, "a picture beyond the preview's bounds was drawn");
  CheckPicture(png, font, lines, scale, expected);
  ++g_tally.filePreviews;
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  if (data[0] & 1)
    return RunFileCase(data[1], data[2],
                       std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
  ExportCase c;
  c.pixels = kSizes[data[3] & 3];
  c.ascii = data[3] & 4;
  c.gbk = data[3] & 8;
  PreviewRequest request;
  request.sheet = data[3] & 0x10;
  request.fromFile = !request.sheet && (data[3] & 0x20);
  request.scale = data[2] ? 1 + (data[2] - 1) % cli::kMaxPreviewScale : 0;
  if (data[1]) {
    const std::int64_t delta =
        ((data[1] & 15) - 8) * static_cast<std::int64_t>(kBudgetSteps[data[1] >> 4 & 3]);
    request.budget = static_cast<std::uint64_t>(
        std::max<std::int64_t>(1, static_cast<std::int64_t>(CostOf(c)) + delta));
  }
  if (!request.sheet && !request.fromFile) {
    for (std::size_t start = 0; start <= rest.size();) {
      const std::size_t end = std::min(rest.find('\0', start), rest.size());
      request.texts.emplace_back(rest.substr(start, end - start));
      start = end + 1;
    }
  }
  RunCommandCase(c, request, request.fromFile ? rest : std::string_view());
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::SetCurrentInput(data, size);
  gw::fuzz::RunOne(data, size);
  return 0;
}

// Font files, truncated or corrupted, through the FreeType surface and through the command line:
// each gives a clear error (exit status 1) or a correct export, never a crash or a hang, and a
// failed command leaves the previous file at the output path as it was.
//
// The input is the whole font file. Its size picks the height (1, 7, 16 or 255 pixels, of the
// character or of the cell) and the hinting, so every seed runs in several setups as the fuzzer
// grows and shrinks it.
// GW_FUZZ_COMPILE_EVERY=N compiles every Nth successful export (default 200; 1 = every one).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code_selection.h"
#include "export_run.h"
#include "freetype_surface.h"
#include "options.h"
#include "fuzz_support.h"
#include "output_folder.h"
#include "walk_check.h"

int GlyphwrightMain(int argc, char** argv);

namespace gw::fuzz {
namespace {

namespace fs = std::filesystem;

// "A z~" and 啊中 (which the seed fonts draw), a full-width space and the grid's last code.
constexpr const char* kTypedGbk = "A z~\xB0\xA1\xD6\xD0\xA1\xA1\xF7\xFE";
constexpr const char* kSurfaceFontName = "Fuzz_16";

struct Tally {
  long opened = 0, refused = 0, exported = 0, commandRuns = 0, commandExports = 0,
       commandFailures = 0, compiled = 0;
  Losses losses;
  fs::path scratch;
  ~Tally() {
    std::fprintf(stderr,
                 "font files: surface opened %ld, refused %ld, exported %ld; command ran %ld, "
                 "exported %ld, failed %ld with the previous file kept; %ld compiled and walked; "
                 "files lost %ld\n",
                 opened, refused, exported, commandRuns, commandExports, commandFailures, compiled,
                 losses.count());
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
    EndRun("font_file_fuzzer", losses.count(),
           {{exported > 0, "exported a font through the surface"},
            {commandExports > 0, "exported a font through the command"},
            {refused > 0 || commandFailures > 0, "refused a font"}});
  }
};
Tally g_tally;

long CompileEvery() { return fuzz::CompileEvery(200); }

const fs::path& Scratch() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("gw-fuzz-font-" + std::to_string(getpid()));
    fs::create_directories(path / "out");
    g_tally.scratch = path;
    return path;
  }();
  return folder;
}

bool ShouldCompile() { return g_tally.exported++ % CompileEvery() == 0; }

void ThroughSurface(const fs::path& fontFile, int lfHeight, cli::Hinting hinting) {
  cli::SurfaceSetup setup;
  setup.file = fontFile.string();
  setup.lfHeight = lfHeight;
  setup.hinting = hinting;
  std::string error;
  const auto surface = cli::FreeTypeSurface::Open(setup, &error);
  if (!surface) {
    Require(!error.empty(), "a font was refused without a reason");
    ++g_tally.refused;
    return;
  }
  ++g_tally.opened;
  RecordingHost host;
  BufferTarget target;
  bool exported;
  {
    RunScope scope(*surface, host, kSurfaceFontName);
    SetCharsFromText(kTypedGbk);
    exported = RunExport(target);
  }
  const std::string caption = std::string(kRunFailedCaption) + ": ";
  if (!exported) {
    const bool clear = host.messages == std::vector<std::string>{caption + kGlyphTooWideMessage} ||
                       host.messages == std::vector<std::string>{caption + kGlyphHeightMessage} ||
                       host.messages == std::vector<std::string>{caption + kOutOfMemoryMessage};
    Require(clear, "a font run failed without a clear message");
    g_tally.losses.Check(target.committed ? "a failed run committed its output" : "");
    return;
  }
  Require(host.messages.empty(), "a successful run showed a message");
  g_tally.losses.Check(
      target.committed && !target.abandoned ? "" : "a run reported success but did not commit");
  // The target keeps the cell height in one byte, and a cell no pixel high holds no glyph.
  Require(surface->cellHeight() >= 1 && surface->cellHeight() <= 255,
          "a font whose cell is " + std::to_string(surface->cellHeight()) +
              " pixels high was exported");
  if (ShouldCompile()) {
    const fs::path file = Scratch() / "surface.c";
    std::ofstream(file, std::ios::binary) << target.bytes;
    SetCharsFromText(kTypedGbk);
    CheckWalkAgainstSurface(file, kSurfaceFontName, *surface, SelectedCodes());
    ClearAll();
    ++g_tally.compiled;
  }
}

void ThroughCommandLine(const fs::path& fontFile, int pixels, bool cellHeight,
                        cli::Hinting hinting) {
  const fs::path out = Scratch() / "out";
  const std::string fontName = "Fuzz_" + std::to_string(pixels);
  const fs::path written = out / (fontName + ".c");
  EmptyFolder(out);
  std::ofstream(written, std::ios::binary) << kPreviousExport;
  const FolderContents before = ReadFolder(out), besideBefore = ReadFolder(Scratch());
  std::vector<std::string> args = {"glyphwright",
                                   "--font",
                                   fontFile.string(),
                                   cellHeight ? "--cell-height" : "--size",
                                   std::to_string(pixels),
                                   "--name",
                                   "Fuzz",
                                   "--text",
                                   kSampleTextUtf8,
                                   "--hinting",
                                   cli::HintingModeName(hinting),
                                   "--output-dir",
                                   out.string(),
                                   "--quiet"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The command moves into its output folder; the fuzzer's own paths are relative to where it ran.
  const fs::path workingFolder = fs::current_path();
  const int status = GlyphwrightMain(static_cast<int>(args.size()), argv.data());
  fs::current_path(workingFolder);
  ++g_tally.commandRuns;
  Require(status == 0 || status == 1, "the command ended with status " + std::to_string(status));
  const FolderChange change =
      status == 0 ? FolderChange{written.filename(), fontName, {}} : FolderChange{};
  const std::string fault = FolderFault(before, ReadFolder(out), change);
  const bool kept = g_tally.losses.Check(
      fault.empty() ? FolderFault(besideBefore, ReadFolder(Scratch()), {})
                    : "the command with status " + std::to_string(status) + ": " + fault);
  if (status == 1) {
    ++g_tally.commandFailures;
    return;
  }
  ++g_tally.commandExports;
  if (kept && (g_tally.commandExports - 1) % CompileEvery() == 0) {
    cli::SurfaceSetup setup;
    setup.file = fontFile.string();
    setup.lfHeight = cellHeight ? pixels : -pixels;
    setup.hinting = hinting;
    std::string error;
    const auto surface = cli::FreeTypeSurface::Open(setup, &error);
    Require(surface != nullptr, "the surface refused a font the command exported");
    ClearAll();
    SetCharsFromText(kTypedGbk);
    CheckWalkAgainstSurface(written, fontName, *surface, SelectedCodes());
    ClearAll();
    ++g_tally.compiled;
  }
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  const fs::path fontFile = Scratch() / "font";
  {
    std::ofstream out(fontFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The smallest and largest sizes the command accepts, and two between them.
  constexpr int kSizes[] = {16, 1, 255, 7};
  const int pixels = kSizes[size / 6 % 4];
  const bool cellHeight = size % 2;
  const auto hinting = static_cast<cli::Hinting>(size / 2 % 5);
  ThroughSurface(fontFile, cellHeight ? pixels : -pixels, hinting);
  ThroughCommandLine(fontFile, pixels, cellHeight, hinting);
  ClearAll();
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::SetCurrentInput(data, size);
  gw::fuzz::RunOne(data, size);
  return 0;
}

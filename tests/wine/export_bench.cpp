// Times a full 16 px export through the GDI surface and the engine, without the dialog around it,
// and prints the figure. Usage: export_bench <face> <lfHeight>; writes into the current folder.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "code_selection.h"
#include "export_run.h"
#include "export_state.h"
#include "gbk_text.h"
#include "gdi_surface.h"

namespace {

// Stands in for the dialog: it drops the progress range, prints messages and keeps the last
// reported position, which main reads to tell a full run from a partial one.
class SilentHost final : public gw::ExportHost {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int position) override { last = position; }
  void ShowMessage(std::string_view text, std::string_view) override {
    // A string_view need not end in a null, so the length is passed as the precision.
    std::printf("  message: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  int last = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: export_bench <face, UTF-8> <lfHeight>\n");
    return 2;
  }
  LOGFONTW record{};
  record.lfHeight = std::atoi(argv[2]);
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfQuality = NONANTIALIASED_QUALITY;
  const std::wstring face = gw::win::WideFromUtf8(argv[1]);
  // copy() adds no terminator; the zeroed record supplies it after at most LF_FACESIZE - 1
  // characters.
  face.copy(record.lfFaceName, LF_FACESIZE - 1);
  const HFONT font = CreateFontIndirectW(&record);

  gw::win::GdiGlyphSurface surface;
  if (!surface.Create()) return 1;
  surface.SelectFont(font);
  SilentHost host;
  gw::g_surface = &surface;
  gw::g_host = &host;
  // The sign of lfHeight is dropped, so -16 and 16 both give Bench_16.
  gw::g_fontName = "Bench_" + std::to_string(std::abs(record.lfHeight));
  gw::g_outputPath = gw::g_fontName + ".c";
  gw::SelectAll();

  // Starts above any real time, so the first run replaces it.
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const bool exported = gw::GenAllFontHZ();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Returning true is not enough: the last reported position must also be 7710.
    if (!exported || host.last != 7710) {
      std::printf("  the export failed\n");
      return 1;
    }
    if (took.count() < best) best = took.count();
    std::printf("    figure: export %d (%s glyph cache) took %.3f s\n", run + 1,
                run == 0 ? "cold" : "warm", took.count());
  }
  std::printf("    figure: best full %d px export in the engine with the GDI surface: %.3f s\n",
              static_cast<int>(std::abs(record.lfHeight)), best);
  // GDI does not delete a font still selected into a device context, so the surface goes first.
  surface.Destroy();
  DeleteObject(font);
  return 0;
}

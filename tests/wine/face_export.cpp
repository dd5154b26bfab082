// Exports the characters of a text in an installed face through the GDI surface and the engine,
// drawn as the dialogs draw them, so that a Wine prefix's face can be compared with a font file.
// Usage: face_export <face> <lfHeight> <name> <text>; writes <name>_<px>.c here.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "code_selection.h"
#include "export_run.h"
#include "export_state.h"
#include "gbk_text.h"
#include "gdi_surface.h"

namespace {

class PrintingHost final : public gw::ExportHost {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
  void ShowMessage(std::string_view text, std::string_view caption) override {
    std::printf("  message [%.*s]: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                static_cast<int>(text.size()), text.data());
  }
};

}  // namespace

int main() {
  // The wide command line: the narrow one is in the system's code page, whatever the face is.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 5) {
    std::printf("usage: face_export <face> <lfHeight> <name> <text>\n");
    return 2;
  }
  LOGFONTW record{};
  record.lfHeight = _wtoi(argv[2]);
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfQuality = NONANTIALIASED_QUALITY;
  std::wstring(argv[1]).copy(record.lfFaceName, LF_FACESIZE - 1);
  const HFONT font = CreateFontIndirectW(&record);

  gw::win::GdiGlyphSurface surface;
  if (!font || !surface.Create()) {
    std::printf("  no font or no surface\n");
    return 1;
  }
  surface.SelectFont(font);
  PrintingHost host;
  gw::g_surface = &surface;
  gw::g_host = &host;
  gw::g_fontName = gw::win::GbkFromWide(argv[3]) + "_" + std::to_string(std::abs(record.lfHeight));
  gw::g_outputPath = gw::g_fontName + ".c";
  gw::ClearAll();
  gw::SetCharsFromText(gw::win::GbkFromWide(argv[4]));
  const bool exported = gw::GenAllFontHZ();
  gw::g_surface = nullptr;
  gw::g_host = nullptr;
  surface.Destroy();
  DeleteObject(font);
  return exported ? 0 : 1;
}

// Exports through a GDI surface that cannot measure: never created, or destroyed before or during
// the run. Each run must be refused with the measuring message and leave its folder empty; the
// same export through a working surface is the control. Usage: measure_failure <folder>.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_selection.h"
#include "export_run.h"
#include "export_state.h"
#include "gbk_text.h"
#include "gdi_surface.h"

namespace {

using Message = std::pair<std::string, std::string>;  // text, caption (UTF-8)

// Records the run's messages; destroys the surface once the run reports the given position.
class RecordingHost final : public gw::ExportHost {
 public:
  RecordingHost(gw::win::GdiGlyphSurface& surface, int destroyAt)
      : surface_(surface), destroyAt_(destroyAt) {}
  void SetProgressRange(int) override {}
  void SetProgressPosition(int position) override {
    if (position == destroyAt_) surface_.Destroy();
  }
  void ShowMessage(std::string_view text, std::string_view caption) override {
    messages.emplace_back(std::string(text), std::string(caption));
  }
  std::vector<Message> messages;

 private:
  gw::win::GdiGlyphSurface& surface_;
  int destroyAt_;
};

enum class SurfaceState { kWorking, kNeverCreated, kDestroyedBefore, kDestroyedDuring };

struct Case {
  const char* name;
  SurfaceState state;
  // With kDestroyedDuring: the progress position after which the surface goes away.
  int destroyAt;
};

// "A" and "啊": the single-byte code's record comes first, then the two-byte one's, then the
// table measures both again.
const char kText[] = "A\xB0\xA1";
constexpr int kCodes = 2;

const Case kCases[] = {
    {"working", SurfaceState::kWorking, -1},
    {"never_created", SurfaceState::kNeverCreated, -1},
    {"destroyed_before", SurfaceState::kDestroyedBefore, -1},
    {"destroyed_between_records", SurfaceState::kDestroyedDuring, 1},
    {"destroyed_before_table", SurfaceState::kDestroyedDuring, kCodes},
};

int g_failures = 0;

void Check(bool condition, const std::string& what) {
  if (condition) return;
  ++g_failures;
  std::printf("  FAIL: %s\n", what.c_str());
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") files.push_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return files;
}

std::string Shown(const std::vector<Message>& messages) {
  std::string shown;
  for (const Message& message : messages) shown += " [" + message.second + "] " + message.first;
  return messages.empty() ? " nothing" : shown;
}

void RunCase(const Case& entry, HFONT font, const std::string& root) {
  const std::string folder = root + "\\" + entry.name;
  CreateDirectoryA(folder.c_str(), nullptr);
  gw::win::GdiGlyphSurface surface;
  if (entry.state != SurfaceState::kNeverCreated) {
    Check(surface.Create(), std::string(entry.name) + ": the surface is created");
    surface.SelectFont(font);
  }
  if (entry.state == SurfaceState::kDestroyedBefore) surface.Destroy();
  RecordingHost host(surface, entry.destroyAt);
  gw::g_surface = &surface;
  gw::g_host = &host;
  gw::g_fontName = "Measure_16";
  gw::g_outputPath = folder + "\\Measure_16.c";

  const bool exported = gw::GenAllFontHZ();
  const std::vector<std::string> files = FilesIn(folder);
  const std::string name = entry.name;
  if (entry.state == SurfaceState::kWorking) {
    Check(exported && host.messages.empty(),
          name + ": the export succeeds, it showed" + Shown(host.messages));
    Check(files == std::vector<std::string>{"Measure_16.c"}, name + ": the file is written");
  } else {
    const std::vector<Message> expected{{gw::kNotMeasuredMessage, gw::kRunFailedCaption}};
    Check(!exported, name + ": the export is refused");
    Check(host.messages == expected,
          name + ": the run showed" + Shown(host.messages) + ", expected" + Shown(expected));
    Check(files.empty(), name + ": the folder is left empty, it holds " +
                             std::to_string(files.size()) + " file(s)");
  }
  gw::g_surface = nullptr;
  gw::g_host = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: measure_failure <folder>\n");
    return 2;
  }
  LOGFONTW record{};
  record.lfHeight = -16;
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfQuality = NONANTIALIASED_QUALITY;
  const std::wstring face = gw::win::WideFromUtf8("宋体");
  face.copy(record.lfFaceName, LF_FACESIZE - 1);
  const HFONT font = CreateFontIndirectW(&record);
  CreateDirectoryA(argv[1], nullptr);
  gw::ClearAll();
  gw::SetCharsFromText(kText);
  Check(gw::RenderedCodeCount() == kCodes, "the text selects two codes");
  for (const Case& entry : kCases) RunCase(entry, font, argv[1]);
  DeleteObject(font);
  return g_failures == 0 ? 0 : 1;
}

// Fixture plumbing shared by the engine tests.
#include "export_fixture.h"

#include "code_selection.h"
#include "export_state.h"
#include "file_framing.h"
#include "line_writer.h"

namespace gw::test {

// Ties the engine's globals to one test: SetUp points them at the fixture's surface and host, and
// TearDown ends output and clears those pointers before the members are destroyed. A MemoryTarget
// write that overruns its budget keeps what fits: with a budget of 10 and 8 bytes held, 5 more
// bytes add 2 and return false.
bool MemoryTarget::Write(std::string_view data) {
  if (failAfterBytes >= 0 && static_cast<long>(bytes.size() + data.size()) > failAfterBytes) {
    bytes.append(data.substr(0, failAfterBytes - bytes.size()));
    return false;
  }
  bytes.append(data);
  return true;
}

void ExportFixture::SetUp() {
  g_charset = Charset::kGb2312;
  ClearAll();
  g_cellHeight = kInitialCellHeight;
  g_surface = &surface;
  g_host = &host;
  UseNames("Tiny_3");
}

void ExportFixture::TearDown() {
  EndOutput();
  g_surface = nullptr;
  g_host = nullptr;
  g_fontName.clear();
  g_outputPath.clear();
  g_includeHeader = kLibraryHeader;
  g_charset = Charset::kGb2312;
}

void ExportFixture::UseNames(const std::string& fontName) {
  g_fontName = fontName;
  g_outputPath = fontName + ".c";
}

std::string ExportFixture::Capture(const std::function<void()>& writes) {
  MemoryTarget target;
  BeginOutput(target);
  writes();
  EXPECT_TRUE(EndOutput());
  return target.bytes;
}

}  // namespace gw::test

// Resets the engine's process-wide values around each test and captures what a run writes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "export_host.h"
#include "fake_surface.h"
#include "output_target.h"

namespace gw::test {

class RecordingHost : public ExportHost {
 public:
  void SetProgressRange(int maximum) override { ranges.push_back(maximum); }
  void SetProgressPosition(int position) override { positions.push_back(position); }
  void ShowMessage(std::string_view text, std::string_view caption) override {
    messages.push_back(std::string(caption) + ": " + std::string(text));
  }
  void Trace(std::string_view line) override { traces.emplace_back(line); }

  std::vector<int> ranges;
  std::vector<int> positions;
  std::vector<std::string> messages;
  std::vector<std::string> traces;
};

// Keeps the bytes in memory; can fail on purpose once a byte budget is spent.
class MemoryTarget : public OutputTarget {
 public:
  bool Open() override { return opens; }
  bool Write(std::string_view bytes) override;
  bool Commit() override { return committed = true; }
  void Abandon() override { abandoned = true; }

  bool opens = true;
  long failAfterBytes = -1;  // negative: never fail
  std::string bytes;
  bool committed = false;
  bool abandoned = false;
};

class ExportFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the writer calls into a memory target and returns the bytes they wrote.
  std::string Capture(const std::function<void()>& writes);
  void UseNames(const std::string& fontName);

  FakeSurface surface;
  RecordingHost host;
};

}  // namespace gw::test

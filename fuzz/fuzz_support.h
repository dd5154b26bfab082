// What the fuzz targets share: a surface whose glyphs follow from the input, a host and an
// in-memory output that record what a run did, and a check that stops the fuzzer on a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export_host.h"
#include "glyph_surface.h"
#include "output_target.h"

namespace gw::fuzz {

// Prints the fault and aborts, which libFuzzer reports as a crash and saves the input for.
[[noreturn]] void Fail(const std::string& what);
inline void Require(bool holds, const std::string& what) {
  if (!holds) Fail(what);
}
// The same without making a string of the text on every call, for checks in loops.
inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Keeps what is written to standard error (the command's messages) while it lives. Sanitizer
// reports and failed checks still reach the real standard error.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // What was written so far.
  std::string Text() const;

 private:
  int kept_ = -1;  // a file in memory that takes the messages
  int real_ = -1;  // the real standard error, while the capture lives
};

// The input being run, so that a fault that does not stop the run can still keep it.
void SetCurrentInput(const std::uint8_t* data, std::size_t size);

// Inputs whose run left an output as it must not be: a refused run that changed the previous
// file or committed, a successful one without one whole file, anything else in the folder or
// beside it. The run goes on, so that the figure counts every such input rather than the first;
// each is printed, saved under GW_FUZZ_LOST_DIR (fuzz/run.sh sets it) for replay, and makes the
// target end with status 1.
class Losses {
 public:
  // Records the fault of the current input unless it is empty; true when it is.
  bool Check(const std::string& fault);
  long count() const { return count_; }

 private:
  long count_ = 0;
};

// At the end of a run (from a target's tally, after it printed its figures): ends the process
// with status 1 when inputs were lost, or when the run never did what the target is there for.
// That second check only holds for runs that start from the seeds, which fuzz/run.sh marks by
// setting GW_FUZZ_EXPECT_WORK; a replay of a few corpus inputs need not reach every outcome.
void EndRun(const char* target, long lost,
            std::initializer_list<std::pair<bool, const char*>> work);

// Glyphs that depend only on the code's bytes and a few input-chosen values, so a test can
// predict every width and every pixel of the written file.
class PatternSurface : public GlyphSurface {
 public:
  PatternSurface(int height, std::uint8_t widthSeed, bool someTooWide)
      : height_(height), widthSeed_(widthSeed), someTooWide_(someTooWide) {}
  void DrawText(std::string_view gbkText) override { drawn_ = std::string(gbkText); }
  TextExtent MeasureText(std::string_view gbkText) override { return {WidthOf(gbkText), height_}; }
  bool IsInk(int x, int y) override { return InkAt(drawn_, x, y); }

  int WidthOf(std::string_view gbkText) const;
  bool InkAt(std::string_view gbkText, int x, int y) const;
  int height() const { return height_; }

 private:
  int height_;
  std::uint8_t widthSeed_;
  bool someTooWide_;
  std::string drawn_;
};

class RecordingHost : public ExportHost {
 public:
  void SetProgressRange(int maximum) override { range = maximum; }
  void SetProgressPosition(int position) override;
  void ShowMessage(std::string_view text, std::string_view caption) override {
    messages.push_back(std::string(caption) + ": " + std::string(text));
  }
  void Trace(std::string_view) override { ++traces; }

  int range = -1;
  int lastPosition = 0;
  int traces = 0;
  std::vector<std::string> messages;
};

// Keeps the bytes; fails every write once failAfterBytes bytes have been taken.
class BufferTarget : public OutputTarget {
 public:
  bool Open() override { return opened = true; }
  bool Write(std::string_view data) override;
  bool Commit() override { return committed = true; }
  void Abandon() override { abandoned = true; }

  long failAfterBytes = -1;  // negative: never fail
  std::string bytes;
  bool opened = false;
  bool committed = false;
  bool abandoned = false;
};

// The code's text as the engine draws it: one byte, or lead and trail.
std::string CodeBytes(int first, int second);

// Installs the surface, host and names for one run and takes them away again.
class RunScope {
 public:
  RunScope(GlyphSurface& surface, ExportHost& host, const std::string& fontName);
  ~RunScope();
};

// How often the slow compile-and-walk check runs: every Nth case, N from GW_FUZZ_COMPILE_EVERY
// (1: every one) or the target's own default.
long CompileEvery(long targetDefault);

}  // namespace gw::fuzz

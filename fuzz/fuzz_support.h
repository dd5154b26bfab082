// What the fuzz targets share: a surface whose glyphs follow from the input, a host and an
// in-memory output that record what a run did, and a check that stops the fuzzer on a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// Glyphs that depend only on the code's bytes and a few input-chosen values, so a test can
// predict every width and every pixel of the written file.
class PatternSurface : public GlyphSurface {
 public:
  PatternSurface(int height, std::uint8_t widthSeed, bool someTooWide)
      : height_(height), widthSeed_(widthSeed), someTooWide_(someTooWide) {}
  void DrawText(std::string_view gbkText) override { drawn_ = std::string(gbkText); }
  TextExtent MeasureText(std::string_view gbkText) override {
    return {WidthOf(gbkText), height_};
  }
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

}  // namespace gw::fuzz

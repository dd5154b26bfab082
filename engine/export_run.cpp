// The export run: banner, include block, glyph records, table, range chain, descriptor.
#include "export_run.h"

#include <new>
#include <string>

#include "char_info.h"
#include "code_selection.h"
#include "export_state.h"
#include "file_framing.h"
#include "glyph_records.h"
#include "line_writer.h"
#include "range_chain.h"
#include "rendering_order.h"

namespace gw {

namespace {

enum class RunOutcome { kComplete, kGlyphTooWide, kBadGlyphHeight, kNotMeasured, kWriteFailed };

// Renders every selected code in rendering order; stops early once the output has failed.
RunOutcome RenderGlyphs() {
  int position = 0;
  for (const GlyphCode& code : RenderingOrder()) {
    switch (WriteGlyphRecord(code.first, code.second)) {
      case GlyphOutcome::kTooWide:
        return RunOutcome::kGlyphTooWide;
      case GlyphOutcome::kBadHeight:
        return RunOutcome::kBadGlyphHeight;
      case GlyphOutcome::kNotMeasured:
        return RunOutcome::kNotMeasured;
      case GlyphOutcome::kWritten:
        break;
    }
    g_host->SetProgressPosition(++position);
    if (OutputFailed()) return RunOutcome::kWriteFailed;
  }
  return RunOutcome::kComplete;
}

RunOutcome WriteSections(int renderedCount) {
  WriteLine(BannerText(g_outputPath, g_fontName));
  WriteLine(IncludeBlockText(g_fontName, g_includeHeader));
  g_host->SetProgressRange(renderedCount);
  if (const RunOutcome outcome = RenderGlyphs(); outcome != RunOutcome::kComplete) return outcome;
  switch (WriteCharInfoTable()) {
    case GlyphOutcome::kTooWide:
      return RunOutcome::kGlyphTooWide;
    case GlyphOutcome::kNotMeasured:
      return RunOutcome::kNotMeasured;
    default:
      break;
  }
  WriteFontHZ(BuildPropListHZ());
  return RunOutcome::kComplete;
}

bool Refuse(OutputTarget& target, const char* message) {
  EndOutput();
  target.Abandon();
  g_host->ShowMessage(message, kRunFailedCaption);
  return false;
}

// The run once the front end's state is there; memory may run out anywhere in it.
bool RunWithState(OutputTarget& target) {
  const int renderedCount = RenderedCodeCount();
  if (renderedCount == 0) {
    g_host->ShowMessage(kNothingSelectedMessage, kRunFailedCaption);
    return false;
  }
  if (!target.Open()) {
    g_host->ShowMessage(kOpenFailedMessage, kRunFailedCaption);
    return false;
  }
  BeginOutput(target);
  const RunOutcome outcome = WriteSections(renderedCount);
  if (outcome == RunOutcome::kGlyphTooWide) return Refuse(target, kGlyphTooWideMessage);
  if (outcome == RunOutcome::kBadGlyphHeight) return Refuse(target, kGlyphHeightMessage);
  if (outcome == RunOutcome::kNotMeasured) return Refuse(target, kNotMeasuredMessage);
  if (!EndOutput() || !target.Commit()) return Refuse(target, kWriteFailedMessage);
  return true;
}

}  // namespace

bool RunExport(OutputTarget& target) {
  // Without a front end's surface, host and names there is nothing to draw or to name.
  if (!g_surface || !g_host || g_fontName.empty() || g_outputPath.empty() || IsOutputOpen())
    return false;
  try {
    return RunWithState(target);
  } catch (const std::bad_alloc&) {
    return Refuse(target, kOutOfMemoryMessage);
  }
}

bool GenAllFontHZ() {
  AtomicFileTarget target(g_outputPath, g_fileReplacement);
  return RunExport(target);
}

}  // namespace gw

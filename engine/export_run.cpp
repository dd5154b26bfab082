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

// Renders every selected code in rendering order; stops early once the output has failed.
ExportOutcome RenderGlyphs() {
  int position = 0;
  for (const GlyphCode& code : RenderingOrder()) {
    switch (WriteGlyphRecord(code)) {
      case GlyphOutcome::kTooWide:
        return ExportOutcome::kGlyphTooWide;
      case GlyphOutcome::kBadHeight:
        return ExportOutcome::kBadGlyphHeight;
      case GlyphOutcome::kNotMeasured:
        return ExportOutcome::kNotMeasured;
      case GlyphOutcome::kWritten:
        break;
    }
    g_host->SetProgressPosition(++position);
    // WriteLine's result is not looked at, so this check after each record is what ends a run
    // early when the output fails, instead of rendering the remaining codes.
    if (OutputFailed()) return ExportOutcome::kWriteFailed;
  }
  return ExportOutcome::kExported;
}

// Sections go out in file order. Only refusals and failures seen while glyphs render come back
// from here; a write that fails in a later section shows up when RunWithState ends the output.
ExportOutcome WriteSections(int renderedCount) {
  WriteLine(BannerText(g_outputPath, g_fontName));
  WriteLine(IncludeBlockText(g_fontName, g_includeHeader));
  g_host->SetProgressRange(renderedCount);
  if (const ExportOutcome outcome = RenderGlyphs(); outcome != ExportOutcome::kExported)
    return outcome;
  switch (WriteCharInfoTable()) {
    case GlyphOutcome::kTooWide:
      return ExportOutcome::kGlyphTooWide;
    case GlyphOutcome::kNotMeasured:
      return ExportOutcome::kNotMeasured;
    default:
      break;
  }
  // The argument is evaluated first, so the range chain is built before the descriptor that takes
  // its result. The descriptor also carries g_cellHeight, which WriteGlyphRecord sets, so this
  // must stay after RenderGlyphs.
  WriteFontHZ(BuildPropListHZ());
  return ExportOutcome::kExported;
}

// Ends the output before abandoning the target, and ignores EndOutput's result because the run has
// failed already. The bad_alloc handler can get here before Open or BeginOutput has run, so both
// calls must tolerate that.
ExportOutcome Refuse(OutputTarget& target, ExportOutcome outcome) {
  EndOutput();
  target.Abandon();
  g_host->ShowMessage(OutcomeMessage(outcome), kRunFailedCaption);
  return outcome;
}

// The run once the front end's state is there; memory may run out anywhere in it.
ExportOutcome RunWithState(OutputTarget& target) {
  // Counted before the target is opened, so an empty selection leaves the target untouched.
  const int renderedCount = RenderedCodeCount();
  if (renderedCount == 0) {
    g_host->ShowMessage(kNothingSelectedMessage, kRunFailedCaption);
    return ExportOutcome::kNothingSelected;
  }
  if (!target.Open()) {
    g_host->ShowMessage(kOpenFailedMessage, kRunFailedCaption);
    return ExportOutcome::kOpenFailed;
  }
  BeginOutput(target);
  const ExportOutcome outcome = WriteSections(renderedCount);
  if (outcome != ExportOutcome::kExported) return Refuse(target, outcome);
  // The order matters: Commit runs only after EndOutput reports success, so output that failed
  // late, say in the descriptor, is abandoned and not committed.
  if (!EndOutput() || !target.Commit()) return Refuse(target, ExportOutcome::kWriteFailed);
  return ExportOutcome::kExported;
}

}  // namespace

const char* OutcomeMessage(ExportOutcome outcome) {
  switch (outcome) {
    case ExportOutcome::kNothingSelected:
      return kNothingSelectedMessage;
    case ExportOutcome::kOpenFailed:
      return kOpenFailedMessage;
    case ExportOutcome::kGlyphTooWide:
      return kGlyphTooWideMessage;
    case ExportOutcome::kBadGlyphHeight:
      return kGlyphHeightMessage;
    case ExportOutcome::kNotMeasured:
      return kNotMeasuredMessage;
    case ExportOutcome::kWriteFailed:
      return kWriteFailedMessage;
    case ExportOutcome::kOutOfMemory:
      return kOutOfMemoryMessage;
    case ExportOutcome::kExported:
    case ExportOutcome::kNotReady:
      break;
  }
  return "";
}

// An output that is already open belongs to another run. Returning before the try block keeps
// Refuse from ending that run's output.
ExportOutcome RunExportWithOutcome(OutputTarget& target) {
  // Without a front end's surface, host and names there is nothing to draw or to name.
  if (!g_surface || !g_host || g_fontName.empty() || g_outputPath.empty() || IsOutputOpen())
    return ExportOutcome::kNotReady;
  try {
    return RunWithState(target);
  } catch (const std::bad_alloc&) {
    return Refuse(target, ExportOutcome::kOutOfMemory);
  }
}

bool RunExport(OutputTarget& target) {
  return RunExportWithOutcome(target) == ExportOutcome::kExported;
}

// The target takes its path before readiness is checked, but an empty path still ends as
// kNotReady, before Open.
bool GenAllFontHZ() {
  AtomicFileTarget target(g_outputPath, g_fileReplacement);
  return RunExport(target);
}

}  // namespace gw

// The command's run: the export as a function, then what it says printed and its files written.
#include "command.h"

#include <string>

#include "console.h"
#include "console_host.h"
#include "export_run.h"
#include "export_state.h"
#include "export_summary.h"
#include "flash_cost.h"
#include "font_export.h"
#include "output_files.h"
#include "platform.h"
#include "version.h"

namespace gw::cli {
namespace {

// Writes the error whether or not the run is quiet, and hands the status back so that a caller can
// report and return in one statement. Callers that only want the line printed drop the value.
int Fail(const std::string& message, int status = kFailed) {
  WriteErr("glyphwright: " + message + "\n");
  return status;
}

void Say(const Options& options, const std::string& line) {
  if (!options.quiet) WriteErr("glyphwright: " + line + "\n");
}

void Warn(const std::string& line) { WriteErr("glyphwright: warning: " + line + "\n"); }

// Keeps the order in which the export collected its messages. Quiet drops notes alone; warnings
// and errors still appear.
void Print(const std::vector<ExportMessage>& messages, const Options& options) {
  for (const ExportMessage& message : messages) {
    switch (message.kind) {
      case ExportMessage::Kind::kNote:
        Say(options, message.text);
        break;
      case ExportMessage::Kind::kWarning:
        Warn(message.text);
        break;
      case ExportMessage::Kind::kError:
        // The returned status is ignored here: RunCommand takes the exit status from the result,
        // which Messages::Fail has already set.
        Fail(message.text);
        break;
      case ExportMessage::Kind::kRun:
        // A run message already starts with its own caption, so it gets no program prefix.
        WriteErr(message.text + "\n");
        break;
    }
  }
}

// Each character is quoted separately, so that a space or a comma in the list stays readable: A
// and B come out as "A" "B", with the count 2 in front.
void WarnMissingPreviewText(const std::vector<std::string>& missing) {
  if (missing.empty()) return;
  std::string list;
  for (const std::string& character : missing)
    list += (list.empty() ? "\"" : " \"") + character + "\"";
  Warn(std::to_string(missing.size()) +
       " character(s) of the preview text are not in the file and show as marked boxes: " + list);
}

// Every file written, or none: a write that fails keeps every older file.
int WriteFiles(const ExportResult& result, OutputFiles& outputs) {
  // Commit sets this to the index of the file it failed on, which then picks the wording below.
  // The list must not be empty; RunCommand checks that before calling.
  std::size_t failed = 0;
  std::string reason;
  if (outputs.Commit(result.files, &failed, &reason)) return kExported;
  if (result.files[failed].kind == ExportFile::Kind::kSource) {
    WriteErr(std::string(kRunFailedCaption) + ": " + kWriteFailedMessage + "\n");
    if (!reason.empty()) Fail(reason);
  } else {
    // A reason that already begins with "cannot write" is a full sentence and is used alone.
    // Otherwise the file's description and path go in front: the reason "disk full" for a.bdf ends
    // as "... 'a.bdf': disk full".
    Fail(reason.rfind("cannot write", 0) == 0
             ? reason
             : std::string("cannot write ") + FileDescription(result.files[failed].kind) + " '" +
                   result.files[failed].path + "'" + (reason.empty() ? "" : ": " + reason));
  }
  return Fail("nothing written");
}

// What the user should know once the files are there.
void Summarize(const ExportResult& result, const OutputFiles& outputs, const Options& options) {
  // Index 0 is the generated source, which PlannedFiles puts first, so the "unchanged" wording
  // speaks of that file and not of the preview or the BDF font.
  if (!options.quiet) {
    WriteOut("glyphwright: " + WrittenText(result, outputs.LeftUnchanged(0)) + "\n");
    WriteOut("glyphwright: " + FlashCostText(result.cost) + "\n");
  }
  if (const ExportFile* picture = result.File(ExportFile::Kind::kPreview)) {
    WarnMissingPreviewText(result.previewMissing);
    Say(options,
        "preview " + DescribedPath(*picture) +
            (result.previewLayout.empty() ? "" : ": the hinting modes " + result.previewLayout));
  }
  if (const ExportFile* bdf = result.File(ExportFile::Kind::kBdf)) {
    Say(options, "BDF font " + DescribedPath(*bdf));
  }
}

}  // namespace

int RunCommand(const Options& options) {
  ConsoleHost host(options.quiet);
  OutputFiles outputs;
  ExportRequest request;
  request.options = options;
  request.progress = &host;
  // ExportFont calls this before the run, while most files have no bytes yet, so an output that
  // can't be prepared is refused before any glyph is drawn. It captures the same OutputFiles that
  // commits later, which therefore has to outlive the export.
  request.prepareFiles = [&outputs](const std::vector<ExportFile>& files, std::size_t* failed,
                                    std::string* reason) {
    return outputs.Prepare(files, failed, reason);
  };
  const ExportResult result = ExportFont(request);
  host.EndProgressLine();
  Print(result.messages, options);
  // A refusal may still leave its report to write: it lists what the refusal is about.
  if (!result.files.empty()) {
    // Success here means only that the files were written. After a --strict refusal the list holds
    // just the report, so the export's own status still has to be checked next.
    if (const int status = WriteFiles(result, outputs); status != kExported) return status;
  }
  if (!result.exported()) return result.status;
  Summarize(result, outputs, options);
  return kExported;
}

int RunCommandLine(int argc, const char* const* argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    WriteErr("glyphwright: " + error + "\nTry 'glyphwright --help'.\n");
    return kBadUsage;
  }
  // Help and version skip the platform check, so they answer even when the other options don't
  // suit this platform.
  if (!options.help && !options.version && !CheckPlatformOptions(options, &error)) {
    WriteErr("glyphwright: " + error + "\n");
    return kBadUsage;
  }
  if (options.help) {
    WriteOut(UsageText());
    return kExported;
  }
  if (options.version) {
    WriteOut(VersionText() + "\n");
    return kExported;
  }
  // The surface and host behind the engine's globals are locals of calls that an exception
  // unwinds, so the handler leaves neither pointer set. Exceptions other than bad_alloc pass
  // through.
  try {
    return RunCommand(options);
  } catch (const std::bad_alloc&) {
    // The export run reports its own; this is memory running out before or after it.
    g_surface = nullptr;
    g_host = nullptr;
    return Fail(std::string(kRunFailedCaption) + ": " + kOutOfMemoryMessage);
  }
}

}  // namespace gw::cli

// The export as a function, for the command and the studio alike: the options in; the generated
// file's bytes, the other files asked for, the flash cost, the messages and a status out. It
// writes nothing to the console and nothing to disk: the command prints and writes what it gives,
// the studio answers with it. Runs share the engine's process-wide state, so one runs at a time.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "export_host.h"
#include "export_run.h"
#include "flash_cost.h"
#include "left_out.h"
#include "options.h"

namespace gw::cli {

// One line for the user, in the order the run found it.
struct ExportMessage {
  enum class Kind {
    kNote,     // what the user may like to know (left out by --quiet)
    kWarning,  // what may be wrong with the file
    kError,    // why the export stopped
    kRun,      // the engine's own message for how its run ended, as "caption: text"
  };
  Kind kind = Kind::kNote;
  std::string text;
};

// One file an export writes.
struct ExportFile {
  enum class Kind { kSource, kPreview, kBdf, kDependencies, kReport };
  Kind kind = Kind::kSource;
  std::string path;   // UTF-8; relative ones are taken from the current folder
  std::string bytes;  // empty until the run has made them
};

// What the user is told the file's name is, in messages and the dependency list.
std::string DescribedPath(const ExportFile& file);

// How each font of the stack took part.
struct FontUse {
  std::string family;
  std::string size;  // "16 px", "strike 16 px", "16 rows from the generated file Menu_16.c"
  std::string file;  // the font file, empty for none
  int glyphs = 0;
};

struct ExportResult {
  int status = 1;  // 0 exported, 1 refused or failed, 2 bad usage (the command's exit statuses)
  ExportOutcome outcome = ExportOutcome::kNotReady;  // how the engine's run ended, when it ran
  std::vector<ExportMessage> messages;

  // Known once the names are formed.
  std::string fontName;  // SimSun_16
  std::string fileName;  // SimSun_16.c, as the file's banner names it
  // The files to write: the generated file first, then the others asked for. On a refusal the
  // report alone may be here: it says why.
  std::vector<ExportFile> files;

  // Known once the export has run.
  FlashCost cost;
  int cellHeight = 0;
  std::vector<FontUse> fonts;
  // The font of `fonts` that drew each code of the file (0x00XX or 0xLLTT).
  std::map<unsigned, std::size_t> fontOfCode;
  std::vector<unsigned> missingCodes;  // codes no font has, shown as a missing-glyph shape
  // Codes drawn from files of hand edits, and those of them that differ from the fonts behind.
  std::set<unsigned> fromEditFiles;
  std::set<unsigned> editedCodes;
  std::vector<std::string> previewMissing;  // characters of the preview text the file lacks
  std::string previewLayout;  // "top to bottom: light, font, ..." when the preview compares modes
  LeftOutList leftOut;

  bool exported() const { return status == 0; }
  const ExportFile* File(ExportFile::Kind kind) const;
};

struct ExportRequest {
  Options options;
  // Reports the glyph pass's progress; null for none.
  ExportHost* progress = nullptr;
  // Called once every file's path is known and before anything is drawn, so that a destination
  // that can't be written stops the export before its work: false refuses it, with the index of
  // the file at fault and why.
  std::function<bool(const std::vector<ExportFile>& files, std::size_t* failed,
                     std::string* reason)>
      prepareFiles;
};

ExportResult ExportFont(const ExportRequest& request);

}  // namespace gw::cli

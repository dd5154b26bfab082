// What the studio's page works on: the settings, the export drawn from them (in memory), the
// firmware's strings, the edits file, and the export written to disk. One request at a time: the
// exports share the engine's process-wide state.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "edits_file.h"
#include "font_export.h"
#include "gbk.h"
#include "generated_font.h"
#include "source_walk.h"
#include "studio_options.h"

namespace gw::cli {

using Json = nlohmann::json;

// An answer to the page: an HTTP status and a JSON body.
struct Reply {
  int status = 200;
  Json body;
};

Reply Refusal(int status, const std::string& reason);

class StudioSession {
 public:
  explicit StudioSession(const StudioOptions& options);

  Json Settings() const;
  Reply PutSettings(const Json& body);
  Json Glyphs() const;
  Json Strings() const;
  // Saves a glyph into the edits file; `version` is the edits file's version the page last read.
  Reply PutGlyph(unsigned code, const Json& body, const std::string& version);
  // Takes a glyph out of the edits file: the fonts draw it again.
  Reply RevertGlyph(unsigned code, const std::string& version);
  // The glyph as each hinting mode draws it, in the export's cell.
  Reply Modes(unsigned code);
  // Writes the export's files, as the command does.
  Reply Export();

  const std::string& editsPath() const { return editsPath_; }
  // The program's name in the command line the page shows.
  void SetProgramName(std::string name) { program_ = std::move(name); }

 private:
  // An export in memory and its file read back as the driver walks it.
  struct LiveExport {
    ExportResult result;
    GeneratedFont font;
    bool ok = false;
    std::string problem;  // the first error, when the export failed
  };
  Options CurrentOptions() const;
  // The name the export takes from its first font when no --name is given. The edits file in
  // front of the stack would give its own, so every export with it names this one.
  std::string ExportName() const;
  // The options of the export with the edits file in front of the stack.
  Options WithEdits(Options options) const;
  // The options of an export in memory: no file but the generated one, no budget.
  Options LiveOptions(bool withEdits) const;
  void Refresh();
  void ScanStrings();
  bool EditsFileExists() const;
  // The edits file's bytes, or nullopt when there is none; false when it can't be read.
  bool ReadEditsFile(std::optional<std::string>* bytes, std::string* error) const;
  Reply SaveEdits(const GlyphEdits& edits, int cellHeight);
  Reply CheckEditable(unsigned code, const std::string& version, GlyphEdits* edits,
                      int* cellHeight);
  Json GlyphJson(unsigned code) const;
  Json OriginJson(unsigned code) const;
  Json StringJson(const FoundString& string) const;
  Json ExportJson() const;

  StudioOptions configured_;
  std::string program_ = "glyphwright";
  // What the page may change.
  std::vector<FontRequest> stack_;  // faces by name, files by their configured paths
  int lfHeight_ = -16;
  std::optional<Hinting> hinting_;
  CharsetOption charset_ = CharsetOption::kGb2312;
  bool ascii_ = false;
  std::optional<std::string> name_;
  std::vector<bool> rootsOn_;  // by configured --text-from root
  std::string editsPath_;

  std::shared_ptr<LiveExport> live_;
  std::string editsProblem_;  // why the edits file is not in the live export, when it is not
  SourceText strings_;
  std::map<Hinting, std::shared_ptr<LiveExport>> modes_;  // exports of the other modes, on demand
  mutable std::map<std::string, std::string> names_;      // ExportName() by the first font
};

}  // namespace gw::cli

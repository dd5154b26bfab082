// The studio's state and what each change does to it: the export in memory is redrawn after every
// change of the settings or the edits, and the edits file is written through the same atomic
// replacement as every output.
#include "studio_session.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "export_summary.h"
#include "file_read.h"
#include "generated_member.h"
#include "output_files.h"
#include "platform.h"

namespace gw::cli {

namespace {

// Big enough for any edits file of a GBK export; the page never sends more than a glyph.
constexpr std::size_t kMaxEditsFileBytes = std::size_t{64} << 20;

// Picks the one line shown for a failed export: the first error, else the first message of kind
// kRun, else a fixed text, so the result is never empty for lack of messages.
std::string FirstError(const ExportResult& result) {
  for (const ExportMessage& message : result.messages) {
    if (message.kind == ExportMessage::Kind::kError) return message.text;
  }
  for (const ExportMessage& message : result.messages) {
    if (message.kind == ExportMessage::Kind::kRun) return message.text;
  }
  return "the export failed";
}

// weakly_canonical resolves relative parts and links and accepts a path whose end doesn't exist
// yet, so "./a.c" and "a.c" compare equal before the file is there.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto pa = std::filesystem::weakly_canonical(PathFromUtf8(a), error);
  const auto pb = std::filesystem::weakly_canonical(PathFromUtf8(b), error);
  return !error && pa == pb;
}

}  // namespace

Reply Refusal(int status, const std::string& reason) { return {status, Json{{"error", reason}}}; }

// Runs in a fixed order. The settings are copied first, then a first Refresh() draws the fonts
// alone, since editsPath_ is still empty. That export's font name gives the default name of the
// edits file, and only then can a second Refresh() include a file already there.
StudioSession::StudioSession(const StudioOptions& options) : configured_(options) {
  const Options& given = options.exportOptions;
  stack_ = given.fonts;
  if (!options.editsPath && !stack_.empty() && stack_.front().isFile &&
      IsGeneratedFontPath(stack_.front().name)) {
    // A generated file in front of the stack is the file of edits the user works on.
    configured_.editsPath = stack_.front().name;
  }
  if (configured_.editsPath) {
    // WithEdits() puts the edits file in front by itself, so it must not stay in the stack too, or
    // it would be there twice.
    std::erase_if(stack_, [this](const FontRequest& font) {
      return font.isFile && SamePath(font.name, *configured_.editsPath);
    });
  }
  // The stack is never empty from here on: ExportName() reads its front, and PutSettings() refuses
  // an empty list.
  if (stack_.empty()) stack_.push_back({false, kDefaultFace, 0});
  lfHeight_ = given.lfHeight;
  hinting_ = given.hinting;
  charset_ = given.charset;
  ascii_ = given.ascii;
  name_ = given.name;
  // One flag per configured source folder, in the same order; CurrentOptions() uses the index to
  // look up the folder.
  rootsOn_.assign(given.textFrom.size(), true);
  Refresh();
  if (configured_.editsPath) {
    editsPath_ = *configured_.editsPath;
  } else {
    // The first export may have failed and have no font name; the edits file still needs a path.
    const std::string fontName =
        live_->result.fontName.empty() ? "glyphwright" : live_->result.fontName;
    const std::filesystem::path folder = PathFromUtf8(given.outputDir.value_or(""));
    editsPath_ = Utf8FromPath(folder / PathFromUtf8(EditsFontName(fontName) + ".c"));
  }
  // Only an existing file changes the export, so without one the first Refresh() stands.
  if (EditsFileExists()) Refresh();
  ScanStrings();
}

// Starts from the command line's options and lays the page's settings over them, so whatever the
// page can't change, such as the output folder or the budget, keeps its given value.
Options StudioSession::CurrentOptions() const {
  Options options = configured_.exportOptions;
  options.fonts = stack_;
  options.lfHeight = lfHeight_;
  options.hinting = hinting_;
  options.charset = charset_;
  options.ascii = ascii_;
  options.name = name_;
  options.textFrom.clear();
  // With flags true, false, true, the first and third folders go into the options.
  for (std::size_t i = 0; i < rootsOn_.size(); ++i) {
    if (rootsOn_[i]) options.textFrom.push_back(configured_.exportOptions.textFrom[i]);
  }
  return options;
}

// Finds the name by a trial export of one letter and cuts the result at its last underscore:
// "My_Face_16" gives "My_Face". The result is kept per font and face index, so each font needs one
// successful trial.
std::string StudioSession::ExportName() const {
  if (name_) return *name_;
  const FontRequest& first = stack_.front();
  const std::string key =
      (first.isFile ? "file:" : "face:") + first.name + ":" + std::to_string(first.faceIndex);
  if (const auto known = names_.find(key); known != names_.end()) return known->second;
  ExportRequest request;
  // This has to be the variant without edits: LiveOptions(true) goes through WithEdits(), which
  // calls ExportName() again when no name is set.
  request.options = LiveOptions(false);
  // With the folders and the text file taken out, the trial reads no source text beyond the "A".
  request.options.textFrom.clear();
  request.options.textFile.reset();
  request.options.text = "A";
  const ExportResult result = ExportFont(request);
  const std::string fontName = result.fontName;
  const std::string name = fontName.substr(0, fontName.rfind('_'));
  // A failed trial is not stored, so the next call tries again; until then the caller gets "Font".
  if (!name.empty()) names_[key] = name;
  return name.empty() ? "Font" : name;
}

Options StudioSession::WithEdits(Options options) const {
  if (!options.name) options.name = ExportName();
  options.fonts.insert(options.fonts.begin(), FontRequest{true, editsPath_, 0});
  return options;
}

// Takes off the extra outputs and the checks of a real run. Export() doesn't come through here, so
// the files it writes still obey the budget and the strict setting.
Options StudioSession::LiveOptions(bool withEdits) const {
  Options options = withEdits ? WithEdits(CurrentOptions()) : CurrentOptions();
  options.preview.reset();
  options.previewTexts.clear();
  options.previewTextFile.reset();
  options.previewScale = 0;
  options.bdf.reset();
  options.depfile.reset();
  options.report.reset();
  options.maxBytes.reset();
  options.strict = false;
  options.compareHinting = false;
  return options;
}

// Also false while the constructor has not yet chosen a path; that makes its first Refresh() draw
// the fonts alone.
bool StudioSession::EditsFileExists() const {
  std::error_code error;
  return !editsPath_.empty() && std::filesystem::is_regular_file(PathFromUtf8(editsPath_), error);
}

// A missing file is a success with nullopt, while an empty file gives an empty string; callers
// tell the two apart when they ask for a version.
bool StudioSession::ReadEditsFile(std::optional<std::string>* bytes, std::string* error) const {
  bytes->reset();
  if (!EditsFileExists()) return true;
  std::string content;
  if (!ReadWholeFile(editsPath_, kMaxEditsFileBytes, "the edits file", &content, error))
    return false;
  *bytes = std::move(content);
  return true;
}

// Has to follow every change of a setting or of the edits file, since the answers are built from
// live_. The exports in modes_ belong to the old settings and are dropped first; names_ stays,
// being keyed by font.
void StudioSession::Refresh() {
  modes_.clear();
  editsProblem_.clear();
  const auto run = [](const Options& options) {
    auto live = std::make_shared<LiveExport>();
    ExportRequest request;
    request.options = options;
    live->result = ExportFont(request);
    std::string error;
    // An export counts as ok only when its generated file can also be read back, because glyph
    // lookups go through the font read from that text.
    if (!live->result.exported()) {
      live->problem = FirstError(live->result);
    } else if (!live->font.ReadText(live->result.files.front().bytes, live->result.fileName,
                                    live->result.fontName, &error)) {
      live->problem = error;
    } else {
      live->ok = true;
    }
    return live;
  };
  const bool edits = EditsFileExists();
  live_ = run(LiveOptions(edits));
  if (edits && !live_->ok) {
    // The edits may be for another size; the fonts alone still show the export.
    auto without = run(LiveOptions(false));
    if (without->ok) {
      // Built before live_ is replaced, as it quotes the failed export's problem. If the fonts
      // alone fail too, live_ keeps the run with the edits and editsProblem_ stays empty.
      editsProblem_ = "the edits file is left out: " + live_->problem;
      live_ = without;
    }
  }
}

// With every source folder switched off there is nothing to walk, and the list becomes empty.
void StudioSession::ScanStrings() {
  const Options options = CurrentOptions();
  GbkDecoder decoder;
  strings_ = options.textFrom.empty()
                 ? SourceText{}
                 : ReadSourceText(SourceRequestOf(options, nullptr, true), decoder);
}

// The gate PutGlyph() and RevertGlyph() pass before a save. On status 200 it has filled `edits`
// with all glyphs now in the file and `cellHeight` with the export's cell; the caller changes one
// glyph and hands the whole set to SaveEdits().
Reply StudioSession::CheckEditable(unsigned code, const std::string& version, GlyphEdits* edits,
                                   int* cellHeight) {
  if (!live_->ok)
    return Refusal(409, "the export fails, so no glyph can be edited: " + live_->problem);
  // The edits file exists but the export on show was drawn without it, so a change would start
  // from glyphs the page doesn't see.
  if (!editsProblem_.empty()) return Refusal(409, editsProblem_);
  if (!live_->font.Find(code)) return Refusal(404, "the export holds no glyph of this code");
  std::optional<std::string> bytes;
  std::string error;
  if (!ReadEditsFile(&bytes, &error)) return Refusal(500, error);
  // Compared before anything is parsed or changed. A page that loaded while there was no file can
  // save only if there still is none.
  const std::string current = VersionOf(bytes ? &*bytes : nullptr);
  if (version != current) {
    return Refusal(409,
                   "the edits file changed since this page read it (another tab or program saved "
                   "it): reload to see its glyphs, then edit again; nothing was saved");
  }
  *cellHeight = static_cast<int>(live_->font.ySize());
  edits->clear();
  // No file yet: status 200 with an empty set, so the first edit starts the file.
  if (!bytes) return {};
  int fileCell = 0;
  if (!ReadEditsText(*bytes, editsPath_, edits, &fileCell, &error)) return Refusal(409, error);
  // A file has one cell height for all its glyphs. Edits made at 16 rows can't be joined with an
  // export of 24, so the save is refused.
  if (fileCell != *cellHeight) {
    return Refusal(409, "the edits file holds glyphs " + std::to_string(fileCell) +
                            " rows high and the export's cell is " + std::to_string(*cellHeight) +
                            " rows");
  }
  return {};
}

// Writes the whole set, not one glyph, then redraws the export and answers with the new version,
// which lets the page save again without reloading.
Reply StudioSession::SaveEdits(const GlyphEdits& edits, int cellHeight) {
  std::string error;
  // Reverting the last edited glyph leaves nothing to hold, so the file goes away and the next
  // Refresh() uses the fonts alone.
  if (edits.empty()) {
    std::error_code removeError;
    std::filesystem::remove(PathFromUtf8(editsPath_), removeError);
    if (removeError) return Refusal(500, "cannot remove the edits file: " + removeError.message());
  } else {
    std::string text;
    if (!EditsFileText(edits, cellHeight, EditsFontName(live_->result.fontName), charset_, &text,
                       &error))
      return Refusal(500, error);
    OutputFiles outputs;
    const std::vector<ExportFile> files = {{ExportFile::Kind::kSource, editsPath_, text}};
    std::size_t failed = 0;
    if (!outputs.Commit(files, &failed, &error))
      return Refusal(500, "cannot write the edits file '" + editsPath_ + "': " + error);
  }
  Refresh();
  std::optional<std::string> bytes;
  ReadEditsFile(&bytes, &error);
  return {200, Json{{"version", VersionOf(bytes ? &*bytes : nullptr)}}};
}

// The body's shape is checked before the edits file is read. GlyphFault() comes after
// CheckEditable(), which supplies the cell height it needs.
Reply StudioSession::PutGlyph(unsigned code, const Json& body, const std::string& version) {
  if (!body.is_object()) return Refusal(400, "the body must be a JSON object");
  const auto width = body.find("width");
  const auto rows = body.find("rows");
  if (width == body.end() || !width->is_number_integer())
    return Refusal(400, "\"width\" must be a whole number of pixels");
  if (rows == body.end() || !rows->is_array())
    return Refusal(400, "\"rows\" must be an array of strings of 'X' and '_'");
  EditedGlyph glyph;
  // Clamped before narrowing to int: 4294967304 would otherwise turn into 8. It becomes 1000 and
  // is left for GlyphFault() to judge.
  glyph.width = static_cast<int>(std::clamp<std::int64_t>(width->get<std::int64_t>(), -1, 1000));
  if (const auto advance = body.find("advance"); advance != body.end()) {
    if (!advance->is_number_integer() || advance->get<std::int64_t>() < 0 ||
        advance->get<std::int64_t>() > 255)
      return Refusal(400, "\"advance\" must be a whole number of pixels from 0 to 255");
    glyph.advance = static_cast<int>(advance->get<std::int64_t>());
    // An advance that equals the width is stored as -1: width 8 with advance 8 gives -1, while
    // advance 9 stays 9.
    if (glyph.advance == glyph.width) glyph.advance = -1;
  }
  for (const Json& row : *rows) {
    if (!row.is_string()) return Refusal(400, "\"rows\" must be an array of strings");
    glyph.rows.push_back(row.get<std::string>());
  }
  GlyphEdits edits;
  int cellHeight = 0;
  if (Reply check = CheckEditable(code, version, &edits, &cellHeight); check.status != 200)
    return check;
  if (const std::string fault = GlyphFault(glyph, cellHeight); !fault.empty())
    return Refusal(400, fault);
  edits[code] = std::move(glyph);
  return SaveEdits(edits, cellHeight);
}

Reply StudioSession::RevertGlyph(unsigned code, const std::string& version) {
  GlyphEdits edits;
  int cellHeight = 0;
  if (Reply check = CheckEditable(code, version, &edits, &cellHeight); check.status != 200)
    return check;
  // The export may hold the code while the edits file doesn't, when a font draws it; then there is
  // nothing to take back.
  if (!edits.erase(code)) return Refusal(404, "the edits file holds no glyph of this code");
  return SaveEdits(edits, cellHeight);
}

// Runs one export per hinting mode on the first request and keeps it in modes_, so asking for
// another glyph under the same settings costs only lookups.
Reply StudioSession::Modes(unsigned code) {
  if (!live_->ok) return Refusal(409, "the export fails: " + live_->problem);
  if (!live_->font.Find(code)) return Refusal(404, "the export holds no glyph of this code");
  const Options current = CurrentOptions();
  const Hinting asked = HintingOf(current);
  const int rows = static_cast<int>(live_->font.ySize());
  Json modes = Json::array();
  for (const Hinting hinting : kComparedHintings) {
    // The edits stay out, so an edited glyph appears here as the fonts draw it.
    Options options = LiveOptions(false);
    options.hinting = hinting;
    std::string error;
    if (!CheckPlatformOptions(options, &error)) continue;
    auto& cached = modes_[hinting];
    // A failed export is kept as well and is not tried again until Refresh() empties the cache.
    if (!cached) {
      cached = std::make_shared<LiveExport>();
      ExportRequest request;
      request.options = options;
      cached->result = ExportFont(request);
      cached->ok = cached->result.exported() &&
                   cached->font.ReadText(cached->result.files.front().bytes,
                                         cached->result.fileName, cached->result.fontName, &error);
    }
    // A mode whose export failed or lacks the glyph is left out of the answer; the others are
    // still shown.
    const DriverGlyph* glyph = cached->ok ? cached->font.Find(code) : nullptr;
    if (!glyph) continue;
    Json drawn = {{"mode", HintingModeName(hinting)},
                  {"current", hinting == asked},
                  {"width", glyph->xSize},
                  {"advance", glyph->xDist},
                  {"rows", Json::array()}};
    // Fitted to the export's cell from the top, should another mode's cell differ.
    for (int y = 0; y < rows; ++y) {
      std::string row;
      // The row is tested before Ink() is asked, so Ink() never gets a row beyond that mode's
      // cell. If the export has 18 rows and the mode 16, rows 16 and 17 are all '_'.
      for (unsigned x = 0; x < glyph->xSize; ++x)
        row += y < static_cast<int>(cached->font.ySize()) && glyph->Ink(x, static_cast<unsigned>(y))
                   ? 'X'
                   : '_';
      drawn["rows"].push_back(row);
    }
    modes.push_back(std::move(drawn));
  }
  return {200, Json{{"code", code}, {"modes", modes}}};
}

// Runs the export afresh with the full options and commits its files. The HTTP status is 200 even
// when the export fails; the outcome is in the body's "status" and "messages".
Reply StudioSession::Export() {
  Options options = CurrentOptions();
  // The edits go in on the same condition as in the live export, so a file that was left out there
  // is left out on disk too.
  if (EditsFileExists() && editsProblem_.empty()) options = WithEdits(options);
  OutputFiles outputs;
  ExportRequest request;
  request.options = options;
  // Prepare() and Commit() must work on the same `outputs`, so the callback captures it by
  // reference.
  request.prepareFiles = [&outputs](const std::vector<ExportFile>& files, std::size_t* failed,
                                    std::string* reason) {
    return outputs.Prepare(files, failed, reason);
  };
  const ExportResult result = ExportFont(request);
  Json body = {{"status", result.status},
               {"messages", Json::array()},
               {"written", Json::array()},
               {"summary", Json::array()}};
  for (const ExportMessage& message : result.messages) {
    // Indexed by the enum's value, so the order here must follow ExportMessage::Kind; ExportJson()
    // has the same table.
    static const char* const kKinds[] = {"note", "warning", "error", "run"};
    body["messages"].push_back(
        {{"kind", kKinds[static_cast<int>(message.kind)]}, {"text", message.text}});
  }
  if (!result.files.empty()) {
    std::size_t failed = 0;
    std::string reason;
    if (!outputs.Commit(result.files, &failed, &reason)) {
      body["status"] = 1;
      body["messages"].push_back({{"kind", "error"}, {"text", reason + "; nothing written"}});
      return {200, body};
    }
    for (std::size_t i = 0; i < result.files.size(); ++i) {
      body["written"].push_back({{"path", DescribedPath(result.files[i])},
                                 {"what", FileDescription(result.files[i].kind)},
                                 {"unchanged", outputs.LeftUnchanged(i)}});
    }
  }
  if (result.exported()) {
    // Index 0 is the generated font file, the same one Refresh() reads through files.front().
    body["summary"].push_back(WrittenText(result, outputs.LeftUnchanged(0)));
    body["summary"].push_back(FlashCostText(result.cost));
    body["cost"] = result.cost.total();
    body["budget"] = options.maxBytes ? Json(*options.maxBytes) : Json(nullptr);
  }
  return {200, body};
}

}  // namespace gw::cli

// The export's steps in order: name, preview lines, fonts, characters, the run, then the files
// drawn from what it wrote.
#include "font_export.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "bdf_member.h"
#include "bdf_writer.h"
#include "build_step.h"
#include "code_selection.h"
#include "costed_export.h"
#include "export_state.h"
#include "face_choice.h"
#include "file_framing.h"
#include "file_read.h"
#include "font_naming.h"
#include "gbk.h"
#include "generated_member.h"
#include "glyph_records.h"
#include "hand_edits.h"
#include "missing_glyphs.h"
#include "platform.h"
#include "png_writer.h"
#include "preview.h"
#include "selection.h"
#include "stack_surface.h"
#include "text_format.h"
#include "utf8.h"

namespace gw::cli {
namespace {

constexpr std::size_t kMaxPreviewTextBytes = std::size_t{1} << 20;
constexpr int kExported = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Collects what a run says, in order, for whoever shows it.
class Messages {
 public:
  explicit Messages(ExportResult& result) : result_(result) {}
  void Note(std::string text) { Add(ExportMessage::Kind::kNote, std::move(text)); }
  void Warn(std::string text) { Add(ExportMessage::Kind::kWarning, std::move(text)); }
  // Ends the export with the status; returns the result for the caller to hand back.
  ExportResult& Fail(std::string text, int status = kFailed) {
    if (!text.empty()) Add(ExportMessage::Kind::kError, std::move(text));
    result_.status = status;
    return result_;
  }
  void Add(ExportMessage::Kind kind, std::string text) {
    result_.messages.push_back({kind, std::move(text)});
  }

 private:
  ExportResult& result_;
};

// The engine's messages become the run's; progress goes on to the caller's host, if any.
class RunHost final : public ExportHost {
 public:
  RunHost(Messages& messages, ExportHost* progress) : messages_(messages), progress_(progress) {}
  void SetProgressRange(int maximum) override {
    if (progress_) progress_->SetProgressRange(maximum);
  }
  void SetProgressPosition(int position) override {
    if (progress_) progress_->SetProgressPosition(position);
  }
  void ShowMessage(std::string_view text, std::string_view caption) override {
    messages_.Add(ExportMessage::Kind::kRun, std::string(caption) + ": " + std::string(text));
  }

 private:
  Messages& messages_;
  ExportHost* progress_;
};

// Each code's character in UTF-8, so that an editor's search finds it in the comments; a position
// without a character shows U+FFFD.
class Utf8Comments final : public CommentText {
 public:
  std::string Of(std::string_view codeText) const override {
    const GlyphCode code = GlyphCodeOfText(codeText);
    if (code.singleByte && code.value < 0x80) return std::string(codeText);
    std::string utf8;
    const char32_t c = CurrentCodeSpace().CharacterOf(code);
    AppendUtf8(c ? c : U'\uFFFD', &utf8);
    return utf8;
  }
};

// Sets the engine's process-wide values for one run and clears them whichever way it ends.
class EngineState {
 public:
  EngineState(ExportHost& host, const Options& options) {
    g_host = &host;
    g_includeHeader = options.includeHeader.value_or(kLibraryHeader);
    g_fontType = options.fontType;
    if (options.comments == CommentEncoding::kUtf8) g_commentText = &utf8Comments_;
  }
  ~EngineState() {
    g_surface = nullptr;
    g_host = nullptr;
    g_includeHeader = kLibraryHeader;
    g_fontType = kDoubleByteFontType;
    g_commentText = nullptr;
    g_charset = Charset::kGb2312;
  }
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

 private:
  Utf8Comments utf8Comments_;
};

class ArgumentField final : public NameField {
 public:
  explicit ArgumentField(std::string gbk) : text_(std::move(gbk)) {}
  std::string Text() override { return text_; }
  void SetText(std::string_view gbkText) override { text_ = gbkText; }

 private:
  std::string text_;
};

// The name a face gives the file: a Chinese face the name table doesn't map takes its Latin name.
std::string NameOfFace(const std::string& face) {
  const ChineseFace* known = FindChineseFace(face);
  if (!known || face == known->latin) return face;
  std::string gbk;
  if (Utf8ToGbk(face, &gbk)) {
    for (const FaceNameRow& row : FaceNameTable) {
      if (gbk == row.chineseGbk) return face;  // the naming maps it to the table's own name
    }
  }
  return FindChineseFace(face)->latin;
}

// The path against the current folder, in the platform's own form; as given when that fails.
std::string NativeAbsolutePath(const std::string& utf8Path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(utf8Path), error);
  return error ? utf8Path : Utf8FromPath(absolute);
}

// The preview's lines: each --preview-text, or the lines of the file; they must be UTF-8.
bool ReadPreviewLines(const Options& options, std::vector<std::string>* lines, Messages& say) {
  std::string text;
  for (const std::string& line : options.previewTexts) text += line + "\n";
  if (options.previewTextFile) {
    std::string error;
    if (!ReadWholeFile(*options.previewTextFile, kMaxPreviewTextBytes, "the preview text file",
                       &text, &error)) {
      say.Fail(error);
      return false;
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  }
  GbkText checked;
  std::size_t badOffset = 0;
  if (!TextToGbk(text, &checked, &badOffset)) {
    say.Fail("the preview text is not valid UTF-8 (at byte " + std::to_string(badOffset) + ")",
             kBadUsage);
    return false;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// A --name the file and identifiers can't be formed from is bad usage, found before any work.
bool CheckName(const Options& options, Messages& say) {
  if (!options.name) return true;
  std::string gbk;
  if (!Utf8ToGbk(*options.name, &gbk)) {
    say.Fail("the name \"" + *options.name + "\" has characters GBK cannot hold", kBadUsage);
    return false;
  }
  RunHost host(say, nullptr);
  g_host = &host;
  ArgumentField field(gbk);
  const bool named = PrepareFontName(field, options.lfHeight);
  g_host = nullptr;
  g_fontName.clear();
  g_outputPath.clear();
  if (named) return true;
  say.Fail(
      "--name must hold letters, digits and '_' (other characters become '_'), no Chinese, and "
      "with '_' and the size at most " +
          std::to_string(kMaxFontNameLength) + " characters",
      kBadUsage);
  return false;
}

// The fonts of the stack in priority order, the default face when the options name none.
bool OpenFonts(const Options& options, OpenedFonts* fonts, std::string* error) {
  std::vector<FontRequest> requests = options.fonts;
  if (requests.empty()) requests.push_back({false, DefaultFaceOf(options.charset), 0});
  for (const FontRequest& request : requests) {
    // A generated file and a BDF font are read the same way on every platform.
    if (request.isFile && IsGeneratedFontPath(request.name)) {
      auto file = GeneratedFontMember::Open(request.name, error);
      if (!file) return false;
      fonts->members.push_back(std::move(file));
    } else if (request.isFile && IsBdfFontPath(request.name)) {
      if (request.faceIndex != 0) {
        *error = "cannot open '" + request.name + "' as a font (face " +
                 std::to_string(request.faceIndex) + "): a BDF font has face 0 only";
        return false;
      }
      auto bdf = BdfFontMember::Open(request.name, error);
      if (!bdf) return false;
      // A BDF font is one strike: a cell height asked for draws in that strike's cell.
      const int cell = bdf->Ascent() + bdf->Descent();
      if (options.lfHeight > 0 && cell != options.lfHeight) {
        fonts->notes.push_back(
            bdf->FamilyName() + " has bitmap strikes only: the nearest to a cell of " +
            std::to_string(options.lfHeight) + " rows is " + std::to_string(cell) + " rows high");
      }
      fonts->members.push_back(std::move(bdf));
    } else if (!OpenFont(request, options, fonts, error)) {
      return false;
    }
  }
  const FontRequest& first = requests.front();
  fonts->firstName = first.isFile ? fonts->members.front()->FamilyName() : first.name;
  return true;
}

// A whole Unicode export: every code point of the Basic Multilingual Plane some font of the stack
// has a glyph for, besides the printable ASCII already selected. Returns how many.
int SelectDrawnCodePoints(const std::vector<std::unique_ptr<FontMember>>& members) {
  const CodeSpace& space = CurrentCodeSpace();
  int drawn = 0;
  for (unsigned value = 0x80; value <= kLastBmpCodePoint; ++value) {
    const GlyphCode code = space.CodeOfValue(value);
    if (!space.Holds(code)) continue;
    const std::string text = CodeText(code);
    for (const auto& member : members) {
      if (member->HasGlyph(text)) {
        drawn += SelectCode(code);
        break;
      }
    }
  }
  return drawn;
}

// Firmware carries the glyphs it shows, so a font's own limits on embedding matter.
void ReportRights(const StackSurface& stack, const Options& options, Messages& say) {
  for (std::size_t i = 0; i < stack.members().size(); ++i) {
    if (stack.glyphsPerMember()[i] == 0) continue;
    const FontMember& font = *stack.members()[i];
    const EmbeddingRights rights = font.Rights();
    const std::uint16_t usage = rights.fsType & 0x000F;
    char fsType[8];
    std::snprintf(fsType, sizeof fsType, "0x%04x", rights.fsType);
    const std::string which = font.FamilyName() + " (OS/2 fsType " + fsType + ")";
    if (rights.known && (usage & 0x0002) && !(usage & 0x000C)) {
      say.Warn(which + " forbids embedding: ship its glyphs only with the foundry's permission");
    } else if (rights.known && (usage & 0x000C)) {
      say.Warn(which + " allows embedding only in documents (" +
               ((usage & 0x0008) ? "editable" : "preview and print") +
               "): check its licence before shipping its glyphs in firmware");
    }
    if (rights.known && (rights.fsType & 0x0100) && options.selectsText()) {
      say.Warn(which + " forbids subsetting, and this export holds only some of its glyphs");
    }
    if (options.verbose && !rights.copyright.empty()) {
      say.Note(font.FamilyName() + ": " + rights.copyright);
    }
  }
}

// Says which codes no font draws; returns them sorted, the characters with their first places.
MissingGlyphs ReportFonts(const StackSurface& stack, const Options& options, ExportResult& result,
                          Messages& say) {
  const auto& members = stack.members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const FontMember& font = *members[i];
    result.fonts.push_back(
        {font.FamilyName(), font.SizeDescription(), font.FilePath(), stack.glyphsPerMember()[i]});
    say.Note(font.FamilyName() + " at " + font.SizeDescription() + " drew " +
             std::to_string(stack.glyphsPerMember()[i]) + " glyph(s)");
  }
  for (const GlyphCode& code : RenderingOrder()) {
    result.fontOfCode[code.value] = stack.MemberIndexOf(code.value);
  }
  // DEL has no glyph in most fonts, and no text draws it.
  for (const unsigned code : stack.missingCodes()) {
    if (code != 0x7F) result.missingCodes.push_back(code);
  }
  const MissingGlyphs missing = FindMissingGlyphs(result.missingCodes, options);
  const FontMember& shown = stack.missingGlyphFont();
  const std::string fonts =
      members.size() > 1 ? "any font of the stack" : members.front()->FamilyName();
  const std::string drawnAs = !shown.DrawsMissingGlyph() ? " and are left empty"
                              : members.size() > 1
                                  ? " and show " + shown.FamilyName() + "'s missing-glyph shape"
                                  : " and show its missing-glyph shape";
  for (std::string& line : MissingGlyphWarnings(missing, fonts, drawnAs)) say.Warn(std::move(line));
  return missing;
}

// Why an export of the texts holds no code at all, for the user to act on.
std::string NothingToExportText(const Options& options, const SelectionReport& selection) {
  std::string why = "nothing to export: ";
  if (!options.selectsText()) return why + "the charset holds no code the fonts draw";
  std::vector<std::string> parts;
  if (options.text) parts.push_back("--text gave no character");
  if (options.textFile) parts.push_back("--text-file " + *options.textFile + " gave no character");
  if (!options.textFrom.empty()) {
    const std::size_t files = selection.sourceFiles.size();
    std::string read = files == 0 ? "--text-from read no file"
                                  : "--text-from read " + std::to_string(files) + " file(s)";
    for (std::size_t i = 0; i < files && i < 3; ++i)
      read += (i ? ", " : " (") + selection.sourceFiles[i] + (i + 1 == files || i == 2 ? ")" : "");
    if (files > 3) read.insert(read.size() - 1, ", ...");
    parts.push_back(read + (files ? " whose texts hold no character to export" : ""));
    if (selection.unmatchedPatterns > 0)
      parts.push_back(std::to_string(selection.unmatchedPatterns) +
                      " pattern(s) matched nothing (named above)");
  }
  if (!selection.leftOut.empty())
    parts.push_back(std::to_string(selection.leftOut.size()) +
                    " character(s) or byte sequence(s) were left out (listed above)");
  for (std::size_t i = 0; i < parts.size(); ++i) why += (i ? "; " : "") + parts[i];
  return why + "; the file would hold no glyph, so none was written";
}

// The export's run into memory, with its cost; false when it failed or went over the budget.
bool RunIntoMemory(const Options& options, StackSurface& stack, ExportResult& result, Messages& say,
                   const std::string& nothingToExport, std::string* cText) {
  const CostedExport run =
      ExportWithCost(options.maxBytes, [cText] { return std::make_unique<MemoryTarget>(cText); });
  result.outcome = run.engineOutcome;
  if (run.engineOutcome == ExportOutcome::kNothingSelected) {
    // The engine's own words are the dialogs'; the command says what happened, and why.
    if (!result.messages.empty() && result.messages.back().kind == ExportMessage::Kind::kRun)
      result.messages.pop_back();
    say.Fail(nothingToExport);
    return false;
  }
  if (run.outcome == CostedExport::Outcome::kOverBudget) {
    say.Fail("the export needs " + std::to_string(run.cost.total()) + " bytes, " +
             std::to_string(run.cost.total() - *options.maxBytes) + " more than --max-bytes " +
             std::to_string(*options.maxBytes) + " allows; nothing written");
    return false;
  }
  if (run.outcome != CostedExport::Outcome::kExported) {
    // The engine has said why; a cell the target cannot hold also depends on the size asked for.
    const int cell = stack.cellHeight();
    if (!g_fontName.empty() && (cell < 1 || cell > kMaxGlyphHeight)) {
      say.Fail(std::string("at ") + (options.lfHeight < 0 ? "--size " : "--cell-height ") +
               std::to_string(std::abs(options.lfHeight)) + " the font's cell is " +
               std::to_string(cell) + " pixels high; the target holds 1 to " +
               std::to_string(kMaxGlyphHeight));
    } else {
      say.Fail("");
    }
    return false;
  }
  result.cost = run.cost;
  result.cellHeight = stack.cellHeight();
  return true;
}

// The selection's file once more, drawn in another hinting mode, in memory.
bool ExportInMode(const Options& options, Hinting hinting, std::string* cText, std::string* error) {
  Options inMode = options;
  inMode.hinting = hinting;
  OpenedFonts fonts;
  if (!OpenFonts(inMode, &fonts, error)) return false;
  StackSurface stack(std::move(fonts.members));
  stack.Assign(RenderingOrder());
  // The user waits for one export; the comparison's own show no bar and no message.
  ExportResult ignored;
  Messages quiet(ignored);
  RunHost host(quiet, nullptr);
  GlyphSurface* const surface = g_surface;
  ExportHost* const previousHost = g_host;
  g_host = &host;
  g_surface = &stack;
  MemoryTarget target(cText);
  const ExportOutcome outcome = RunExportWithOutcome(target);
  g_surface = surface;
  g_host = previousHost;
  if (outcome != ExportOutcome::kExported) {
    *error = std::string("the ") + HintingModeName(hinting) + " panel's export failed";
    return false;
  }
  return true;
}

bool ReadBack(const std::string& cText, const std::string& shownAs, GeneratedFont* font,
              std::string* error) {
  font->AcceptFontType(g_fontType);
  return font->ReadText(cText, shownAs, g_fontName, error);
}

// The preview of a generated file: the sheet of every glyph, or the text lines drawn through it.
bool DrawPanel(const Options& options, const std::string& cText, const std::string& shownAs,
               const std::vector<std::string>& previewLines, const std::set<unsigned>& edited,
               GrayPicture* picture, std::vector<std::string>* missing, std::string* error) {
  if (options.previewTexts.empty() && !options.previewTextFile) {
    std::vector<FileGlyph> glyphs = GlyphRecordsOfText(cText, g_fontName);
    for (FileGlyph& glyph : glyphs) glyph.edited = edited.count(glyph.code) > 0;
    return DrawPreview(glyphs, options.previewScale, picture, error);
  }
  GeneratedFont font;
  return ReadBack(cText, shownAs, &font, error) &&
         DrawTextPreview(font, previewLines, options.previewScale, picture, missing, error);
}

// One panel per hinting mode, each drawn from a file exported in that mode: the file itself for the
// mode asked for, exports in memory for the others. Wide pictures (text lines, a sheet of a few
// glyphs) lie one under the other, tall ones (a sheet of thousands) side by side.
bool DrawHintingComparison(const Options& options, const std::string& cText,
                           const std::vector<std::string>& previewLines, GrayPicture* picture,
                           ExportResult& result, std::string* error) {
  const Hinting asked = HintingOf(options);
  std::vector<PreviewPanel> panels;
  std::string names;
  for (const Hinting hinting : kComparedHintings) {
    std::string inMode;
    if (hinting != asked && !ExportInMode(options, hinting, &inMode, error)) return false;
    PreviewPanel panel{HintingModeName(hinting), {}};
    std::vector<std::string> lacking;
    if (!DrawPanel(options, hinting == asked ? cText : inMode, result.fileName, previewLines,
                   result.editedCodes, &panel.picture, &lacking, error)) {
      return false;
    }
    if (hinting == asked) result.previewMissing = std::move(lacking);
    names += (names.empty() ? "" : ", ") + panel.label;
    panels.push_back(std::move(panel));
  }
  const GrayPicture& first = panels.front().picture;
  const bool sideBySide = first.height > first.width;
  if (!DrawPanels(panels, sideBySide ? PanelLayout::kSideBySide : PanelLayout::kStacked, picture,
                  error)) {
    return false;
  }
  result.previewLayout = (sideBySide ? "left to right: " : "top to bottom: ") + names;
  return true;
}

bool MakePreview(const Options& options, const std::string& cText,
                 const std::vector<std::string>& previewLines, ExportResult& result,
                 std::string* png, std::string* error) {
  GrayPicture picture;
  const bool drawn =
      options.compareHinting
          ? DrawHintingComparison(options, cText, previewLines, &picture, result, error)
          : DrawPanel(options, cText, result.fileName, previewLines, result.editedCodes, &picture,
                      &result.previewMissing, error);
  return drawn && EncodeGrayPng(picture.width, picture.height, picture.pixels, png, error);
}

// The files the options ask for, their bytes still to come: the generated file first.
std::vector<ExportFile> PlannedFiles(const Options& options, const std::string& fileName) {
  std::vector<ExportFile> files;
  const std::string source =
      options.outputDir ? Utf8FromPath(PathFromUtf8(*options.outputDir) / PathFromUtf8(fileName))
                        : fileName;
  files.push_back({ExportFile::Kind::kSource, source, {}});
  if (options.preview) files.push_back({ExportFile::Kind::kPreview, *options.preview, {}});
  if (options.bdf) files.push_back({ExportFile::Kind::kBdf, *options.bdf, {}});
  if (options.depfile) files.push_back({ExportFile::Kind::kDependencies, *options.depfile, {}});
  if (options.report) files.push_back({ExportFile::Kind::kReport, *options.report, {}});
  return files;
}

ExportFile* FileOf(std::vector<ExportFile>& files, ExportFile::Kind kind) {
  for (ExportFile& file : files) {
    if (file.kind == kind) return &file;
  }
  return nullptr;
}

// Everything after the fonts and the characters: the names, the run and the files made from it.
// Returns true when a refusal keeps its report: it says why.
bool ExportSelection(const ExportRequest& request, StackSurface& stack, const std::string& nameGbk,
                     const std::vector<std::string>& inputs,
                     const std::vector<std::string>& previewLines, std::string reportText,
                     const std::set<unsigned>& reverted, const std::string& nothingToExport,
                     ExportResult& result, Messages& say) {
  const Options& options = request.options;
  g_surface = &stack;
  ArgumentField field(nameGbk);
  if (!PrepareFontName(field, options.lfHeight)) {
    say.Fail("");
    return false;
  }
  result.fontName = g_fontName;
  result.fileName = g_outputPath;
  result.files = PlannedFiles(options, g_outputPath);
  std::vector<std::string> written;
  for (const ExportFile& file : result.files) {
    if (file.kind == ExportFile::Kind::kSource || file.kind == ExportFile::Kind::kBdf)
      written.push_back(file.path);
  }
  const HandEdits edits = CheckHandEdits(stack, RenderingOrder(), reverted, written);
  if (!edits.refusal.empty()) {
    say.Fail(edits.refusal);
    return false;
  }
  result.fromEditFiles = edits.fromFiles;
  result.editedCodes = edits.edited;
  if (ExportFile* report = FileOf(result.files, ExportFile::Kind::kReport)) {
    report->bytes = std::move(reportText);
    if (!edits.reportLines.empty()) {
      report->bytes += "\nGlyphs finished by hand that this export keeps:\n";
      for (const std::string& line : edits.reportLines) report->bytes += "  " + line + "\n";
    }
  }
  std::string error;
  std::size_t failed = 0;
  if (request.prepareFiles && !request.prepareFiles(result.files, &failed, &error)) {
    if (result.files[failed].kind == ExportFile::Kind::kSource)
      say.Add(ExportMessage::Kind::kRun,
              std::string(kRunFailedCaption) + ": " + kOpenFailedMessage);
    say.Fail(error);
    return false;
  }
  std::string cText;
  if (!RunIntoMemory(options, stack, result, say, nothingToExport, &cText)) return false;
  const MissingGlyphs missing = ReportFonts(stack, options, result, say);
  ExportFile* report = FileOf(result.files, ExportFile::Kind::kReport);
  if (report) report->bytes += MissingGlyphReport(missing);
  if (options.strict && options.selectsText() && !missing.characters.empty()) {
    // The target would show a box where the texts need a character: as bad as leaving it out.
    say.Fail("--strict: " + std::to_string(missing.characters.size()) +
             " character(s) the texts need have no glyph in any font of the stack (listed "
             "above); nothing written");
    if (report) result.files = {*report};
    return report != nullptr;
  }
  for (const std::string& note : edits.notes) say.Note(note);
  for (const std::string& warning : edits.warnings) say.Warn(warning);
  ReportRights(stack, options, say);

  if (ExportFile* preview = FileOf(result.files, ExportFile::Kind::kPreview)) {
    if (!MakePreview(options, cText, previewLines, result, &preview->bytes, &error)) {
      say.Fail(error);
      return false;
    }
  }
  if (ExportFile* bdf = FileOf(result.files, ExportFile::Kind::kBdf)) {
    GeneratedFont font;
    if (!ReadBack(cText, result.fileName, &font, &error)) {
      say.Fail(error);
      return false;
    }
    bdf->bytes = BdfText(font, BdfSetup{stack.ascent()});
  }
  if (ExportFile* depfile = FileOf(result.files, ExportFile::Kind::kDependencies)) {
    depfile->bytes = DependencyText(result.files.front().path, inputs);
  }
  result.files.front().bytes = std::move(cText);
  result.status = kExported;
  return false;
}

}  // namespace

std::string DescribedPath(const ExportFile& file) { return NativeAbsolutePath(file.path); }

const ExportFile* ExportResult::File(ExportFile::Kind kind) const {
  for (const ExportFile& file : files) {
    if (file.kind == kind) return &file;
  }
  return nullptr;
}

ExportResult ExportFont(const ExportRequest& request) {
  const Options& options = request.options;
  ExportResult result;
  Messages say(result);
  RunHost host(say, request.progress);
  EngineState engine(host, options);
  if (!CheckName(options, say)) return result;
  g_host = &host;
  std::vector<std::string> previewLines;
  if (!ReadPreviewLines(options, &previewLines, say)) return result;
  OpenedFonts fonts;
  std::string error;
  if (!OpenFonts(options, &fonts, &error)) return say.Fail(error);
  for (std::string& note : fonts.notes) say.Note(std::move(note));
  std::string firstName = fonts.firstName;
  // A font file without a family name is named after the file.
  if (firstName.empty()) {
    firstName = Utf8FromPath(PathFromUtf8(options.fonts.front().name).stem());
  }
  const std::string name = options.name.value_or(NameOfFace(firstName));
  std::string nameGbk;
  if (!Utf8ToGbk(name, &nameGbk))
    return say.Fail("the name \"" + name + "\" has characters GBK cannot hold");

  const SelectionReport selection = SelectCodes(options);
  if (selection.status != kExported) return say.Fail(selection.error, selection.status);
  if (options.charset == Charset::kUnicode && !options.selectsText()) {
    const int drawn = SelectDrawnCodePoints(fonts.members);
    say.Note("the whole Unicode export holds the printable ASCII and the " + std::to_string(drawn) +
             " other code point(s) of the Basic Multilingual Plane that a font of the stack draws");
  }
  for (const std::string& warning : selection.warnings) say.Warn(warning);
  for (const std::string& note : selection.notes) say.Note(note);
  if (!selection.sourceSummary.empty()) say.Note(selection.sourceSummary);
  result.leftOut = selection.leftOut;
  const std::string reportText =
      options.report ? selection.leftOut.ReportText(options.charset) : "";
  if (options.strict && !selection.leftOut.empty()) {
    // The report is written all the same: it lists what the refusal is about.
    if (options.report)
      result.files.push_back({ExportFile::Kind::kReport, *options.report, reportText});
    return say.Fail("--strict: " + std::to_string(selection.leftOut.size()) +
                    " character(s) or byte sequence(s) of the texts are left out (listed above); "
                    "nothing written");
  }

  // What the file is made of, for the dependency list.
  std::vector<std::string> inputs;
  for (const auto& member : fonts.members) {
    if (!member->FilePath().empty()) inputs.push_back(AbsolutePath(member->FilePath()));
  }
  for (const std::string& file : selection.readFiles) inputs.push_back(AbsolutePath(file));
  std::set<unsigned> reverted;
  if (!RevertedCodes(options.revert, &reverted, &error)) return say.Fail(error, kBadUsage);
  StackSurface stack(std::move(fonts.members));
  stack.Assign(RenderingOrder(), reverted);
  if (!stack.cellConflict().empty()) return say.Fail(stack.cellConflict());

  const bool keepReport =
      ExportSelection(request, stack, nameGbk, inputs, previewLines, reportText, reverted,
                      NothingToExportText(options, selection), result, say);
  // A failed export writes nothing at all, but the report of a refusal that says why.
  if (!result.exported() && !keepReport) result.files.clear();
  return result;
}

}  // namespace gw::cli

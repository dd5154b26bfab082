// The command's run: fonts, characters, name, budget, export, then what the user should know.
#include "command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "bdf_member.h"
#include "bdf_writer.h"
#include "build_step.h"
#include "code_selection.h"
#include "console.h"
#include "console_host.h"
#include "costed_export.h"
#include "export_run.h"
#include "export_state.h"
#include "face_choice.h"
#include "file_read.h"
#include "flash_cost.h"
#include "font_naming.h"
#include "gbk.h"
#include "generated_member.h"
#include "glyph_records.h"
#include "platform.h"
#include "preview.h"
#include "selection.h"
#include "stack_surface.h"
#include "version.h"

namespace gw::cli {
namespace {

constexpr std::size_t kListedCodes = 20;
constexpr std::size_t kMaxPreviewTextBytes = std::size_t{1} << 20;

int Fail(const std::string& message, int status = kFailed) {
  WriteErr("glyphwright: " + message + "\n");
  return status;
}

void Say(const Options& options, const std::string& line) {
  if (!options.quiet) WriteErr("glyphwright: " + line + "\n");
}

void Warn(const std::string& line) { WriteErr("glyphwright: warning: " + line + "\n"); }

class ArgumentField final : public NameField {
 public:
  explicit ArgumentField(std::string gbk) : text_(std::move(gbk)) {}
  std::string Text() override { return text_; }
  void SetText(std::string_view gbkText) override { text_ = gbkText; }

 private:
  std::string text_;
};

std::string CodeList(const std::vector<unsigned>& codes) {
  std::string list;
  for (std::size_t i = 0; i < codes.size() && i < kListedCodes; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%04x", codes[i]);
    list += (i ? " " : "") + std::string(code);
  }
  if (codes.size() > kListedCodes)
    list += " and " + std::to_string(codes.size() - kListedCodes) + " more";
  return list;
}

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

// The preview's lines: each --preview-text, or the lines of the file; they must be UTF-8.
int ReadPreviewLines(const Options& options, std::vector<std::string>* lines) {
  std::string text;
  for (const std::string& line : options.previewTexts) text += line + "\n";
  if (options.previewTextFile) {
    std::string error;
    if (!ReadWholeFile(*options.previewTextFile, kMaxPreviewTextBytes, "the preview text file",
                       &text, &error)) {
      return Fail(error);
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  }
  GbkText checked;
  std::size_t badOffset = 0;
  if (!TextToGbk(text, &checked, &badOffset)) {
    return Fail("the preview text is not valid UTF-8 (at byte " + std::to_string(badOffset) + ")",
                kBadUsage);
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
  return kExported;
}

std::string FlashCostText(const FlashCost& cost) {
  return "flash on a 32-bit target: bitmaps " + std::to_string(cost.bitmapBytes) +
         " bytes, character table " + std::to_string(cost.charInfoBytes) + " (" +
         std::to_string(cost.glyphs) + " entries), ranges " + std::to_string(cost.rangeBytes) +
         " (" + std::to_string(cost.ranges) + "), descriptor " +
         std::to_string(cost.descriptorBytes) + "; total " + std::to_string(cost.total()) +
         " bytes (the descriptor as the usual target header declares GUI_FONT)";
}

// Firmware carries the glyphs it shows, so a font's own limits on embedding matter.
void ReportRights(const StackSurface& stack, const Options& options) {
  for (std::size_t i = 0; i < stack.members().size(); ++i) {
    if (stack.glyphsPerMember()[i] == 0) continue;
    const FontMember& font = *stack.members()[i];
    const EmbeddingRights rights = font.Rights();
    const std::uint16_t usage = rights.fsType & 0x000F;
    char fsType[8];
    std::snprintf(fsType, sizeof fsType, "0x%04x", rights.fsType);
    const std::string which = font.FamilyName() + " (OS/2 fsType " + fsType + ")";
    if (rights.known && (usage & 0x0002) && !(usage & 0x000C)) {
      Warn(which + " forbids embedding: ship its glyphs only with the foundry's permission");
    } else if (rights.known && (usage & 0x000C)) {
      Warn(which + " allows embedding only in documents (" +
           ((usage & 0x0008) ? "editable" : "preview and print") +
           "): check its licence before shipping its glyphs in firmware");
    }
    if (rights.known && (rights.fsType & 0x0100) && options.selectsText()) {
      Warn(which + " forbids subsetting, and this export holds only some of its glyphs");
    }
    if (options.verbose && !rights.copyright.empty()) {
      Say(options, font.FamilyName() + ": " + rights.copyright);
    }
  }
}

void ReportFonts(const StackSurface& stack, const Options& options) {
  const auto& members = stack.members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    Say(options, members[i]->FamilyName() + " at " + members[i]->SizeDescription() + " drew " +
                     std::to_string(stack.glyphsPerMember()[i]) + " glyph(s)");
  }
  // DEL has no glyph in most fonts, and no text draws it.
  std::vector<unsigned> missing;
  for (const unsigned code : stack.missingCodes()) {
    if (code != 0x7F) missing.push_back(code);
  }
  if (!missing.empty()) {
    const FontMember& shown = stack.missingGlyphFont();
    Warn(std::to_string(missing.size()) + " code(s) have no glyph in " +
         (members.size() > 1 ? "any font of the stack" : members.front()->FamilyName()) +
         (!shown.DrawsMissingGlyph() ? " and are left empty"
          : members.size() > 1       ? " and show " + shown.FamilyName() + "'s missing-glyph shape"
                                     : " and show its missing-glyph shape") +
         ": " + CodeList(missing));
  }
}

// The path against the current folder, in the platform's own form; as given when that fails.
std::string NativeAbsolutePath(const std::string& utf8Path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(utf8Path), error);
  return error ? utf8Path : Utf8FromPath(absolute);
}

// The fonts of the stack in priority order, the default face when the options name none.
bool OpenFonts(const Options& options, OpenedFonts* fonts, std::string* error) {
  std::vector<FontRequest> requests = options.fonts;
  if (requests.empty()) requests.push_back({false, kDefaultFace, 0});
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
      fonts->members.push_back(std::move(bdf));
    } else if (!OpenFont(request, options, fonts, error)) {
      return false;
    }
  }
  const FontRequest& first = requests.front();
  fonts->firstName = first.isFile ? fonts->members.front()->FamilyName() : first.name;
  return true;
}

void WarnMissingPreviewText(const std::vector<std::string>& missing) {
  if (missing.empty()) return;
  std::string list;
  for (const std::string& character : missing)
    list += (list.empty() ? "\"" : " \"") + character + "\"";
  Warn(std::to_string(missing.size()) +
       " character(s) of the preview text are not in the file and show as marked boxes: " + list);
}

int WritePreviewPicture(const Options& options, const std::string& picture,
                        const std::vector<std::string>& previewLines) {
  std::string error;
  std::vector<std::string> missing;
  bool written = false;
  // An empty text file still asks for the text picture, not for the sheet of every glyph.
  if (options.previewTexts.empty() && !options.previewTextFile) {
    std::vector<FileGlyph> glyphs;
    written = ReadGlyphRecords(g_outputPath, g_fontName, &glyphs, &error) &&
              WritePreview(glyphs, picture, options.previewScale, &error);
  } else {
    written = WriteTextPreview(g_outputPath, g_fontName, previewLines, picture,
                               options.previewScale, &missing, &error);
  }
  if (!written) return Fail(error);
  WarnMissingPreviewText(missing);
  Say(options, "preview " + picture);
  return kExported;
}

// The comparison's exports in the other modes, kept out of the user's folders and removed with
// the folder whichever way the run ends.
class PrivateExports {
 public:
  PrivateExports() = default;
  PrivateExports(const PrivateExports&) = delete;
  PrivateExports& operator=(const PrivateExports&) = delete;
  ~PrivateExports() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(PathFromUtf8(folder_), ignored);
  }
  bool Make(std::string* error) { return MakePrivateFolder(&folder_, error); }
  std::string File(const std::string& name) const {
    return Utf8FromPath(PathFromUtf8(folder_) / PathFromUtf8(name));
  }

 private:
  std::string folder_;
};

// Exports the selection under the file's name once more, drawn in another hinting mode, to path.
bool ExportInMode(const Options& options, Hinting hinting, const std::string& path,
                  std::string* error) {
  Options inMode = options;
  inMode.hinting = hinting;
  OpenedFonts fonts;
  if (!OpenFonts(inMode, &fonts, error)) return false;
  StackSurface stack(std::move(fonts.members));
  stack.Assign(RenderingOrder());
  // The user waits for one export; the comparison's own show no bar.
  ConsoleHost host(true);
  g_host = &host;
  g_surface = &stack;
  const auto target = MakeOutputTarget(path);
  const bool exported = RunExport(*target);
  g_surface = nullptr;
  g_host = nullptr;
  if (!exported) {
    *error = std::string("the ") + HintingModeName(hinting) + " panel's export failed" +
             (target->FailureReason().empty() ? "" : ": " + target->FailureReason());
  }
  return exported;
}

// The preview of a generated file, as WritePreviewPicture draws it.
bool DrawPanel(const Options& options, const std::string& cFile,
               const std::vector<std::string>& previewLines, GrayPicture* picture,
               std::vector<std::string>* missing, std::string* error) {
  if (options.previewTexts.empty() && !options.previewTextFile) {
    std::vector<FileGlyph> glyphs;
    return ReadGlyphRecords(cFile, g_fontName, &glyphs, error) &&
           DrawPreview(glyphs, options.previewScale, picture, error);
  }
  return DrawTextPreview(cFile, g_fontName, previewLines, options.previewScale, picture, missing,
                         error);
}

// The written file's glyphs as a BDF font, replaced the way the export's own file is.
int WriteBdf(const std::string& path, const StackSurface& stack, const Options& options) {
  GeneratedFont font;
  std::string error;
  if (!font.Read(g_outputPath, g_fontName, &error)) return Fail(error);
  const std::string text = BdfText(font, BdfSetup{std::abs(options.lfHeight), stack.ascent()});
  const auto target = MakeOutputTarget(path);
  if (!target->Open() || !target->Write(text) || !target->Commit()) {
    target->Abandon();
    const std::string reason = target->FailureReason();
    return Fail("cannot write the BDF font '" + path + "'" + (reason.empty() ? "" : ": " + reason));
  }
  Say(options, "BDF font " + path);
  return kExported;
}

// One panel per hinting mode, each drawn from a file exported in that mode: the written file for
// the mode asked for, private exports for the others. Wide pictures (text lines, a sheet of a few
// glyphs) lie one under the other, tall ones (a sheet of thousands) side by side.
int WriteHintingComparison(const Options& options, const std::string& picture,
                           const std::vector<std::string>& previewLines) {
  PrivateExports exports;
  std::string error;
  if (!exports.Make(&error)) return Fail("cannot compare the hinting modes: " + error);
  const Hinting asked = HintingOf(options);
  std::vector<PreviewPanel> panels;
  std::vector<std::string> missing;
  std::string names;
  for (const Hinting hinting : kComparedHintings) {
    std::string cFile = g_outputPath;
    if (hinting != asked) {
      cFile = exports.File(std::string(HintingModeName(hinting)) + ".c");
      if (!ExportInMode(options, hinting, cFile, &error)) return Fail(error);
    }
    PreviewPanel panel{HintingModeName(hinting), {}};
    std::vector<std::string> lacking;
    if (!DrawPanel(options, cFile, previewLines, &panel.picture, &lacking, &error))
      return Fail(error);
    if (hinting == asked) missing = std::move(lacking);
    names += (names.empty() ? "" : ", ") + panel.label;
    panels.push_back(std::move(panel));
  }
  const GrayPicture& first = panels.front().picture;
  const bool sideBySide = first.height > first.width;
  if (!WritePanels(panels, sideBySide ? PanelLayout::kSideBySide : PanelLayout::kStacked, picture,
                   &error)) {
    return Fail(error);
  }
  WarnMissingPreviewText(missing);
  Say(options, "preview " + picture + ": the hinting modes " +
                   (sideBySide ? "left to right: " : "top to bottom: ") + names);
  return kExported;
}

// The list of what was left out, written whole or not at all.
int WriteReport(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  std::error_code error;
  {
    std::ofstream out(PathFromUtf8(temporary), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::filesystem::remove(PathFromUtf8(temporary), error);
      return Fail("cannot write the report '" + path + "'");
    }
  }
  std::filesystem::rename(PathFromUtf8(temporary), PathFromUtf8(path), error);
  if (error) {
    std::filesystem::remove(PathFromUtf8(temporary), error);
    return Fail("cannot write the report '" + path + "'");
  }
  return kExported;
}

// A --name the file and identifiers can't be formed from is bad usage, found before any work.
int CheckName(const Options& options) {
  if (!options.name) return kExported;
  std::string gbk;
  if (!Utf8ToGbk(*options.name, &gbk)) {
    return Fail("the name \"" + *options.name + "\" has characters GBK cannot hold", kBadUsage);
  }
  ConsoleHost host(true);
  g_host = &host;
  ArgumentField field(gbk);
  const bool named = PrepareFontName(field, options.lfHeight);
  g_host = nullptr;
  g_fontName.clear();
  g_outputPath.clear();
  if (named) return kExported;
  return Fail(
      "--name must hold letters, digits and '_' (other characters become '_'), no Chinese, and "
      "with '_' and the size at most " +
          std::to_string(kMaxFontNameLength) + " characters",
      kBadUsage);
}

}  // namespace

int RunCommand(const Options& options) {
  if (const int status = CheckName(options); status != kExported) return status;
  std::vector<std::string> previewLines;
  if (const int status = ReadPreviewLines(options, &previewLines); status != kExported) {
    return status;
  }
  OpenedFonts fonts;
  std::string error;
  if (!OpenFonts(options, &fonts, &error)) return Fail(error);
  for (const std::string& note : fonts.notes) Say(options, note);
  std::string firstName = fonts.firstName;
  // A font file without a family name is named after the file.
  if (firstName.empty()) {
    firstName = Utf8FromPath(PathFromUtf8(options.fonts.front().name).stem());
  }
  const std::string name = options.name.value_or(NameOfFace(firstName));
  std::string nameGbk;
  if (!Utf8ToGbk(name, &nameGbk))
    return Fail("the name \"" + name + "\" has characters GBK cannot hold");

  const SelectionReport selection = SelectCodes(options);
  if (selection.status != kExported) return Fail(selection.error, selection.status);
  for (const std::string& warning : selection.warnings) Warn(warning);
  if (!selection.sourceSummary.empty()) Say(options, selection.sourceSummary);
  if (options.report) {
    const int status = WriteReport(
        *options.report, selection.leftOut.ReportText(options.charset == CharsetOption::kGbk));
    if (status != kExported) return status;
  }
  if (options.strict && !selection.leftOut.empty()) {
    return Fail("--strict: " + std::to_string(selection.leftOut.size()) +
                " character(s) or byte sequence(s) of the texts are left out (listed above); "
                "nothing written");
  }

  // What the file is made of, absolute before the output folder becomes the current one.
  std::vector<std::string> inputs;
  for (const auto& member : fonts.members) {
    if (!member->FilePath().empty()) inputs.push_back(AbsolutePath(member->FilePath()));
  }
  for (const std::string& file : selection.readFiles) inputs.push_back(AbsolutePath(file));
  StackSurface stack(std::move(fonts.members));
  stack.Assign(RenderingOrder());
  if (!stack.cellConflict().empty()) return Fail(stack.cellConflict());

  // The comparison opens the fonts again once the output folder is the current one.
  Options compared = options;
  for (FontRequest& font : compared.fonts) {
    if (font.isFile) font.name = AbsolutePath(font.name);
  }
  std::string picture;
  if (options.preview) picture = NativeAbsolutePath(*options.preview);
  std::string depfile;
  if (options.depfile) depfile = NativeAbsolutePath(*options.depfile);
  std::string bdf;
  if (options.bdf) bdf = NativeAbsolutePath(*options.bdf);
  if (options.outputDir) {
    std::error_code changed;
    std::filesystem::current_path(PathFromUtf8(*options.outputDir), changed);
    if (changed) {
      return Fail("cannot use the output folder '" + *options.outputDir +
                  "': " + changed.message());
    }
  }

  ConsoleHost host(options.quiet);
  g_host = &host;
  g_surface = &stack;
  if (options.includeHeader) g_includeHeader = *options.includeHeader;
  ArgumentField field(nameGbk);
  bool exported = PrepareFontName(field, options.lfHeight);
  FlashCost cost;
  std::string targetReason;
  bool unchanged = false;
  if (exported) {
    const CostedExport run =
        ExportWithCost(options.maxBytes, [] { return MakeOutputTarget(g_outputPath); });
    if (run.outcome == CostedExport::Outcome::kOverBudget) {
      g_surface = nullptr;
      g_host = nullptr;
      return Fail("the export needs " + std::to_string(run.cost.total()) + " bytes, " +
                  std::to_string(run.cost.total() - *options.maxBytes) + " more than --max-bytes " +
                  std::to_string(*options.maxBytes) + " allows; nothing written");
    }
    exported = run.outcome == CostedExport::Outcome::kExported;
    cost = run.cost;
    targetReason = run.targetReason;
    unchanged = run.unchanged;
  }
  host.EndProgressLine();
  g_surface = nullptr;
  g_host = nullptr;
  if (!exported) {
    if (!targetReason.empty()) Fail(targetReason);
    // The engine has said why; a cell the target cannot hold also depends on the size asked for.
    if (const int cell = stack.cellHeight();
        !g_fontName.empty() && (cell < 1 || cell > kMaxGlyphHeight)) {
      Fail(std::string("at ") + (options.lfHeight < 0 ? "--size " : "--cell-height ") +
           std::to_string(std::abs(options.lfHeight)) + " the font's cell is " +
           std::to_string(cell) + " pixels high; the target holds 1 to " +
           std::to_string(kMaxGlyphHeight));
    }
    return kFailed;
  }

  const std::string written = NativeAbsolutePath(g_outputPath);
  ReportFonts(stack, options);
  ReportRights(stack, options);
  if (!options.quiet) {
    WriteOut(std::string("glyphwright: ") + (unchanged ? "unchanged " : "wrote ") + written +
             " (font " + g_fontName + ", " + std::to_string(cost.glyphs) + " glyphs, cell height " +
             std::to_string(stack.cellHeight()) + ")\n");
    WriteOut("glyphwright: " + FlashCostText(cost) + "\n");
  }
  if (!picture.empty()) {
    const int status = options.compareHinting
                           ? WriteHintingComparison(compared, picture, previewLines)
                           : WritePreviewPicture(options, picture, previewLines);
    if (status != kExported) return status;
  }
  if (!bdf.empty()) {
    if (const int status = WriteBdf(bdf, stack, options); status != kExported) return status;
  }
  if (!depfile.empty() && !WriteDependencyFile(depfile, written, inputs, &error)) {
    return Fail(error);
  }
  return kExported;
}

int RunCommandLine(int argc, const char* const* argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    WriteErr("glyphwright: " + error + "\nTry 'glyphwright --help'.\n");
    return kBadUsage;
  }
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

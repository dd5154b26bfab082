// Generated files and BDF fonts edited the way people edit them, given back to the glyphwright
// command as the first font of a stack in front of a real font, into a folder that holds a
// previous export.
//
// The input is an edit script, not the file: byte 0 bit 0 chooses the file (0: the generated
// file, 1: its BDF copy), both written once by the command from DejaVu Sans Mono; then each group
// of four bytes is one edit of a line that matters (a row, a table entry, a range record, the
// descriptor; BDF rows, DWIDTH, BBX, ENCODING and the cell's properties): flip or retype a
// pixel, delete, duplicate, swap, join or cut the line, change one of its numbers, put a
// missing-glyph mark above it, add a byte group or a stray byte. So nearly every input is a file
// a person could leave, and reaches the readers' strict checks rather than their syntax.
//
// What must hold: the command ends with status 1 and a message naming the file's line
// (FILE:LINE:), or a cell the stack can't share, and the previous export kept byte for byte with
// nothing else in the folder; or with status 0 and one whole export that reads back, in which
// every glyph the edited generated file holds and doesn't mark as missing is the file's own, and
// a sample of which compiles and walks (GW_FUZZ_COMPILE_EVERY, default 50). Never a crash.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "c_initializers.h"
#include "ccheck.h"
#include "command_run.h"
#include "fuzz_support.h"
#include "generated_font.h"
#include "missing_glyph_mark.h"
#include "output_folder.h"

namespace gw::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFontName = "Edit_12";
// Letters of several widths and one below the baseline, a blank and a code the face lacks.
constexpr const char* kText = "Ag~ 0W\xE5\x95\x8A";
constexpr std::size_t kMaxEdits = 8;

struct Tally {
  long inputs = 0, cFiles = 0, bdfFiles = 0, pastSyntax = 0, exported = 0, refusedAtLine = 0,
       cellConflicts = 0, ownGlyphsChecked = 0, compiled = 0;
  Losses losses;
  fs::path scratch;
  ~Tally() {
    std::fprintf(
        stderr,
        "edited fonts: %ld inputs (%ld generated files, %ld BDF), %ld past the C or BDF "
        "syntax to the strict checks (%.0f%%); %ld exported (%ld glyphs of the edited "
        "file compared, %ld compiled and walked), %ld refused at a line, %ld cell "
        "conflicts; files lost %ld\n",
        inputs, cFiles, bdfFiles, pastSyntax,
        inputs ? 100.0 * static_cast<double>(pastSyntax) / static_cast<double>(inputs) : 0.0,
        exported, ownGlyphsChecked, compiled, refusedAtLine, cellConflicts, losses.count());
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
    EndRun("edited_font_fuzzer", losses.count(),
           {{exported > 0, "exported an edited font"},
            {refusedAtLine > 0, "refused an edited font at its line"}});
  }
};
Tally g_tally;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> CommandFor(const std::string& font, const fs::path& out) {
  return {"--font", font,     "--font", kFace,          "--size",     "12",     "--name",
          "Edit",   "--text", kText,    "--output-dir", out.string(), "--quiet"};
}

// The unedited files: the command's own export of the face, and its BDF copy.
struct Bases {
  fs::path folder;
  std::string c, bdf;
};

const Bases& TheBases() {
  static const Bases bases = [] {
    Bases made;
    made.folder = fs::temp_directory_path() / ("gw-fuzz-edited-" + std::to_string(getpid()));
    for (const char* sub : {"base", "out", "edited"}) fs::create_directories(made.folder / sub);
    g_tally.scratch = made.folder;
    std::vector<std::string> args = CommandFor(kFace, made.folder / "base");
    args.erase(args.begin(), args.begin() + 2);  // the face alone
    args.insert(args.end(), {"--bdf", (made.folder / "base" / "Edit.bdf").string()});
    const CommandOutcome outcome = RunGlyphwright(args);
    Require(outcome.status == 0, "the base export failed: " + outcome.messages);
    made.c = ReadAll(made.folder / "base" / (std::string(kFontName) + ".c"));
    made.bdf = ReadAll(made.folder / "base" / "Edit.bdf");
    return made;
  }();
  return bases;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool Matters(const std::string& line, bool bdf) {
  if (bdf) {
    static const std::regex keyword(
        "^(DWIDTH|BBX|ENCODING|FONT_ASCENT|FONT_DESCENT|CHARS|BITMAP|ENDCHAR|DEFAULT_CHAR) ?.*");
    return std::regex_match(line, keyword) ||
           (!line.empty() && line.find_first_not_of("0123456789ABCDEF") == std::string::npos);
  }
  return line.find("XX") != std::string::npos || line.find("__") != std::string::npos ||
         line.rfind("{ ", 0) == 0 || line.find("GUI_FLASH") != std::string::npos ||
         line.find("0x") != std::string::npos || line.rfind("      ", 0) == 0;
}

// The number tokens of a line: where each starts and how long it is.
std::vector<std::pair<std::size_t, std::size_t>> Numbers(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t at = 0; at < line.size();) {
    if (std::isdigit(static_cast<unsigned char>(line[at])) &&
        (at == 0 || !std::isalnum(static_cast<unsigned char>(line[at - 1])))) {
      std::size_t end = at;
      while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) ++end;
      found.emplace_back(at, end - at);
      at = end;
    } else {
      ++at;
    }
  }
  return found;
}

void ApplyEdit(std::vector<std::string>& lines, bool bdf, const std::uint8_t* edit) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (Matters(lines[i], bdf)) candidates.push_back(i);
  if (candidates.empty()) return;
  const std::size_t index = candidates[(edit[1] << 8 | edit[2]) % candidates.size()];
  std::string& line = lines[index];
  const std::uint8_t arg = edit[3];
  const std::size_t column = line.empty() ? 0 : arg % line.size();
  switch (edit[0] % 10) {
    case 0:  // a pixel flipped, or the digit under it changed
      if (line.empty()) break;
      if (line[column] == 'X' || line[column] == '_')
        line[column] = line[column] == 'X' ? '_' : 'X';
      else
        line[column] = "0123456789ABCDEFG X_"[arg % 20];
      break;
    case 1:
      lines.erase(lines.begin() + static_cast<long>(index));
      break;
    case 2:
      lines.insert(lines.begin() + static_cast<long>(index), line);
      break;
    case 3: {  // a number made a little larger or smaller, or any byte-sized value
      const auto numbers = Numbers(line);
      if (numbers.empty()) break;
      const auto [at, length] = numbers[arg % numbers.size()];
      const long old = std::strtol(line.substr(at, length).c_str(), nullptr, 0);
      const long changed = (arg & 0x80) ? arg & 0x7F : old + static_cast<long>(arg % 7) - 3;
      line.replace(at, length, std::to_string(std::max(changed, 0L)));
      break;
    }
    case 4:
      lines.insert(lines.begin() + static_cast<long>(index),
                   bdf ? "COMMENT hand-edited" : std::string(cli::kMissingGlyphMark));
      break;
    case 5:
      line.resize(column);
      break;
    case 6:
      line.insert(column, 1, static_cast<char>(arg));
      break;
    case 7:
      if (index + 1 < lines.size()) std::swap(line, lines[index + 1]);
      break;
    case 8:
      if (index + 1 < lines.size()) {
        line += lines[index + 1];
        lines.erase(lines.begin() + static_cast<long>(index) + 1);
      }
      break;
    default:
      line += bdf ? "0" : "XXXXXXXX,";
      break;
  }
}

std::string EditedText(const std::string& base, bool bdf, const std::uint8_t* data,
                       std::size_t size) {
  std::vector<std::string> lines = SplitLines(base);
  for (std::size_t at = 1, edits = 0; at + 4 <= size && edits < kMaxEdits; at += 4, ++edits)
    ApplyEdit(lines, bdf, data + at);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool ParsesAsC(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string error;
  return cli::ReadCDefinitions(
      in, [](cli::CDefinition&&, std::string*) { return true; }, &error);
}

// Faults in the file's frame, found before any glyph's rows, numbers or cell are looked at.
bool IsBdfFrameFault(const std::string& message) {
  for (const char* frame : {"does not start with STARTFONT", "the file ends", "before CHARS",
                            "before ENDPROPERTIES", "where a glyph should start", "ENDCHAR missing",
                            "before the glyph's BITMAP", "of a glyph without"}) {
    if (message.find(frame) != std::string::npos) return true;
  }
  return false;
}

// The edited file's own glyphs (those it doesn't mark as missing) are the export's.
void CheckOwnGlyphs(const fs::path& edited, const cli::GeneratedFont& exported) {
  cli::GeneratedFont font;
  std::string error;
  Require(font.Read(edited.string(), "", &error), "an accepted file does not read: " + error);
  for (const unsigned code : exported.Codes()) {
    const cli::DriverGlyph* own = font.Find(code);
    if (!own || font.IsMarkedMissing(code)) continue;
    const cli::DriverGlyph& out = *exported.Find(code);
    Require(out.xSize == own->xSize && out.xDist == own->xDist,
            "an edited glyph's width or advance did not reach the export");
    for (unsigned y = 0; y < exported.ySize() && out.xSize; ++y)
      for (unsigned x = 0; x < out.xSize; ++x)
        Require(out.Ink(x, y) == own->Ink(x, y),
                "an edited glyph's pixel did not reach the export");
    ++g_tally.ownGlyphsChecked;
  }
}

void CheckExport(const fs::path& out, const fs::path& edited, bool bdf) {
  const fs::path written = out / (std::string(kFontName) + ".c");
  if (!IsWholeExport(ReadAll(written), kFontName)) return;  // the folder check says so
  cli::GeneratedFont exported;
  std::string error;
  Require(exported.Read(written.string(), kFontName, &error),
          "the export does not read back: " + error);
  if (!bdf) CheckOwnGlyphs(edited, exported);
  if (g_tally.exported++ % CompileEvery(50) == 0) {
    ccheck::WalkedFont walked;
    Require(ccheck::CompileAndWalk(written.string(), kFontName, &walked, &error),
            "the export fails the compile-and-walk check: " + error);
    Require(walked.glyphs.size() == exported.Codes().size(),
            "the compiled chain reaches other codes than the reader");
    ++g_tally.compiled;
  }
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const Bases& bases = TheBases();
  const bool bdf = data[0] & 1;
  const fs::path edited = bases.folder / "edited" / (bdf ? "Fixes.bdf" : "Fixes_12.c");
  const fs::path out = bases.folder / "out";
  std::ofstream(edited, std::ios::binary | std::ios::trunc)
      << EditedText(bdf ? bases.bdf : bases.c, bdf, data, size);
  EmptyFolder(out);
  std::ofstream(out / (std::string(kFontName) + ".c"), std::ios::binary) << kPreviousExport;
  ++g_tally.inputs;
  ++(bdf ? g_tally.bdfFiles : g_tally.cFiles);

  const FolderContents before = ReadFolder(out);
  const CommandOutcome outcome = RunGlyphwright(CommandFor(edited.string(), out));
  FolderChange change;
  // The file's path is the scratch folder's, with no character a pattern would take as special.
  const std::regex atLine("glyphwright: " + edited.string() + ":[0-9]+: ");
  if (outcome.status == 0) {
    change = FolderChange{std::string(kFontName) + ".c", kFontName, {}};
    CheckExport(out, edited, bdf);
    ++g_tally.pastSyntax;
  } else {
    Require(outcome.status == 1, "an edited font ended with status " +
                                     std::to_string(outcome.status) + ": " + outcome.messages);
    const bool cell =
        outcome.messages.find("-row cells, but the other fonts make") != std::string::npos;
    const bool lined = std::regex_search(outcome.messages, atLine);
    Require(cell || lined, "a refusal names no line of the file: " + outcome.messages);
    ++(cell ? g_tally.cellConflicts : g_tally.refusedAtLine);
    const bool past = cell || (bdf ? !IsBdfFrameFault(outcome.messages) : ParsesAsC(edited));
    g_tally.pastSyntax += past;
  }
  const std::string fault = FolderFault(before, ReadFolder(out), change);
  g_tally.losses.Check(fault.empty() ? ""
                                     : "status " + std::to_string(outcome.status) + ": " + fault);
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::SetCurrentInput(data, size);
  gw::fuzz::RunOne(data, size);
  return 0;
}

// glyphwright: exports a font found by fontconfig or given as a file, rendered with FreeType.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "code_selection.h"
#include "console_host.h"
#include "export_run.h"
#include "export_state.h"
#include "font_lookup.h"
#include "font_naming.h"
#include "freetype_surface.h"
#include "gbk.h"
#include "glyph_records.h"
#include "options.h"
#include "preview.h"
#include "stop_safe_target.h"

namespace gw::cli {
namespace {

constexpr int kExported = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;
constexpr std::size_t kListedCodes = 20;
// Far more than any text of the characters an export can hold, far less than a machine's memory.
constexpr std::size_t kMaxTextFileBytes = std::size_t{16} << 20;

int Fail(const std::string& message) {
  std::cerr << "glyphwright: " << message << "\n";
  return kFailed;
}

class ArgumentField final : public NameField {
 public:
  explicit ArgumentField(std::string gbk) : text_(std::move(gbk)) {}
  std::string Text() override { return text_; }
  void SetText(std::string_view gbkText) override { text_ = gbkText; }

 private:
  std::string text_;
};

std::string Utf8(std::string_view gbk) {
  std::string utf8;
  return GbkToUtf8(gbk, &utf8) ? utf8 : std::string(gbk);
}

std::string CodeList(const std::vector<unsigned>& codes) {
  std::ostringstream list;
  for (std::size_t i = 0; i < codes.size() && i < kListedCodes; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "%s0x%04x", i ? " " : "", codes[i]);
    list << code;
  }
  if (codes.size() > kListedCodes) list << " and " << codes.size() - kListedCodes << " more";
  return list.str();
}

bool InGrid(unsigned char lead, unsigned char trail) {
  return lead >= kFirstLead && lead <= kLastLead && !IsSkippedRow(lead) && trail >= kFirstTrail &&
         trail <= kLastTrail;
}

// The characters of a GBK text that no export can hold: outside ASCII and the GB2312 grid.
std::vector<std::string> OutsideGb2312(const std::string& gbk) {
  std::vector<std::string> outside;
  std::set<std::string> noted;
  auto note = [&outside, &noted](std::string character) {
    if (noted.insert(character).second) outside.push_back(std::move(character));
  };
  for (std::size_t i = 0; i < gbk.size();) {
    const std::size_t length = GbkCharacterLength(std::string_view(gbk).substr(i));
    const auto byte = static_cast<unsigned char>(gbk[i]);
    const std::string character = gbk.substr(i, length);
    i += length;
    if (byte < 0x80) {
      if ((byte < kFirstAscii || byte > kLastAscii) && byte != '\n' && byte != '\r') note(character);
    } else if (length < 2 || !InGrid(byte, static_cast<unsigned char>(character[1]))) {
      note(Utf8(character));
    }
  }
  return outside;
}

std::string Joined(const std::vector<std::string>& characters) {
  std::string text;
  for (std::size_t i = 0; i < characters.size() && i < kListedCodes; ++i) {
    const unsigned char c = characters[i][0];
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "U+%04X", c);
    text += (i ? " " : "") + (c < 0x20 ? std::string(escaped) : "\"" + characters[i] + "\"");
  }
  if (characters.size() > kListedCodes)
    text += " and " + std::to_string(characters.size() - kListedCodes) + " more";
  return text;
}

// Reads the whole text file; refuses one larger than kMaxTextFileBytes (or endless, as a device).
bool ReadTextFile(const std::string& path, std::string* content, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read the text file '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = "cannot read the text file '" + path + "': " + std::strerror(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxTextFileBytes) {
      *error = "the text file '" + path + "' is larger than " +
               std::to_string(kMaxTextFileBytes >> 20) +
               " MiB, far more than the characters an export can hold";
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  if (ok) *content = std::move(bytes);
  return ok;
}

// Fills the selection: every code, or the characters of the text (and the ASCII codes).
int Select(const Options& options) {
  if (!options.text && !options.textFile && !options.ascii) {
    SelectAll();
    return kExported;
  }
  std::string utf8 = options.text.value_or("");
  std::size_t skipped = 0;  // bytes left out at the start of the file
  if (options.textFile) {
    std::string error;
    if (!ReadTextFile(*options.textFile, &utf8, &error)) return Fail(error);
    // Editors on Windows start UTF-8 files with a byte-order mark; it is no character to export.
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) {
      utf8.erase(0, 3);
      skipped = 3;
    }
  }
  GbkText text;
  std::size_t badOffset = 0;
  if (!TextToGbk(utf8, &text, &badOffset)) {
    std::cerr << "glyphwright: the text is not valid UTF-8 (at byte " << badOffset + skipped
              << ")\n";
    return kBadUsage;
  }
  if (!text.unconvertible.empty()) {
    std::cerr << "glyphwright: warning: " << text.unconvertible.size()
              << " character(s) have no GBK code and are left out: " << Joined(text.unconvertible)
              << "\n";
  }
  if (const auto outside = OutsideGb2312(text.gbk); !outside.empty()) {
    std::cerr << "glyphwright: warning: " << outside.size()
              << " character(s) lie outside GB2312 and printable ASCII and are left out: "
              << Joined(outside) << "\n";
  }
  // The selection reads its text up to a NUL; a NUL typed in the file (listed above) is no
  // character of code page 936's pairs, so it can go without splitting one.
  std::erase(text.gbk, '\0');
  ClearAll();
  SetCharsFromText(text.gbk);
  if (options.ascii) SetAscRange(kFirstAscii, kLastAscii);
  return kExported;
}

int Run(const Options& options) {
  SurfaceSetup setup;
  setup.lfHeight = options.lfHeight;
  setup.hinting = options.hinting;
  std::string faceName;
  std::string error;
  if (options.fontFile) {
    setup.file = *options.fontFile;
    setup.faceIndex = options.faceIndex;
    if (access(setup.file.c_str(), R_OK) != 0)
      return Fail("cannot read the font file '" + setup.file + "': " + std::strerror(errno));
  } else {
    faceName = options.face.value_or(kDefaultFace);
    FontMatch match;
    if (!FindFace(faceName, &match, &error)) return Fail(error);
    setup.file = match.file;
    setup.faceIndex = match.faceIndex;
    if (!options.quiet) {
      std::cerr << "glyphwright: face \"" << faceName << "\": using " << match.family << " ("
                << match.file << ", face " << match.faceIndex << ")\n";
    }
  }
  const auto surface = FreeTypeSurface::Open(setup, &error);
  if (!surface) return Fail(error);
  if (faceName.empty()) faceName = surface->familyName();
  // A font file without a family name is named after the file.
  if (faceName.empty()) faceName = std::filesystem::path(setup.file).stem().string();

  std::string nameGbk;
  const std::string name = options.name.value_or(faceName);
  if (!Utf8ToGbk(name, &nameGbk))
    return Fail("the name \"" + name + "\" has characters GBK cannot hold");

  if (const int selected = Select(options); selected != kExported) return selected;

  std::string preview;
  if (options.preview) preview = std::filesystem::absolute(*options.preview).string();
  if (options.outputDir && chdir(options.outputDir->c_str()) != 0)
    return Fail("cannot use the output folder '" + *options.outputDir +
                "': " + std::strerror(errno));

  ConsoleHost host(options.quiet);
  g_host = &host;
  g_surface = surface.get();
  ArgumentField field(nameGbk);
  const bool named = PrepareFontName(field, options.lfHeight);
  // The run's own output, so that a user who stops it leaves no temporary file in the folder.
  StopSafeTarget target(g_outputPath);
  const bool exported = named && RunExport(target);
  host.EndProgressLine();
  g_surface = nullptr;
  g_host = nullptr;
  if (!exported) {
    // The engine has said why; a cell the target cannot hold also depends on the size asked for.
    if (const int cell = surface->cellHeight(); named && (cell < 1 || cell > kMaxGlyphHeight)) {
      std::cerr << "glyphwright: at " << (options.lfHeight < 0 ? "--size " : "--cell-height ")
                << std::abs(options.lfHeight) << " the font's cell is " << cell
                << " pixels high; the target holds 1 to " << kMaxGlyphHeight << "\n";
    }
    return kFailed;
  }

  const std::string written = (std::filesystem::current_path() / g_outputPath).string();
  if (const auto missing = surface->missingCodes(); !missing.empty()) {
    std::cerr << "glyphwright: warning: " << missing.size() << " code(s) have no glyph in "
              << surface->familyName() << " and show its missing-glyph shape: " << CodeList(missing)
              << "\n";
  }
  if (!options.quiet) {
    std::cout << "成功导出!: 导出GBK码.C文件成功!\n"
              << "glyphwright: wrote " << written << " (font " << g_fontName << ", "
              << RenderedCodeCount() << " glyphs, cell height " << surface->cellHeight() << ")\n";
  }
  if (!preview.empty()) {
    std::vector<FileGlyph> glyphs;
    if (!ReadGlyphRecords(g_outputPath, g_fontName, &glyphs, &error) ||
        !WritePreview(glyphs, preview, &error)) {
      return Fail(error);
    }
    if (!options.quiet) std::cout << "glyphwright: preview " << preview << "\n";
  }
  return kExported;
}

}  // namespace
}  // namespace gw::cli

int main(int argc, char** argv) {
  gw::cli::Options options;
  std::string error;
  if (!gw::cli::ParseOptions(argc, argv, &options, &error)) {
    std::cerr << "glyphwright: " << error << "\nTry 'glyphwright --help'.\n";
    return gw::cli::kBadUsage;
  }
  if (options.help) {
    std::cout << gw::cli::UsageText();
    return gw::cli::kExported;
  }
  return gw::cli::Run(options);
}

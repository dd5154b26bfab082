// Builds the generated file and the reader with each C compiler, runs the reader, parses its dump.
#include "ccheck.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace gw::ccheck {

namespace {

namespace fs = std::filesystem;

// Both commands come from the build as string macros. Walk names each compiler's object, program
// and dump after the file name part of the command.
const char* const kCompilers[] = {GW_CCHECK_GCC, GW_CCHECK_CLANG};
// With -Werror a mere warning fails the build, so a value too large for its field, such as a cell
// height of 300, is refused before the reader runs.
const char* const kFlags = "-std=c99 -Wall -Wextra -pedantic -Werror";

// Binary mode keeps the bytes of non-ASCII comments as they are. On failure text stays untouched,
// so callers that ignore the result still hold their empty string.
bool ReadFile(const fs::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  *text = out.str();
  return true;
}

bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Single quotes keep the shell from splitting at spaces or interpreting backslashes. The path
// itself must hold no single quote.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs a shell command with its output in logPath; false with the log's text in error.
bool Run(const std::string& command, const fs::path& logPath, std::string* error) {
  // Standard output is redirected first so that 2>&1 sends errors to the same log. The log is
  // overwritten by each command, so error never mixes in the output of an earlier one.
  const int status = std::system((command + " >" + Quote(logPath) + " 2>&1").c_str());
  if (status == 0) return true;
  std::string log;
  ReadFile(logPath, &log);
  *error = command + "\n" + log;
  return false;
}

// regex_match needs the whole name to fit, so an empty name fails too. Walk relies on this because
// names go unquoted into shell commands, and the font name unescaped into a regular expression.
bool IsIdentifier(const std::string& name) {
  static const std::regex identifier("[A-Za-z_][A-Za-z0-9_]*");
  return std::regex_match(name, identifier);
}

// Holds a scratch folder laid out so that the file's include line finds the header whether the
// compiler reads its backslashes as part of a file name or as separators.
class Workspace {
 public:
  Workspace() {
    // mkdtemp replaces the six X's in place, hence the writable buffer. If it fails, root_ stays
    // empty, which is how users of the class detect the failure.
    std::string pattern = (fs::temp_directory_path() / "gw-ccheck-XXXXXX").string();
    if (mkdtemp(pattern.data())) root_ = pattern;
  }
  ~Workspace() {
    // Setting GW_CCHECK_KEEP leaves the folder behind for inspection. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    if (!root_.empty() && !std::getenv("GW_CCHECK_KEEP")) {
      std::error_code ignored;
      fs::remove_all(root_, ignored);
    }
  }
  bool Prepare(const std::string& cText, std::string* error) {
    if (root_.empty()) return *error = "cannot make a scratch folder", false;
    std::string header;
    if (!ReadFile(fs::path(GW_CCHECK_DIR) / "target" / "GUI.H", &header)) {
      return *error = "cannot read the target header", false;
    }
    // The folders must exist before the writes, since opening an output stream creates no
    // directories.
    fs::create_directories(root_ / "src");
    fs::create_directories(root_ / "core");
    // On a POSIX system the first name is one file inside src whose name contains backslashes. The
    // copy in core also serves reader.c, which Walk compiles with that folder on its include path.
    const bool written = WriteFile(root_ / "src" / "..\\core\\GUI.H", header) &&
                         WriteFile(root_ / "core" / "GUI.H", header) &&
                         WriteFile(root_ / "src" / "font.c", cText);
    if (!written) *error = "cannot write into the scratch folder";
    return written;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// Reads the dump line by line; pixel rows belong to the latest glyph line. Results are added to
// font without clearing it, so Walk resets it first.
bool ParseDump(const std::string& dump, WalkedFont* font, std::string* error) {
  std::istringstream in(dump);
  std::string line;
  WalkedGlyph* glyph = nullptr;
  bool sawFont = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "font") {
      words >> font->ySize >> font->yDist >> font->xMag >> font->yMag;
      sawFont = true;
    } else if (kind == "range") {
      // Ends the current glyph: a pixel row directly after a range line is rejected as unexpected
      // output.
      glyph = nullptr;
    } else if (kind == "text") {
      TextCode code;
      std::string width;
      words >> std::hex >> code.code >> std::dec >> width;
      // The width is read as a word because it may be "none": "text 0041 5" gives 5, "text b0a1
      // none" gives -1.
      code.width = width == "none" ? -1 : std::stoi(width);
      font->text.push_back(code);
      glyph = nullptr;
    } else if (kind == "glyph") {
      unsigned code = 0;
      WalkedGlyph walked;
      words >> std::hex >> code >> std::dec >> walked.width >> walked.distance >>
          walked.bytesPerLine;
      // emplace leaves an existing entry alone and reports it through fresh, so a repeated code is
      // an error instead of a silent overwrite.
      auto [it, fresh] = font->glyphs.emplace(code, walked);
      if (!fresh) return *error = "code reached twice: " + line, false;
      // Map nodes do not move when others are inserted, so the pointer stays valid while rows are
      // added.
      glyph = &it->second;
    } else if (glyph && !line.empty() && line.find_first_not_of("X_") == std::string::npos) {
      glyph->rows.push_back(line);
    } else {
      return *error = "unexpected reader output: " + line, false;
    }
  }
  if (!sawFont) return *error = "the reader printed no descriptor", false;
  return true;
}

// Every glyph array must hold exactly the rows the driver reads for it, no more and no fewer.
bool CheckArraySizes(const std::string& cText, const std::string& fontName, const WalkedFont& font,
                     std::string* error) {
  const std::regex header("unsigned char acFontHZ" + fontName + "_([0-9a-f]{4})\\[([0-9]+)\\]");
  std::map<unsigned, unsigned long> sizes;
  for (auto it = std::sregex_iterator(cText.begin(), cText.end(), header);
       it != std::sregex_iterator(); ++it) {
    // For "acFontHZTiny_3_b0a1[6]" the first group is read as hexadecimal and the second as
    // decimal, giving sizes[0xB0A1] = 6.
    sizes[std::stoul((*it)[1].str(), nullptr, 16)] = std::stoul((*it)[2].str());
  }
  for (const auto& [code, glyph] : font.glyphs) {
    // Three rows of 2 bytes need 6. A glyph with 0 bytes per line is not compared, because the
    // reader fetches no rows for it.
    const unsigned long needed = static_cast<unsigned long>(font.ySize) * glyph.bytesPerLine;
    const auto size = sizes.find(code);
    if (size == sizes.end()) continue;  // the compile already proved the name exists
    if (glyph.bytesPerLine > 0 && size->second != needed) {
      std::ostringstream message;
      message << "glyph array of code " << std::hex << code << std::dec << " holds " << size->second
              << " bytes but the driver reads " << needed;
      *error = message.str();
      return false;
    }
  }
  return true;
}

// The string as a C file the reader links: its bytes and their count.
std::string TextSource(const std::string& bytes) {
  std::ostringstream source;
  source << "const unsigned char gw_text[] = {";
  for (const char byte : bytes)
    source << static_cast<unsigned>(static_cast<unsigned char>(byte)) << ",";
  // The extra 0 keeps the initializer from being empty, which C99 does not allow; the length
  // leaves it out. The bytes of "A\xB1" become {65,177,0} with length 2.
  source << "0};\nconst unsigned gw_text_length = " << bytes.size() << ";\n";
  return source.str();
}

// These numbers must match the GW_DECODING values that reader.c tests.
int DecodingNumber(Decoding decoding) {
  return decoding == Decoding::kDoubleByte ? 1 : decoding == Decoding::kShiftJis ? 2 : 3;
}

// With text null, only the chain is walked. The input is checked first, then each compiler builds
// and runs the reader, and the dump is parsed once all of them agree.
bool Walk(const std::string& cFile, const std::string& fontName, const TextWalk* text,
          WalkedFont* font, std::string* error) {
  std::string cText;
  if (!ReadFile(cFile, &cText)) return *error = "cannot read " + cFile, false;
  if (!IsIdentifier(fontName)) return *error = "font name is no C identifier: " + fontName, false;
  Workspace work;
  if (!work.Prepare(cText, error)) return false;
  const fs::path& root = work.root();
  std::string reader = Quote(fs::path(GW_CCHECK_DIR) / "reader.c");
  if (text) {
    if (!IsIdentifier(text->fontType) || !WriteFile(root / "text.c", TextSource(text->bytes)))
      return *error = "cannot write the string to draw", false;
    // Defining GW_DECODING switches on the reader's string drawing, which then needs the bytes and
    // length that text.c defines at link time.
    reader = "-DGW_FONT_TYPE=" + text->fontType +
             " -DGW_DECODING=" + std::to_string(DecodingNumber(text->decoding)) + " " + reader +
             " " + Quote(root / "text.c");
  }
  std::string firstDump;
  for (const char* compiler : kCompilers) {
    const std::string tag = fs::path(compiler).filename().string();
    const fs::path fontObject = root / ("font-" + tag + ".o");
    const fs::path program = root / ("reader-" + tag);
    const fs::path log = root / "log.txt";
    const std::string cc = std::string(compiler) + " " + kFlags;
    // The font is compiled by itself and then linked to the reader, so a descriptor defined under
    // another name shows up as a link error.
    if (!Run(cc + " -c " + Quote(root / "src" / "font.c") + " -o " + Quote(fontObject), log,
             error) ||
        !Run(cc + " -I" + Quote(root / "core") + " -DGW_FONT_DESCRIPTOR=GUI_FontHZ_" + fontName +
                 " " + reader + " " + Quote(fontObject) + " -o " + Quote(program),
             log, error)) {
      return false;
    }
    const fs::path dumpPath = root / ("dump-" + tag + ".txt");
    // Run is not used here because it merges both streams; the dump must hold standard output
    // alone, with the reader's complaint kept in the log.
    if (std::system((Quote(program) + " >" + Quote(dumpPath) + " 2>" + Quote(log)).c_str()) != 0) {
      std::string log_text;
      ReadFile(log, &log_text);
      return *error = tag + " reader refused the font: " + log_text, false;
    }
    std::string dump;
    ReadFile(dumpPath, &dump);
    if (firstDump.empty()) {
      firstDump = dump;
    } else if (dump != firstDump) {
      return *error = "the compilers' readers disagree", false;
    }
  }
  *font = WalkedFont{};
  // The dumps are equal, so parsing one is enough. The size check comes second because it needs
  // the parsed cell height and glyphs.
  return ParseDump(firstDump, font, error) && CheckArraySizes(cText, fontName, *font, error);
}

}  // namespace

bool CompileAndWalk(const std::string& cFile, const std::string& fontName, WalkedFont* font,
                    std::string* error) {
  return Walk(cFile, fontName, nullptr, font, error);
}

bool CompileAndWalk(const std::string& cFile, const std::string& fontName, const TextWalk& text,
                    WalkedFont* font, std::string* error) {
  return Walk(cFile, fontName, &text, font, error);
}

// glyphs is replaced only on success; after a failure it keeps what it held.
bool CompileAndWalk(const std::string& cFile, const std::string& fontName,
                    std::map<unsigned, WalkedGlyph>* glyphs, std::string* error) {
  WalkedFont font;
  if (!CompileAndWalk(cFile, fontName, &font, error)) return false;
  *glyphs = std::move(font.glyphs);
  return true;
}

// Compiles without linking or running, so the host need not be able to execute 32-bit code.
// Pointers take 4 bytes there, which makes structures that hold them smaller than in a 64-bit
// build.
bool ObjectSymbolSizes32(const std::string& cFile, std::map<std::string, unsigned long>* sizes,
                         std::string* error) {
  std::string cText;
  if (!ReadFile(cFile, &cText)) return *error = "cannot read " + cFile, false;
  Workspace work;
  if (!work.Prepare(cText, error)) return false;
  const fs::path object = work.root() / "font-i686.o";
  const fs::path log = work.root() / "log.txt";
  return Run(std::string(GW_CCHECK_CLANG) + " --target=i686-linux-gnu " + kFlags + " -c " +
                 Quote(work.root() / "src" / "font.c") + " -o " + Quote(object),
             log, error) &&
         SymbolSizes("nm", object.string(), sizes, error);
}

bool SymbolSizes(const std::string& nm, const std::string& objectFile,
                 std::map<std::string, unsigned long>* sizes, std::string* error) {
  // Only nm's output goes here, so Prepare is not needed. Each Workspace has its own unique
  // folder, so this one does not disturb a caller's.
  Workspace work;
  if (work.root().empty()) return *error = "cannot make a scratch folder", false;
  const fs::path symbols = work.root() / "symbols.txt";
  // The symbol list doubles as the log, so if nm fails its message ends up in error.
  if (!Run(nm + " -S " + Quote(objectFile), symbols, error)) return false;
  std::string listing;
  ReadFile(symbols, &listing);
  // "address size type name" for every defined symbol; undefined ones have no size.
  std::istringstream lines(listing);
  std::string line;
  sizes->clear();
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string address, size, type, name;
    // Sizes are hexadecimal: "00000000 00000010 R name" gives 16. A line with fewer than four
    // words fails the extraction and is skipped.
    if (words >> address >> size >> type >> name) (*sizes)[name] = std::stoul(size, nullptr, 16);
  }
  return true;
}

}  // namespace gw::ccheck

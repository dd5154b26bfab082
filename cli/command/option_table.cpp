// The options' rows and the help written from them, section by section.
#include "option_table.h"

#include <algorithm>

namespace gw::cli {

namespace {

// Descriptions start in this column, so that they are 58 columns wide on an 80-column console.
constexpr std::size_t kDescriptionColumn = 22;

// Sections are compared by address, not by text, so rows and notes must use these three constants.
// A row with its own "Fonts" literal could be taken by the parser and yet be absent from the help.
constexpr const char* kFonts = "Fonts";
constexpr const char* kCharacters = "Characters";
constexpr const char* kOutput = "Output";

// A line of the help that belongs to a section rather than to one option.
struct SectionNote {
  // Must be one of the section constants above, since UsageText compares the pointer. The option's
  // name below is compared as text instead.
  const char* section;
  const char* afterOption;  // printed after this option's lines
  const char* text;
};

// A note is printed only together with its option's row, so where a platform hides the option the
// note goes too. Its line breaks are set by hand, as in the rows.
constexpr SectionNote kNotes[] = {
    {kFonts, "--font",
     "--face/--font given several times make a stack: each code\n"
     "is drawn by the first font that has it, on one baseline."},
};

// Null and empty differ here: a null windowsHelp falls back to the common help, while an empty one
// is returned as it is and makes UsageText leave the option out.
const char* HelpFor(const OptionRow& row, HelpPlatform platform) {
  if (platform == HelpPlatform::kWindows && row.windowsHelp) return row.windowsHelp;
  return row.help;
}

// Writes each line of the text after `column` spaces and ends it with a newline. Nothing is
// wrapped: with descriptions at column 22, a line of more than 58 columns runs past column 80. An
// empty text still gives one line of spaces, and a trailing newline gives one more.
void AppendIndented(std::string_view lines, std::size_t column, std::string* text) {
  std::size_t start = 0;
  while (start <= lines.size()) {
    // Without a further newline find returns npos, which min cuts to the text's end. For "ab\ncd"
    // the ends are 2 and 5; start then becomes 6, past the size, and the loop stops.
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    text->append(column, ' ');
    text->append(lines.substr(start, end - start));
    *text += '\n';
    start = end + 1;
  }
}

// Lays out one option: name and value on the left, the description from column 22. Both layouts
// print the description's first line themselves and share the last step for the rest.
void AppendOption(const OptionRow& row, HelpPlatform platform, std::string* text) {
  std::string left = std::string("  ") + row.name;
  if (row.value) left += std::string(" ") + row.value;
  const std::string_view help = HelpFor(row, platform);
  // A description of a single line has no newline, so its whole length counts as the first line.
  const std::size_t firstBreak = std::min(help.find('\n'), help.size());
  // The left part may take at most 20 characters, which leaves two spaces or more before the
  // description. "  --text-file FILE" has 18 and gets 4 spaces; "  --font FILE[:INDEX]" has 21, so
  // its description starts on the next line.
  if (left.size() + 1 < kDescriptionColumn) {
    // The description's first line beside the option, the rest under it.
    *text += left + std::string(kDescriptionColumn - left.size(), ' ');
    *text += std::string(help.substr(0, firstBreak)) + '\n';
  } else {
    *text += left + '\n';
    AppendIndented(help.substr(0, firstBreak), kDescriptionColumn, text);
  }
  // Skips the newline itself. The test keeps a one-line description from being followed by a line
  // of bare spaces.
  if (firstBreak < help.size())
    AppendIndented(help.substr(firstBreak + 1), kDescriptionColumn, text);
}

}  // namespace

// Built on the first call and kept until the program ends, so the pointers FindOption hands out
// stay valid. Rows appear in the help in this order within their section. A new row also needs a
// branch in ParseOptions, which otherwise refuses the option as listed but not read, and its name
// must start with "--", because ClosestOption cuts off the first two characters.
const std::vector<OptionRow>& OptionRows() {
  static const std::vector<OptionRow> rows = {
      {"--face", nullptr, "NAME", kFonts,
       "installed face (default: 宋体; for big5 細明體, sjis\n"
       "ＭＳ ゴシック, euc-kr 굴림); a Windows CJK face that is\n"
       "not installed is drawn with the closest free face of its\n"
       "style",
       nullptr},
      {"--font", nullptr, "FILE[:INDEX]", kFonts,
       "font file: TTF, OTF, TTC (INDEX: its face), BDF, PCF, or\n"
       "a .c file an export wrote, its glyphs as they are (edited\n"
       "ones too)",
       "font file: TTF, OTF, TTC (INDEX: its face), BDF or a .c\n"
       "file an export wrote, its glyphs as they are (edited ones\n"
       "too)"},
      {"--revert", nullptr, "TEXT", kFonts,
       "draw these characters (or 0xLLTT codes) from the fonts\n"
       "behind the .c and BDF fonts of the stack: a hand edit put\n"
       "back (repeatable)",
       nullptr},
      {"--size", nullptr, "PX", kFonts, "character height in pixels (default: 16)", nullptr},
      {"--cell-height", nullptr, "PX", kFonts, "cell height in pixels (ascent + descent) instead",
       nullptr},
      {"--hinting", nullptr, "MODE", kFonts,
       "light (default): FreeType's autohinter, light, which keeps\n"
       "every stroke of CJK faces at small sizes; font: the font's\n"
       "own, as Windows draws it; auto: the autohinter, full;\n"
       "none: unhinted; pixel-fit: strokes placed on the pixel\n"
       "grid one pixel wide, as pixel fonts are drawn, for outline\n"
       "fonts at small sizes",
       "font (default): the font's own, as GDI draws it;\n"
       "pixel-fit: strokes placed on the pixel grid one pixel\n"
       "wide, as pixel fonts are drawn, for outline fonts at small\n"
       "sizes"},
      {"--strikes", nullptr, "use|ignore", kFonts,
       "use (default): a bitmap strike the font carries for the\n"
       "size draws as it is, in every mode; ignore: its outlines\n"
       "draw instead",
       ""},
      {"--text", nullptr, "TEXT", kCharacters, "export only the characters of this UTF-8 text",
       nullptr},
      {"--text-file", nullptr, "FILE", kCharacters, "export only the characters of this UTF-8 file",
       nullptr},
      {"--text-from", nullptr, "PATH", kCharacters,
       "export the characters of a source file, or of every C/C++,\n"
       "gettext (.po) and JSON file in a folder: the texts of\n"
       "string and character literals, msgstr texts, JSON string\n"
       "values",
       nullptr},
      {"--include", nullptr, "PATTERN", kCharacters,
       "in folders, read the files matching PATTERN instead\n"
       "(patterns as .gitignore has them: 'dir/', '**/x.c')",
       nullptr},
      {"--exclude", nullptr, "PATTERN", kCharacters,
       "in folders, leave out files and folders matching PATTERN", nullptr},
      {"--source-encoding", nullptr, "[PATTERN=]ENC", kCharacters,
       "read the source files (those matching PATTERN) in ENC:\n"
       "utf-8, gbk, big5, gb18030, utf-16le, any name iconv knows\n"
       "(default: a byte-order mark, else UTF-8 when valid, else\n"
       "GBK); repeatable",
       "read the source files (those matching PATTERN) in ENC:\n"
       "utf-8, gbk, big5, gb18030, utf-16le, shift_jis, cp1252 and\n"
       "the other code pages Windows has (default: a byte-order\n"
       "mark, else UTF-8 when valid, else GBK); repeatable"},
      {"--exec-charset", nullptr, "SET", kCharacters,
       "gbk, utf-8, big5, sjis or euc-kr: what byte escapes\n"
       "(\\xCE) in plain literals are bytes of, as the compiler's\n"
       "-fexec-charset (default: the --charset's own; GBK for\n"
       "gb2312, UTF-8 for unicode)",
       nullptr},
      {"--report", nullptr, "FILE", kCharacters,
       "list every character left out, why, and each\n"
       "file:line:column it comes from",
       nullptr},
      {"--strict", nullptr, nullptr, kCharacters,
       "refuse the export (status 1) when a character is left out", nullptr},
      {"--ascii", nullptr, nullptr, kCharacters,
       "add the codes 0x20..0x7F to the exported characters", nullptr},
      {"--charset", nullptr, "SET", kCharacters,
       "gb2312 (default), gbk, big5, sjis, euc-kr or unicode:\n"
       "the codes the file holds and the target's strings use;\n"
       "unicode: code points, for a driver that decodes UTF-8",
       nullptr},
      {"--name", nullptr, "NAME", kOutput,
       "name the file and identifiers are formed from (default:\n"
       "the face name; for a file, its family name)",
       nullptr},
      {"--output-dir", nullptr, "DIR", kOutput,
       "write the file into DIR (default: the current folder)", nullptr},
      {"--preview", nullptr, "FILE.png", kOutput,
       "also draw the exported glyphs, read back from the file", nullptr},
      {"--preview-text", nullptr, "TEXT", kOutput,
       "draw this UTF-8 text through the file instead (repeatable)", nullptr},
      {"--preview-text-file", nullptr, "FILE", kOutput,
       "the same, one line of the file per line of the picture", nullptr},
      {"--preview-scale", nullptr, "N", kOutput, "enlarge every pixel N times (1..16)", nullptr},
      {"--compare-hinting", nullptr, nullptr, kOutput,
       "draw the preview once per hinting mode, labelled: light,\n"
       "font, auto, none, pixel-fit; the file keeps the mode asked\n"
       "for",
       ""},
      {"--max-bytes", nullptr, "N", kOutput,
       "refuse an export whose data would take more than N bytes\n"
       "of a 32-bit target's flash",
       nullptr},
      {"--depfile", nullptr, "FILE", kOutput,
       "write a Make dependency file: the output and what it was\n"
       "made of",
       nullptr},
      {"--bdf", nullptr, "FILE", kOutput, "also write the exported glyphs as a BDF font", nullptr},
      {"--include-header", nullptr, "NAME", kOutput,
       "the header the file includes, as #include \"NAME\" (default:\n"
       "..\\core\\GUI.H, where the library keeps it on Windows)",
       nullptr},
      {"--font-type", nullptr, "NAME", kOutput,
       "the descriptor's font type (default:\n"
       "GUI_FONTTYPE_PROP_SJIS); a type your library defines, such\n"
       "as one whose driver decodes UTF-8 for --charset unicode",
       nullptr},
      {"--comments", nullptr, "SET", kOutput,
       "gbk (default): comments show each character in its own\n"
       "bytes; utf-8: in UTF-8, which an editor's search finds",
       nullptr},
      {"--quiet", "-q", nullptr, kOutput, "no progress bar and no summary", nullptr},
      {"--verbose", "-v", nullptr, kOutput,
       "also show the copyright line of each font used, and every\n"
       "character left out rather than the first few",
       nullptr},
      {"--version", nullptr, nullptr, kOutput, "show the version", nullptr},
      {"--help", "-h", nullptr, kOutput, "show this text", nullptr},
  };
  return rows;
}

// Matches the whole name or alias, case included: "--Size" is not found, and ParseOptions then
// goes to ClosestOption for a suggestion. A value joined with '=' has to be split off before the
// call.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : OptionRows()) {
    // The alias is tested for null first, since a string_view cannot be compared with a null
    // pointer.
    if (name == row.name || (row.alias && name == row.alias)) return &row;
  }
  return nullptr;
}

// Takes the platform as a parameter, so either command's help can be made on any system; the
// default is the one compiled for.
std::string UsageText(HelpPlatform platform) {
  std::string text =
      "Usage: glyphwright [--face NAME | --font FILE[:INDEX]]...\n"
      "                   [--size PX | --cell-height PX] [OPTION]...\n"
      "\n"
      "Exports a font as C source for the TORVA font driver: every GB2312 (or GBK)\n"
      "character and the printable ASCII codes, or only the characters of a text.\n";
  // Fixes the order of the headings. The rows are gone through once per section, so they need not
  // be grouped in the table.
  for (const char* section : {kFonts, kCharacters, kOutput}) {
    text += std::string("\n") + section + "\n";
    for (const OptionRow& row : OptionRows()) {
      // The first test compares addresses, which works because rows and this loop use the same
      // constants. The second drops options whose help for this platform is empty, such as
      // --strikes on Windows.
      if (row.section != section || *HelpFor(row, platform) == '\0') continue;
      AppendOption(row, platform, &text);
      for (const SectionNote& note : kNotes) {
        // One side is made a string_view so that the names are compared as text; two plain char
        // pointers would compare their addresses.
        if (note.section == section && std::string_view(note.afterOption) == row.name)
          AppendIndented(note.text, kDescriptionColumn, &text);
      }
    }
  }
  text += "\nExit status: 0 exported, 1 the export was refused or failed, 2 bad usage.\n";
  return text;
}

}  // namespace gw::cli

// Turns the texts into GBK, lists what no export can hold with where it came from, and selects the
// rest.
#include "selection.h"

#include <unordered_map>

#include "code_selection.h"
#include "file_read.h"
#include "gbk.h"
#include "source_walk.h"
#include "utf8.h"

namespace gw::cli {

namespace {

// Far more than any text of the characters an export can hold, far less than a machine's memory.
constexpr std::size_t kMaxTextFileBytes = std::size_t{16} << 20;

// What becomes of one character: its code joins the selection, or it is left out for a reason;
// line breaks of a text are neither.
struct Verdict {
  bool kept = false;
  bool ignored = false;
  LeftOutWhy why = LeftOutWhy::kNoGbkCode;
  GlyphCode code;
};

class Classifier {
 public:
  explicit Classifier(Charset charset) : charset_(charset), space_(CodeSpaceOf(charset)) {}

  const Verdict& Of(char32_t c) {
    const auto [at, added] = verdicts_.try_emplace(c);
    if (added) at->second = Judge(c);
    return at->second;
  }

 private:
  Verdict Judge(char32_t c) {
    Verdict verdict;
    if (c == '\n' || c == '\r') {
      verdict.ignored = true;
      return verdict;
    }
    if (!space_.CodeOf(c, &verdict.code)) {
      // A code point beyond 16 bits, or a character the charset has no code for.
      if (charset_ == Charset::kUnicode) verdict.why = LeftOutWhy::kBeyondBmp;
      return verdict;
    }
    verdict.kept = space_.Holds(verdict.code);
    // GB2312 is part of GBK: a code outside its grid is one --charset gbk may hold.
    const bool gbkHolds = charset_ == Charset::kGb2312 && !verdict.code.singleByte &&
                          CodeSpaceOf(Charset::kGbk).Holds(verdict.code);
    verdict.why = gbkHolds ? LeftOutWhy::kOutsideGb2312 : LeftOutWhy::kOutsideCharset;
    return verdict;
  }

  Charset charset_;
  const CodeSpace& space_;
  std::unordered_map<char32_t, Verdict> verdicts_;
};

// The characters an export of the charset holds: printable ASCII and the charset's other codes.
CharacterSet KeptCharacters(Charset charset) {
  const CodeSpace& space = CodeSpaceOf(charset);
  CharacterSet kept;
  for (int c = kFirstAscii; c <= kLastAscii; ++c) kept.Add(static_cast<char32_t>(c));
  for (unsigned value = 0x80; value < 0x10000; ++value) {
    const GlyphCode code = space.CodeOfValue(value);
    if (!space.Holds(code)) continue;
    GlyphCode back;
    // A code whose character the charset writes as another code holds no character of its own.
    if (const char32_t c = space.CharacterOf(code); c && space.CodeOf(c, &back) && back == code)
      kept.Add(c);
  }
  return kept;
}

// Adds a text's characters to the selection's GBK text, and what is left out with its place: the
// line and column in a file, or just the option for a typed text.
void TakeText(std::string_view utf8, const std::string& where, bool inFile, Classifier& classes,
              std::vector<GlyphCode>* codes, LeftOutList* leftOut) {
  std::size_t line = 1, column = 1;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t length = Utf8Length(utf8.substr(pos));
    char32_t c = static_cast<unsigned char>(utf8[pos]);
    if (length > 1) {
      c &= 0x3F >> (length - 1);
      for (std::size_t i = 1; i < length; ++i) c = c << 6 | (utf8[pos + i] & 0x3F);
    }
    const Verdict& verdict = classes.Of(c);
    if (verdict.kept) {
      codes->push_back(verdict.code);
    } else if (!verdict.ignored) {
      leftOut->AddCharacter(c, verdict.why, {where, inFile ? line : 0, inFile ? column : 0});
    }
    pos += length;
    ++column;
    if (c == '\n') ++line, column = 1;
  }
}

// The characters of the source files, with what the files say about themselves and where each
// character left out comes from.
bool TakeSources(const Options& options, Classifier& classes, std::vector<GlyphCode>* codes,
                 SelectionReport* report) {
  GbkDecoder decoder;
  const CharacterSet kept = KeptCharacters(options.charset);
  const SourceText sources = ReadSourceText(SourceRequestOf(options, &kept), decoder);
  if (!sources.ok) {
    report->status = 1;
    report->error = sources.error;
    return false;
  }
  LeftOutList& leftOut = report->leftOut;
  for (const FoundText& found : sources.traced) {
    const Verdict& verdict = classes.Of(found.character);
    if (!verdict.kept && !verdict.ignored) {
      leftOut.AddCharacter(found.character, verdict.why,
                           {sources.files[found.file], found.place.line, found.place.column});
    }
  }
  for (const char32_t c : sources.characters) {
    const Verdict& verdict = classes.Of(c);
    if (verdict.kept) {
      codes->push_back(verdict.code);
    } else if (!verdict.ignored && !kept.Has(c)) {
      continue;  // traced above, every place of it
    } else if (!verdict.ignored) {
      leftOut.AddCharacter(c, verdict.why, {"--text-from", 0, 0});
    }
  }
  for (const FoundText& found : sources.undecodable) {
    leftOut.AddBytes(found.bytes, sources.encodings[found.file],
                     {sources.files[found.file], found.place.line, found.place.column});
  }
  for (const FoundText& found : sources.binary) {
    leftOut.AddBinary({sources.files[found.file], found.place.line, found.place.column});
  }
  for (const std::string& line : sources.skipped) leftOut.AddSkippedFile(line);
  report->readFiles.insert(report->readFiles.end(), sources.files.begin(), sources.files.end());
  report->sourceFiles = sources.files;
  for (const std::string& line : sources.warnings)
    report->unmatchedPatterns += line.find("' matched no") != std::string::npos;
  for (const std::string& line : sources.warnings) report->warnings.push_back(line);
  for (const std::string& line : sources.notes) report->notes.push_back(line);
  report->sourceSummary = "read " + std::to_string(sources.files.size()) +
                          " source file(s): " + std::to_string(sources.characters.size()) +
                          " distinct character(s)";
  return true;
}

// The GB2312 selection is the dialogs' own, filled from a GBK text as they fill it.
void SelectGb2312(const std::vector<GlyphCode>& codes) {
  std::string gbk;
  for (const GlyphCode& code : codes) gbk += CodeSpaceOf(Charset::kGbk).BytesOf(code);
  SetCharsFromText(gbk);
}

void SelectAsciiCodes() {
  if (g_charset == Charset::kGb2312) {
    SetAscRange(kFirstAscii, kLastAscii);
    return;
  }
  for (unsigned code = kFirstAscii; code <= kLastAscii; ++code) SelectCode(GlyphCode{code, true});
}

}  // namespace

SelectionReport SelectCodes(const Options& options) {
  SelectionReport report;
  g_charset = options.charset;
  ClearAll();
  if (!options.selectsText()) {
    if (g_charset == Charset::kGb2312) {
      SelectAll();
    } else {
      SelectAllCodes();
    }
    return report;
  }
  std::string utf8 = options.text.value_or("");
  std::size_t skipped = 0;  // bytes left out at the start of the file
  if (options.textFile) {
    std::string content;
    if (!ReadWholeFile(*options.textFile, kMaxTextFileBytes, "the text file", &content,
                       &report.error)) {
      report.status = 1;
      return report;
    }
    // Editors on Windows start UTF-8 files with a byte-order mark; it is no character to export.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) {
      content.erase(0, 3);
      skipped = 3;
    }
    utf8 = std::move(content);
    report.readFiles.push_back(*options.textFile);
  }
  GbkText checked;
  std::size_t badOffset = 0;
  if (!TextToGbk(utf8, &checked, &badOffset)) {
    report.status = 2;
    report.error =
        "the text is not valid UTF-8 (at byte " + std::to_string(badOffset + skipped) + ")";
    return report;
  }
  Classifier classes(options.charset);
  std::vector<GlyphCode> codes;
  if (options.textFile) {
    TakeText(utf8, *options.textFile, true, classes, &codes, &report.leftOut);
  } else {
    TakeText(utf8, "--text", false, classes, &codes, &report.leftOut);
  }
  if (!options.textFrom.empty() && !TakeSources(options, classes, &codes, &report)) return report;
  for (std::string& line : report.leftOut.WarningLines(options.charset, options.verbose))
    report.warnings.push_back(std::move(line));
  if (!report.leftOut.empty() && !options.textFrom.empty()) {
    report.warnings.push_back(options.report
                                  ? "each with every place it comes from: " + *options.report
                                  : "--report FILE lists each with every place it "
                                    "comes from");
  }
  if (g_charset == Charset::kGb2312) {
    SelectGb2312(codes);
  } else {
    for (const GlyphCode& code : codes) SelectCode(code);
  }
  if (options.ascii) SelectAsciiCodes();
  return report;
}

}  // namespace gw::cli

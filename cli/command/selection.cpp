// Turns the texts into GBK, lists what no export can hold, and selects the rest.
#include "selection.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "code_selection.h"
#include "file_read.h"
#include "gbk.h"
#include "source_walk.h"
#include "utf8.h"

namespace gw::cli {

namespace {

constexpr std::size_t kListedCharacters = 20;
// Far more than any text of the characters an export can hold, far less than a machine's memory.
constexpr std::size_t kMaxTextFileBytes = std::size_t{16} << 20;

std::string Utf8(std::string_view gbk) {
  std::string utf8;
  return GbkToUtf8(gbk, &utf8) ? utf8 : std::string(gbk);
}

bool InGrid(unsigned char lead, unsigned char trail) {
  return lead >= kFirstLead && lead <= kLastLead && !IsSkippedRow(lead) && trail >= kFirstTrail &&
         trail <= kLastTrail;
}

// The characters of a GBK text that no export of the charset can hold: controls, and for GB2312
// everything outside ASCII and the GB2312 grid.
std::vector<std::string> OutsideCharset(const std::string& gbk, CharsetOption charset) {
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
      if ((byte < kFirstAscii || byte > kLastAscii) && byte != '\n' && byte != '\r')
        note(character);
    } else if (length < 2) {
      note(Utf8(character));
    } else if (charset == CharsetOption::kGbk
                   ? !IsGbkAssigned(byte, static_cast<unsigned char>(character[1]))
                   : !InGrid(byte, static_cast<unsigned char>(character[1]))) {
      note(Utf8(character));
    }
  }
  return outside;
}

std::string Joined(const std::vector<std::string>& characters) {
  std::string text;
  for (std::size_t i = 0; i < characters.size() && i < kListedCharacters; ++i) {
    const unsigned char c = characters[i][0];
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "U+%04X", c);
    text += (i ? " " : "") + (c < 0x20 ? std::string(escaped) : "\"" + characters[i] + "\"");
  }
  if (characters.size() > kListedCharacters)
    text += " and " + std::to_string(characters.size() - kListedCharacters) + " more";
  return text;
}

SourceEncoding EncodingOf(SourceEncodingOption option) {
  switch (option) {
    case SourceEncodingOption::kUtf8:
      return SourceEncoding::kUtf8;
    case SourceEncodingOption::kGbk:
      return SourceEncoding::kGbk;
    case SourceEncodingOption::kDetect:
      break;
  }
  return SourceEncoding::kDetect;
}

// The characters of the source files, as UTF-8 text, with what the files say about themselves.
bool AddSourceText(const Options& options, std::string* utf8, SelectionReport* report) {
  GbkDecoder decoder;
  const SourceText sources = ReadSourceText(
      {options.textFrom, options.includes, options.excludes, EncodingOf(options.sourceEncoding)},
      decoder);
  if (!sources.ok) {
    report->status = 1;
    report->error = sources.error;
    return false;
  }
  for (char32_t c : sources.characters) AppendUtf8(c, utf8);
  report->readFiles.insert(report->readFiles.end(), sources.files.begin(), sources.files.end());
  for (const std::string& line : sources.warnings) report->warnings.push_back(line);
  for (const std::string& line : sources.notes) report->warnings.push_back("note: " + line);
  report->sourceSummary = "read " + std::to_string(sources.files.size()) +
                          " source file(s): " + std::to_string(sources.characters.size()) +
                          " distinct character(s)";
  return true;
}

}  // namespace

SelectionReport SelectCodes(const Options& options) {
  SelectionReport report;
  g_charset = options.charset == CharsetOption::kGbk ? Charset::kGbk : Charset::kGb2312;
  ClearAll();
  if (!options.selectsText()) {
    if (g_charset == Charset::kGbk) {
      SelectAllGbk();
    } else {
      SelectAll();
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
  GbkText text;
  std::size_t badOffset = 0;
  if (!TextToGbk(utf8, &text, &badOffset)) {
    report.status = 2;
    report.error =
        "the text is not valid UTF-8 (at byte " + std::to_string(badOffset + skipped) + ")";
    return report;
  }
  if (!options.textFrom.empty()) {
    std::string sourceUtf8;
    if (!AddSourceText(options, &sourceUtf8, &report)) return report;
    GbkText sourceText;
    TextToGbk(sourceUtf8, &sourceText);  // the scanner hands out valid characters only
    text.gbk += sourceText.gbk;
    for (std::string& character : sourceText.unconvertible) {
      if (std::find(text.unconvertible.begin(), text.unconvertible.end(), character) ==
          text.unconvertible.end())
        text.unconvertible.push_back(std::move(character));
    }
  }
  if (!text.unconvertible.empty()) {
    report.warnings.push_back(
        std::to_string(text.unconvertible.size()) +
        " character(s) have no GBK code and are left out: " + Joined(text.unconvertible));
  }
  if (const auto outside = OutsideCharset(text.gbk, options.charset); !outside.empty()) {
    report.warnings.push_back(std::to_string(outside.size()) + " character(s) lie outside " +
                              (options.charset == CharsetOption::kGbk
                                   ? "GBK's assigned codes"
                                   : "GB2312 and printable ASCII") +
                              " and are left out: " + Joined(outside));
  }
  // The selection reads its text up to a NUL; a NUL typed in the file (listed above) is no
  // character of code page 936's pairs, so it can go without splitting one.
  std::erase(text.gbk, '\0');
  if (g_charset == Charset::kGbk) {
    SetGbkCharsFromText(text.gbk);
  } else {
    SetCharsFromText(text.gbk);
  }
  if (options.ascii) SetAscRange(kFirstAscii, kLastAscii);
  return report;
}

}  // namespace gw::cli

// Keeps what an export leaves out, in the order it first comes, and words it for the warning and
// the report.
#include "left_out.h"

#include <cstdio>

#include "utf8.h"

namespace gw::cli {

namespace {

// Without --verbose the warning names this many of each kind.
constexpr std::size_t kListed = 10;

// Characters that draw nothing a reader can see, or that change the text around them.
bool IsInvisible(char32_t c) {
  // Only the controls below 0x20 are caught at the low end, so the ordinary space counts as
  // visible and is shown in quotes. The mask test catches the last two code points of each plane,
  // which are noncharacters: 0x1FFFE and 0x1FFFF both give 0xFFFE once masked.
  return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x034F || c == 0x061C ||
         (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
         (c >= 0x180B && c <= 0x180F) || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFFB) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

std::string CodeOf(char32_t c) {
  char code[16];
  // Four digits is a minimum width: 0x41 gives U+0041, while 0x1F600 keeps its five digits as
  // U+1F600.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

std::string HexBytes(const std::string& bytes) {
  std::string hex;
  for (const char byte : bytes) {
    char text[8];
    // Where char is signed, a byte such as 0xC4 would widen to a negative int and print as
    // FFFFFFC4. The cast keeps it at two digits, so the bytes C4 E3 come out as "0xC4 0xE3".
    std::snprintf(text, sizeof text, "%s0x%02X", hex.empty() ? "" : " ",
                  static_cast<unsigned char>(byte));
    hex += text;
  }
  return hex;
}

bool IsGbkFamily(Charset charset) {
  return charset == Charset::kGb2312 || charset == Charset::kGbk;
}

// The charset whose codes a character lacks: GBK's, for GB2312 too.
std::string CodeName(Charset charset) {
  return IsGbkFamily(charset) ? "GBK" : CodeSpaceOf(charset).name();
}

// What an export of the charset holds, as the messages say it.
std::string HeldCodes(Charset charset) {
  if (charset == Charset::kGb2312) return "GB2312 and printable ASCII";
  if (charset == Charset::kGbk) return "GBK's assigned codes";
  if (charset == Charset::kUnicode)
    return "the printable characters of the Basic Multilingual Plane";
  return std::string(CodeSpaceOf(charset).name()) + "'s assigned codes and printable ASCII";
}

std::string Why(const LeftOutItem& item, Charset charset) {
  // The undecodable case breaks out to the return below the switch, because its wording depends on
  // the item's encoding and not on the charset of the export.
  switch (item.why) {
    case LeftOutWhy::kNoGbkCode:
      return "no " + CodeName(charset) + " code";
    case LeftOutWhy::kBeyondBmp:
      return "beyond the Basic Multilingual Plane (the file's codes are 16 bits)";
    case LeftOutWhy::kOutsideGb2312:
      return "outside GB2312 (--charset gbk holds it)";
    case LeftOutWhy::kOutsideCharset:
      return "outside " + HeldCodes(charset);
    case LeftOutWhy::kUndecodable:
      break;
  }
  return "not valid " + item.encoding;
}

// One item of a warning's list: the character (or bytes) and the first file and line it came from.
std::string Listed(const LeftOutItem& item) {
  std::string text =
      item.why == LeftOutWhy::kUndecodable ? HexBytes(item.bytes) : ShownCharacter(item.character);
  const LeftOutPlace& first = item.places.front();
  if (first.line != 0) text += " (" + first.FileLine() + ")";
  return text;
}

std::string ListOf(const std::vector<const LeftOutItem*>& items, bool all) {
  std::string list;
  // Without `all`, 13 items give the first ten and then " and 3 more"; exactly ten give no such
  // ending.
  for (std::size_t i = 0; i < items.size() && (all || i < kListed); ++i) {
    list += (i ? " " : "") + Listed(*items[i]);
  }
  if (!all && items.size() > kListed)
    list += " and " + std::to_string(items.size() - kListed) + " more";
  return list;
}

}  // namespace

std::string LeftOutPlace::Text() const {
  return line == 0 ? file : FileLine() + ":" + std::to_string(column);
}

std::string LeftOutPlace::FileLine() const {
  return line == 0 ? file : file + ":" + std::to_string(line);
}

std::string ShownCharacter(char32_t character) {
  if (IsInvisible(character)) return CodeOf(character);
  std::string shown = "\"";
  AppendUtf8(character, &shown);
  return shown + "\"";
}

void LeftOutList::AddCharacter(char32_t character, LeftOutWhy why, LeftOutPlace place) {
  // The value offered is the index the new item is about to take. When the key is already there,
  // emplace changes nothing and `at` points to the earlier index, so the place joins the existing
  // item. The reason is not part of the key: a character keeps the one it was first added with.
  // The "c" and "b" prefixes keep characters and byte sequences apart in the one map.
  const auto [at, added] = index_.emplace("c" + std::to_string(character), items_.size());
  if (added) items_.push_back({why, character, {}, {}, {}});
  items_[at->second].places.push_back(std::move(place));
}

void LeftOutList::AddBytes(const std::string& bytes, const std::string& encoding,
                           LeftOutPlace place) {
  // The encoding is part of the key, so the same bytes found invalid in two encodings make two
  // items, each with its own places.
  const auto [at, added] = index_.emplace("b" + encoding + ":" + bytes, items_.size());
  if (added) items_.push_back({LeftOutWhy::kUndecodable, 0, bytes, encoding, {}});
  items_[at->second].places.push_back(std::move(place));
}

std::vector<std::string> LeftOutList::WarningLines(Charset charset, bool all) const {
  // These point into items_, which stays unchanged during this const method. Each list keeps the
  // order of first appearance.
  std::vector<const LeftOutItem*> noCode, beyond, outside, undecodable;
  std::size_t gbkHolds = 0;
  for (const LeftOutItem& item : items_) {
    if (item.why == LeftOutWhy::kNoGbkCode) noCode.push_back(&item);
    if (item.why == LeftOutWhy::kBeyondBmp) beyond.push_back(&item);
    if (item.why == LeftOutWhy::kOutsideGb2312 || item.why == LeftOutWhy::kOutsideCharset)
      outside.push_back(&item);
    if (item.why == LeftOutWhy::kUndecodable) undecodable.push_back(&item);
    // The comparison adds 1 or 0. Such items are also in `outside`, so the count can't exceed that
    // list's size.
    gbkHolds += item.why == LeftOutWhy::kOutsideGb2312;
  }
  std::vector<std::string> lines;
  if (!noCode.empty()) {
    lines.push_back(std::to_string(noCode.size()) + " character(s) have no " + CodeName(charset) +
                    " code and are left out: " + ListOf(noCode, all));
    // Firmware that decodes UTF-8 reaches any of them.
    if (!IsGbkFamily(charset)) {
      lines.push_back(
          "--charset unicode holds every character of the Basic Multilingual Plane, for a "
          "target that decodes UTF-8 strings");
    }
  }
  if (!beyond.empty()) {
    lines.push_back(std::to_string(beyond.size()) +
                    " character(s) lie beyond the Basic Multilingual Plane, which the file's "
                    "16-bit codes can't hold, and are left out: " +
                    ListOf(beyond, all));
  }
  if (!outside.empty()) {
    lines.push_back(std::to_string(outside.size()) + " character(s) lie outside " +
                    HeldCodes(charset) + " and are left out: " + ListOf(outside, all));
  }
  if (gbkHolds != 0) {
    // With 5 characters outside, of which GBK holds 5, this says "them all"; if it holds 2, "2 of
    // them"; for a single one, "it". The counts are of distinct characters, not of places.
    lines.push_back("--charset gbk holds " + (gbkHolds == outside.size()
                                                  ? std::string(gbkHolds == 1 ? "it" : "them all")
                                                  : std::to_string(gbkHolds) + " of them"));
  }
  if (!undecodable.empty()) {
    std::string line = std::to_string(undecodable.size()) +
                       " byte sequence(s) of text are no character in their file's encoding and "
                       "are left out: " +
                       ListOf(undecodable, all);
    lines.push_back(line);
  }
  return lines;
}

std::string LeftOutList::ReportText(Charset charset) const {
  std::string text = "# What the export left out (charset " +
                     std::string(CodeSpaceOf(charset).name()) + "), and every place it comes " +
                     "from: file:line:column, columns counting characters from 1\n";
  for (const LeftOutItem& item : items_) {
    // An undecodable item carries character 0, so it has to be told apart here, or it would be
    // reported as U+0000.
    if (item.why == LeftOutWhy::kUndecodable) {
      text += HexBytes(item.bytes) + " " + Why(item, charset) + "\n";
    } else {
      // For an invisible character ShownCharacter returns the code itself, so it is skipped here
      // to keep the code from appearing twice.
      text += CodeOf(item.character) +
              (IsInvisible(item.character) ? "" : " " + ShownCharacter(item.character)) + " " +
              Why(item, charset) + "\n";
    }
    for (const LeftOutPlace& place : item.places) text += "  " + place.Text() + "\n";
  }
  // Binary runs and skipped files are kept outside items_, so the report can have these sections
  // even when empty() is true.
  if (!binary_.empty()) {
    text += std::string(
        "binary data: runs of escaped bytes that are no text in the execution "
        "charset, giving no character\n");
    for (const LeftOutPlace& place : binary_) text += "  " + place.Text() + "\n";
  }
  if (!skipped_.empty()) {
    text += "files the walk left out whole\n";
    for (const std::string& line : skipped_) text += "  " + line + "\n";
  }
  return text;
}

}  // namespace gw::cli

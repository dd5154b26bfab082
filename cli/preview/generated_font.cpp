// Turns the file's definitions into the driver's view and checks every link the driver follows.
#include "generated_font.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "c_initializers.h"
#include "file_read.h"
#include "generated_records.h"
#include "glyph_checks.h"

namespace gw::cli {

namespace {

// Collects the result of the chain walk apart from the font, whose maps are filled only after the
// last range has passed. Each code in marked also has its glyph in glyphs, as the driver draws it
// all the same.
struct GlyphClaims {
  std::unordered_map<unsigned, DriverGlyph> glyphs;
  std::unordered_set<unsigned> marked;
};

std::string Hex(unsigned code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", code);
  return text;
}

// The entries of one range that no earlier range holds, each checked against its bitmap array.
bool ClaimRange(const std::string& name, const RangeRecord& range, const FileRecords& records,
                const FileLines& lines, unsigned ySize, GlyphClaims* claims, std::string* error) {
  // Must come first: the unsigned subtraction for the count below would wrap if First were greater
  // than Last.
  if (range.first > range.last) {
    *error = AtLine(range.line) + name + " runs backwards from " + Hex(range.first) + " to " +
             Hex(range.last);
    return false;
  }
  const auto table = records.tables.find(range.table);
  if (table == records.tables.end()) {
    *error = AtLine(range.line) + name + "'s entry " +
             (range.table.empty() ? "is 0" : "is in " + range.table + ", not a character table");
    return false;
  }
  // Both ends belong to the range, so 0x20 to 0x7E needs 95 entries.
  const unsigned long long count = range.last - range.first + 1ull;
  if (range.entry + count > table->second.size()) {
    *error = AtLine(range.line) + name + " needs entries " + std::to_string(range.entry) + ".." +
             std::to_string(range.entry + count - 1) + " of " + range.table + ", which has " +
             std::to_string(table->second.size());
    return false;
  }
  // The increment cannot wrap, because AddRange holds Last to 0xFFFF at most.
  for (unsigned code = range.first; code <= range.last; ++code) {
    if (claims->glyphs.count(code)) continue;  // the driver stops at the earlier range
    // The link may point into the middle of a table. With the range's entry at 5 and First 0x20,
    // code 0x22 reads entry 7.
    const std::size_t index = range.entry + (code - range.first);
    const TableEntry& entry = table->second[index];
    CheckedBits checked;
    if (!CheckEntryBits(EntryInFile{code, &range.table, index, &entry}, ySize, records, lines,
                        &checked, error)) {
      return false;
    }
    claims->glyphs.emplace(code,
                           DriverGlyph{entry.xSize, entry.xDist, entry.bytesPerLine, checked.bits});
    if (checked.markedMissing) claims->marked.insert(code);
  }
  return true;
}

// "FILE:N: ..." for a message about line N, as compilers write them; "FILE: ..." otherwise.
std::string WithFileName(const std::string& utf8Path, const std::string& detail) {
  const std::string prefix = "line ";
  const std::size_t colon = detail.find(": ");
  if (detail.rfind(prefix, 0) == 0 && colon != std::string::npos && colon > prefix.size() &&
      detail.find_first_not_of("0123456789", prefix.size()) == colon) {
    return utf8Path + ":" + detail.substr(prefix.size(), colon - prefix.size()) +
           detail.substr(colon);
  }
  return utf8Path + ": " + detail;
}

}  // namespace

std::string FamilyOfFontName(const std::string& fontName) {
  // Only the last underscore counts, so A_b_12 gives A_b. A name with nothing before or after that
  // underscore, or with anything but digits after it, is returned whole.
  const std::size_t underscore = fontName.rfind('_');
  if (underscore == std::string::npos || underscore == 0 || underscore + 1 == fontName.size())
    return fontName;
  for (std::size_t i = underscore + 1; i < fontName.size(); ++i) {
    if (fontName[i] < '0' || fontName[i] > '9') return fontName;
  }
  return fontName.substr(0, underscore);
}

bool GeneratedFont::Read(const std::string& utf8Path, const std::string& fontName,
                         std::string* error) {
  // Cleared before the file is opened, so that a failed read never leaves the glyphs of an earlier
  // file behind. The accepted font type is a setting and stays.
  arrays_.clear();
  glyphs_.clear();
  marked_.clear();
  descriptorName_.clear();
  // Cleared so that the message names a system reason only if this attempt to open the file set
  // one.
  errno = 0;
  // Binary mode keeps every byte as it stands; on Windows, text mode would drop carriage returns
  // and could end the file at a 0x1A byte.
  std::ifstream in(PathFromUtf8(utf8Path), std::ios::binary);
  if (!in) {
    *error =
        "cannot read '" + utf8Path + "'" + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  std::string detail;
  const bool walked = ReadFile(in, FileLines(utf8Path), fontName, &detail);
  if (walked) return true;
  arrays_.clear();
  glyphs_.clear();
  marked_.clear();
  *error = WithFileName(utf8Path, detail);
  return false;
}

bool GeneratedFont::ReadText(const std::string& text, const std::string& shownAs,
                             const std::string& fontName, std::string* error) {
  arrays_.clear();
  glyphs_.clear();
  marked_.clear();
  descriptorName_.clear();
  std::istringstream in(text);
  std::string detail;
  // FileLines gets a pointer to the caller's text, which outlives this call.
  if (ReadFile(in, FileLines::OfText(&text), fontName, &detail)) return true;
  arrays_.clear();
  glyphs_.clear();
  marked_.clear();
  *error = WithFileName(shownAs, detail);
  return false;
}

// Works in two passes: the whole file is first gathered into records by name, then the chain is
// followed through them. Definitions may therefore stand in any order in the file, and a link may
// point forwards or backwards.
bool GeneratedFont::ReadFile(std::istream& in, const FileLines& lines, const std::string& fontName,
                             std::string* error) {
  FileRecords records;
  records.fontType = fontType_;
  const auto add = [&records, &lines](CDefinition&& definition, std::string* why) {
    return AddDefinition(std::move(definition), lines, records, why);
  };
  if (!ReadCDefinitions(in, add, error)) return false;
  std::string descriptorName = "GUI_FontHZ_" + fontName;
  if (fontName.empty()) {
    // A file read as a font names its descriptor itself: it must hold exactly one.
    if (records.descriptors.empty()) {
      *error = AtLine(lines.Count()) +
               "the file ends without a GUI_FONT descriptor, where the driver starts from";
      return false;
    }
    if (records.descriptors.size() > 1) {
      std::vector<std::pair<int, std::string>> byLine;
      for (const auto& [name, descriptor] : records.descriptors)
        byLine.emplace_back(descriptor.line, name);
      // The descriptors are keyed by name, not by position. Sorting by line makes the later one in
      // the file the "second" in the message.
      std::sort(byLine.begin(), byLine.end());
      *error = AtLine(byLine[1].first) + byLine[1].second + " is a second GUI_FONT descriptor (" +
               byLine[0].second + " is at line " + std::to_string(byLine[0].first) +
               "); a file read as a font has one";
      return false;
    }
    descriptorName = records.descriptors.begin()->first;
  }
  const auto font = records.descriptors.find(descriptorName);
  if (font == records.descriptors.end()) {
    *error = AtLine(lines.Count()) + "it has no descriptor " + descriptorName;
    return false;
  }
  // Set before the remaining checks, so the descriptor's name and line are known even if the walk
  // then fails.
  descriptorName_ = descriptorName;
  const Descriptor& descriptor = font->second;
  descriptorLine_ = descriptor.line;
  if (descriptor.xMag == 0 || descriptor.yMag == 0) {
    *error = AtLine(descriptor.line) + descriptorName + " magnifies its glyphs by 0";
    return false;
  }
  ySize_ = descriptor.ySize;
  yDist_ = descriptor.yDist;
  xMag_ = descriptor.xMag;
  yMag_ = descriptor.yMag;
  std::set<std::string> visited;
  GlyphClaims claims;
  int linkLine = descriptor.line;  // the record whose link is followed
  // An empty name is a link of 0 and ends the chain. If the descriptor's own link is 0, the loop
  // does not run and the font is read with no glyphs.
  for (std::string name = descriptor.firstRange; !name.empty();) {
    const auto range = records.ranges.find(name);
    if (range == records.ranges.end()) {
      *error =
          AtLine(linkLine) + "the range chain links to " + name + ", which is not a range record";
      return false;
    }
    // Guarantees that the walk ends: a record that links back to itself or to an earlier one is
    // met a second time and refused, rather than followed for ever.
    if (!visited.insert(name).second) {
      *error = AtLine(linkLine) + "the range chain loops back to " + name;
      return false;
    }
    if (!ClaimRange(name, range->second, records, lines, ySize_, &claims, error)) return false;
    // Taken before name moves on, so a bad link is reported at the record that holds it, not at
    // its target.
    linkLine = range->second.line;
    name = range->second.next;
  }
  // The glyphs point into the arrays' bytes, which stay where they are when moved.
  for (auto& [arrayName, array] : records.arrays) arrays_[arrayName] = std::move(array.bytes);
  glyphs_ = std::move(claims.glyphs);
  marked_ = std::move(claims.marked);
  return true;
}

std::string GeneratedFont::fontName() const {
  // Cuts off the prefix, so GUI_FontHZ_SimSun_16 gives SimSun_16. The descriptor's name is known
  // only once a read has found it.
  return descriptorName_.substr(std::string("GUI_FontHZ_").size());
}

bool GeneratedFont::IsMarkedMissing(unsigned code) const { return marked_.count(code) > 0; }

// The pointer leads into this font's own map and is valid until the next read clears it.
const DriverGlyph* GeneratedFont::Find(unsigned code) const {
  const auto glyph = glyphs_.find(code);
  return glyph == glyphs_.end() ? nullptr : &glyph->second;
}

std::vector<unsigned> GeneratedFont::Codes() const {
  std::vector<unsigned> codes;
  codes.reserve(glyphs_.size());
  for (const auto& glyph : glyphs_) codes.push_back(glyph.first);
  return codes;
}

}  // namespace gw::cli

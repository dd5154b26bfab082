// Compares each glyph of a file of hand edits with what the fonts behind it draw in the same cell.
#include "hand_edits.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "code_selection.h"
#include "file_read.h"
#include "gbk.h"
#include "text_format.h"
#include "utf8.h"

namespace gw::cli {

namespace {

// The most codes one message names; List gives the rest as a count. The report lines in Report
// have no such limit.
constexpr std::size_t kListed = 12;

// One glyph as a font draws it in the stack's cell: what the file would hold of it.
struct DrawnGlyph {
  int width = 0;
  int advance = 0;
  std::vector<std::uint8_t> ink;

  // Width, advance and every ink byte must match, so a glyph with the same ink but a different
  // advance counts as different.
  bool operator==(const DrawnGlyph&) const = default;
};

// ReadRow is given no text, so it depends on the DrawText before it. The result owns its copy of
// the ink, which is why two Draw calls can stand in one comparison, in either order and even on
// the same font.
DrawnGlyph Draw(FontMember& font, const std::string& text, int rows) {
  font.DrawText(text);
  const TextExtent extent = font.MeasureText(text);
  DrawnGlyph glyph;
  // The clamp also keeps a negative width from becoming a huge size in the assign below. A width
  // of 0 leaves the ink empty and reads no rows.
  glyph.width = std::clamp(extent.width, 0, 255);
  glyph.advance = extent.Advance();
  glyph.ink.assign(static_cast<std::size_t>(glyph.width) * rows, 0);
  for (int y = 0; y < rows && glyph.width > 0; ++y)
    font.ReadRow(y, glyph.width, glyph.ink.data() + static_cast<std::size_t>(y) * glyph.width);
  return glyph;
}

// The first font behind `member` that draws the code and holds no hand edits, or none.
const FontMember* FontBehind(const StackSurface& stack, std::size_t member,
                             const std::string& text) {
  const auto& members = stack.members();
  for (std::size_t i = member + 1; i < members.size(); ++i) {
    // Other files of hand edits are passed over, since a glyph is judged only against real fonts;
    // a font without the character is passed over too, so the answer can differ from code to code.
    if (!members[i]->HoldsHandEdits() && members[i]->HasGlyph(text)) return members[i].get();
  }
  return nullptr;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // Compares the files themselves, not the spelling of their paths, so a relative and an absolute
  // path to one file match. An empty path or a failed lookup counts as a different file.
  return !a.empty() && !b.empty() &&
         std::filesystem::equivalent(PathFromUtf8(a), PathFromUtf8(b), error) && !error;
}

std::string TextOf(unsigned code) { return CodeText(CurrentCodeSpace().CodeOfValue(code)); }

// "度 (0xb6c8)", the character as the user typed it and the code as the file names it.
std::string Shown(unsigned code) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04x", code);
  std::string character;
  // Control characters and DEL would garble a message, so such a code is shown by its hex number
  // alone.
  if (const char32_t c = CharacterOfText(TextOf(code)); c >= 0x20 && c != 0x7F)
    AppendUtf8(c, &character);
  return character.empty() ? hex : character + " (" + hex + ")";
}

// With 15 codes the first 12 are named and " and 3 more" follows; with exactly 12 nothing follows.
std::string List(const std::vector<unsigned>& codes) {
  std::string list;
  for (std::size_t i = 0; i < codes.size() && i < kListed; ++i)
    list += (i ? " " : "") + Shown(codes[i]);
  if (codes.size() > kListed) list += " and " + std::to_string(codes.size() - kListed) + " more";
  return list;
}

std::string FileName(const FontMember& font) {
  return Utf8FromPath(PathFromUtf8(font.FilePath()).filename());
}

bool IsCharacter(unsigned code) {
  return CurrentCodeSpace().Assigns(CurrentCodeSpace().CodeOfValue(code));
}

// What the export does with one file of hand edits: which of its glyphs it draws and which differ
// from the fonts behind; and, when it writes over that very file, what it would lose there.
class EditsFile {
 public:
  EditsFile(StackSurface& stack, std::size_t member, bool written, HandEdits& out)
      : stack_(stack),
        member_(member),
        font_(*stack.members()[member]),
        written_(written),
        out_(out) {
    const auto& members = stack.members();
    // Asks only whether some real font stands behind the file, not whether it has a given glyph;
    // FontBehind settles that for each code.
    fontsBehind_ = std::any_of(members.begin() + static_cast<long>(member) + 1, members.end(),
                               [](const auto& font) { return !font->HoldsHandEdits(); });
  }

  // Sorts the codes into the lists that Report reads, so it has to run first. The first loop must
  // finish before the second starts, because a held glyph counts as dropped only if no exported
  // code matches it.
  void Look(const std::vector<GlyphCode>& codes, const std::set<unsigned>& reverted) {
    std::set<unsigned> exported;
    for (const GlyphCode& code : codes) {
      const std::string text = CodeText(code);
      const unsigned value = CodeOfText(text);
      exported.insert(value);
      if (stack_.MemberIndexOf(value) == member_) {
        // The stack draws this code from the file itself, so the glyph is in use and can only be
        // edited or not, never lost.
        Drawn(value, text);
      } else if (written_ && !stack_.IsMissing(value) && !reverted.count(value) &&
                 font_.HasGlyph(text) && stack_.MemberIndexOf(value) < member_) {
        // An earlier font draws the code: the file's own glyph goes unless it is the same.
        FontMember& earlier = *stack_.members()[stack_.MemberIndexOf(value)];
        // For example, with the file as member 1 and member 0 drawing 0xb6c8, writing the file
        // would replace its 0xb6c8 with member 0's glyph. Codes named in --revert don't get here,
        // as their loss is wanted.
        if (!(Draw(font_, text, rows()) == Draw(earlier, text, rows()))) lost_.push_back(value);
      }
      // Only codes the code space assigns count here; an unassigned one has no character that a
      // further font could supply.
      if (written_ && stack_.IsMissing(value) && IsCharacter(value)) boxes_.push_back(value);
    }
    // A file that is only read keeps all its glyphs on disk, so nothing can be dropped from it.
    if (!written_) return;
    for (const unsigned value : font_.HeldCodes()) {
      if (exported.count(value)) continue;
      ++dropped_;
      // A dropped glyph that no font behind can draw counts as edited too, because nothing could
      // draw it again.
      if (fontsBehind_ && DiffersFromFontsBehind(TextOf(value))) droppedEdits_.push_back(value);
    }
  }

  void Report() {
    const std::string file = "'" + FileName(font_) + "'";
    // The first refusal stands, whether it came from this file or one checked before it, and lost
    // glyphs go ahead of boxes. Warnings, notes and report lines are still added after a refusal.
    if (!lost_.empty() && out_.refusal.empty()) {
      out_.refusal = file +
                     " is the file this export writes, and fonts in front of it draw glyphs it "
                     "holds differently: " +
                     List(lost_) + "; they would be lost. Give --font " + FileName(font_) +
                     " before the other fonts to keep them (or --revert to draw them from the "
                     "fonts behind it on purpose)";
    }
    if (!boxes_.empty() && out_.refusal.empty()) {
      out_.refusal = "no font of the stack draws " + List(boxes_) + ", and " + file +
                     ", which this export writes, would take missing-glyph boxes for them: add "
                     "the fonts its glyphs were drawn with after it (--face NAME or --font FILE)";
    }
    // The warning counts only the edited glyphs: if 5 are dropped and 2 of them were edited, it
    // speaks of 2 and the plain note is left out.
    if (!droppedEdits_.empty()) {
      out_.warnings.push_back(
          file + " holds " + std::to_string(droppedEdits_.size()) +
          " edited glyph(s) this export no longer needs, and they leave the file: " +
          List(droppedEdits_) +
          ". To keep edits whatever the texts need, keep them in a file of their own in front: "
          "--font Fixes.c (exported with --text of those characters, then edited)");
    } else if (dropped_ > 0) {
      out_.notes.push_back(file + " holds " + std::to_string(dropped_) +
                           " glyph(s) this export no longer needs; none of them was edited");
    }
    if (!edited_.empty()) {
      out_.notes.push_back(FileName(font_) + ": " + std::to_string(edited_.size()) +
                           " of its glyph(s) in this export differ from what the fonts behind it "
                           "draw (edited): " +
                           List(edited_));
    }
    // Every edited code gets its own line, with the file's full path instead of the bare name. The
    // font behind is looked up again because Look keeps only the codes.
    for (const unsigned value : edited_) {
      const FontMember* behind = FontBehind(stack_, member_, TextOf(value));
      out_.reportLines.push_back(Shown(value) + " edited in " + font_.FilePath() +
                                 (behind ? ": differs from " + behind->FamilyName()
                                         : ": no font behind it has the character"));
    }
  }

 private:
  int rows() const { return stack_.cellHeight(); }

  bool DiffersFromFontsBehind(const std::string& text) {
    const FontMember* behind = FontBehind(stack_, member_, text);
    // A character that no font behind has can't have come from them, so it counts as differing.
    if (!behind) return true;
    // Both glyphs are drawn with the same number of rows, so equal widths give ink of equal size.
    // The cast is needed because drawing changes the font's state, while FontBehind hands out a
    // const pointer.
    return !(Draw(font_, text, rows()) == Draw(const_cast<FontMember&>(*behind), text, rows()));
  }

  // With no font behind the file there is nothing its glyphs could be edits of.
  void Drawn(unsigned value, const std::string& text) {
    // Every code drawn from the file is recorded, edited or not; the check below decides only
    // about the edited ones.
    out_.fromFiles.insert(value);
    if (!fontsBehind_ || !DiffersFromFontsBehind(text)) return;
    // The shared result gathers edited codes over all files, while edited_ keeps this file's own
    // for its messages.
    out_.edited.insert(value);
    edited_.push_back(value);
  }

  StackSurface& stack_;
  std::size_t member_;
  FontMember& font_;
  bool written_;
  bool fontsBehind_ = false;
  HandEdits& out_;
  std::vector<unsigned> edited_, lost_, boxes_, droppedEdits_;
  std::size_t dropped_ = 0;
};

}  // namespace

// Checks each file of hand edits in stack order and gathers everything in one result, so codes and
// messages of several files add up. Fonts without hand edits are skipped. A file is treated as
// overwritten when one of writtenPaths leads to it.
HandEdits CheckHandEdits(StackSurface& stack, const std::vector<GlyphCode>& codes,
                         const std::set<unsigned>& reverted,
                         const std::vector<std::string>& writtenPaths) {
  HandEdits edits;
  for (std::size_t i = 0; i < stack.members().size(); ++i) {
    const FontMember& font = *stack.members()[i];
    if (!font.HoldsHandEdits()) continue;
    const bool written =
        std::any_of(writtenPaths.begin(), writtenPaths.end(),
                    [&](const std::string& path) { return SameFile(path, font.FilePath()); });
    EditsFile file(stack, i, written, edits);
    file.Look(codes, reverted);
    file.Report();
  }
  return edits;
}

// Reads each value from left to right as a mix of hex codes and plain characters, with spaces and
// commas skipped but not required between them. It stops at the first bad item and returns false;
// codes added before that stay in the set.
bool RevertedCodes(const std::vector<std::string>& values, std::set<unsigned>* codes,
                   std::string* error) {
  const CodeSpace& space = CurrentCodeSpace();
  for (const std::string& value : values) {
    // The loop has no step of its own: each branch moves `at` forward or returns.
    for (std::size_t at = 0; at < value.size();) {
      if (value[at] == ' ' || value[at] == ',') {
        ++at;
        continue;
      }
      // Tested before plain characters, so "0x" always begins a code and is never read as the two
      // characters 0 and x. With one byte left, compare simply sees a shorter string and doesn't
      // match.
      if (value.compare(at, 2, "0x") == 0 || value.compare(at, 2, "0X") == 0) {
        std::size_t end = at + 2;
        while (end < value.size() && std::isxdigit(static_cast<unsigned char>(value[end]))) ++end;
        // The length includes the prefix: 0xb6c8 is 6 long and passes, 0xb6c80 is 7 and is
        // refused, and a bare 0x has no digits.
        if (end == at + 2 || end - at > 6) {
          *error = "--revert: '" + value.substr(at, end - at) +
                   "' is no code (0x and 2 or 4 "
                   "hex digits)";
          return false;
        }
        codes->insert(static_cast<unsigned>(std::strtoul(value.c_str() + at + 2, nullptr, 16)));
        at = end;
        continue;
      }
      const std::size_t length = Utf8Length(std::string_view(value).substr(at));
      // A length of 0 has to end the run here, since `at` would otherwise never move on.
      if (length == 0) {
        *error = "--revert: the text is not valid UTF-8 (at byte " + std::to_string(at) + ")";
        return false;
      }
      GlyphCode code;
      if (!space.CodeOf(CharacterOfUtf8(std::string_view(value).substr(at, length)), &code)) {
        *error = "--revert: \"" + value.substr(at, length) + "\" has no code in " +
                 (g_charset == Charset::kGb2312 ? "GBK" : space.name());
        return false;
      }
      codes->insert(code.value);
      // Moves by bytes, not characters: 度 takes 3 bytes in UTF-8, so `at` goes up by 3.
      at += length;
    }
  }
  return true;
}

}  // namespace gw::cli

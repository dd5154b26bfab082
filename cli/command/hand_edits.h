// Glyphs finished by hand, in the files of the stack that hold them (generated files, BDF fonts):
// which the export draws from them, which of those differ from what the fonts behind draw today,
// and what an export that writes over such a file would lose there.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "rendering_order.h"
#include "stack_surface.h"

namespace gw::cli {

struct HandEdits {
  // Why the export must not run: it would lose glyphs a person drew, or write missing-glyph boxes
  // into the file that holds them. Empty when it may.
  std::string refusal;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
  // Codes of the export drawn from files of hand edits, and those of them that differ from what the
  // fonts behind the file draw (or that no font behind has): the edits.
  std::set<unsigned> fromFiles;
  std::set<unsigned> edited;
  // One line per edit, for the report: the character, its code, the file and what it differs from.
  std::vector<std::string> reportLines;
};

// Looks at every font of hand edits in the stack, once the stack has assigned the export's codes.
// `writtenPaths` are the files the export writes; `reverted` the codes asked to be drawn again by
// the fonts behind.
HandEdits CheckHandEdits(StackSurface& stack, const std::vector<GlyphCode>& codes,
                         const std::set<unsigned>& reverted,
                         const std::vector<std::string>& writtenPaths);

// The codes a --revert value names: its characters in the export's charset, and 0xLLTT codes;
// false with the reason for anything else.
bool RevertedCodes(const std::vector<std::string>& values, std::set<unsigned>* codes,
                   std::string* error);

}  // namespace gw::cli

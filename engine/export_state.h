// The few process-wide values that the front ends set and an export run reads.
#pragma once

#include <string>
#include <string_view>

#include "export_host.h"
#include "glyph_surface.h"
#include "output_target.h"

namespace gw {

inline constexpr int kInitialCellHeight = 12;

// Identifier part of every generated name, e.g. SimSun_16.
extern std::string g_fontName;
// File an export run writes, e.g. SimSun_16.c.
extern std::string g_outputPath;
// Header the file's include line names; the library's own unless a front end chose another.
extern std::string g_includeHeader;
// The descriptor's font type: the library's double-byte one unless a front end chose another
// (a type the user's library defines, whose driver decodes UTF-8).
inline constexpr const char* kDoubleByteFontType = "GUI_FONTTYPE_PROP_SJIS";
extern std::string g_fontType;
// Height of the most recently rendered code; the descriptor carries it.
extern int g_cellHeight;
// Set by the front end for as long as it can draw and report.
extern GlyphSurface* g_surface;
extern ExportHost* g_host;
// How the platform replaces a file; the portable way when no front end set one.
extern FileReplacement* g_fileReplacement;

// How a code's character stands in the file's comments, for a front end that writes it in another
// encoding than the code's own bytes.
class CommentText {
 public:
  virtual ~CommentText() = default;
  virtual std::string Of(std::string_view codeText) const = 0;
};
// Null: the code's own bytes, as the dialogs write them.
extern const CommentText* g_commentText;
// The code's character as the comments show it.
std::string CommentOf(std::string_view codeText);

}  // namespace gw

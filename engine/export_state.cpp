// Storage of the process-wide export values.
#include "export_state.h"

#include "file_framing.h"

namespace gw {

std::string g_fontName;
std::string g_outputPath;
std::string g_includeHeader = kLibraryHeader;
std::string g_fontType = kDoubleByteFontType;
// WriteGlyphRecord overwrites this for each code it accepts, so the initial value lasts only until
// the first one.
int g_cellHeight = kInitialCellHeight;
// While this or g_host is null, RunExportWithOutcome returns kNotReady.
GlyphSurface* g_surface = nullptr;
ExportHost* g_host = nullptr;
FileReplacement* g_fileReplacement = nullptr;
const CommentText* g_commentText = nullptr;

std::string CommentOf(std::string_view codeText) {
  return g_commentText ? g_commentText->Of(codeText) : std::string(codeText);
}

}  // namespace gw

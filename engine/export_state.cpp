// Storage of the process-wide export values.
#include "export_state.h"

namespace gw {

std::string g_fontName;
std::string g_outputPath;
int g_cellHeight = kInitialCellHeight;
GlyphSurface* g_surface = nullptr;
ExportHost* g_host = nullptr;
FileReplacement* g_fileReplacement = nullptr;

}  // namespace gw

// Room cli/studio/: glyphwright studio, a web page served by the program itself on 127.0.0.1 to
// review a font on the firmware's own strings and finish its glyphs by hand; may use the command's
// library (ExportFont, Options, OutputFiles, the platform's output files), the rooms below it,
// Boost.Beast with Boost.Asio, and nlohmann/json.
#pragma once

namespace gw::cli {

// `glyphwright studio [--port N] [--edits FILE] [--no-browser] [export options]`: argv[1] is
// "studio". Serves until Ctrl-C; the exit status is the command's.
int RunStudio(int argc, const char* const* argv);

}  // namespace gw::cli

// The command line of glyphwright: what a run was asked to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "code_space.h"
#include "export_state.h"
#include "hinting.h"
#include "option_table.h"
#include "source_walk.h"

namespace gw::cli {

inline constexpr const char* kDefaultFace = "宋体";
// The face drawn when none is given: Windows' usual face for the charset's language.
const char* DefaultFaceOf(Charset charset);
// The target keeps heights in one byte.
inline constexpr int kMaxPixels = 255;

// The charset whose codes the file holds, as --charset names it.
using CharsetOption = Charset;
// How the file's comments show each code's character: its own bytes, or UTF-8 for editors.
enum class CommentEncoding { kCodeBytes, kUtf8 };

// One font of the stack, as given: an installed face or a font file.
struct FontRequest {
  bool isFile = false;
  std::string name;  // UTF-8 face name, or the file's path
  int faceIndex = 0;
};

struct Options {
  std::vector<FontRequest> fonts;  // in priority order; empty means the default face
  int lfHeight = -16;              // negative: character height; positive: cell height
  std::optional<std::string> name;
  std::optional<std::string> text;
  std::optional<std::string> textFile;
  std::vector<std::string> textFrom;  // files and folders whose texts are exported
  std::vector<std::string> includes;
  std::vector<std::string> excludes;
  std::string sourceEncoding;                 // every source file's; empty: detected
  std::vector<EncodingRule> sourceEncodings;  // per path ('PATTERN=ENC'), the last match wins
  // What plain literals' byte escapes are bytes of; unset: the charset's own (GBK for GB2312).
  std::optional<ExecCharset> execCharset;
  std::optional<std::string> report;  // the file that lists what was left out, and where
  bool strict = false;                // refuse the export when anything was left out
  bool ascii = false;
  CharsetOption charset = CharsetOption::kGb2312;
  std::string fontType = kDoubleByteFontType;  // the type name the descriptor is written with
  std::optional<std::string> outputDir;
  std::optional<std::string> preview;
  std::vector<std::string> previewTexts;
  std::optional<std::string> previewTextFile;
  int previewScale = 0;  // 0: chosen by the picture's size
  std::optional<std::uint64_t> maxBytes;
  std::optional<std::string> depfile;
  std::optional<std::string> bdf;  // the exported glyphs also written as a BDF font
  // The header the file's include line names; unset: the library's own "..\core\GUI.H".
  std::optional<std::string> includeHeader;
  CommentEncoding comments = CommentEncoding::kCodeBytes;
  // Characters (or 0xLLTT codes) whose glyphs the fonts behind every file of hand edits draw again.
  std::vector<std::string> revert;
  std::optional<Hinting> hinting;  // unset: the platform's measured default
  bool useStrikes = true;          // false: outlines draw even where a bitmap strike fits the size
  bool compareHinting = false;     // the preview shows every hinting mode, one panel each
  bool verbose = false;
  bool quiet = false;
  bool help = false;
  bool version = false;

  bool selectsText() const { return text || textFile || !textFrom.empty() || ascii; }
};

// The hinting modes in the order a comparison shows them, and each one's --hinting name.
inline constexpr Hinting kComparedHintings[] = {Hinting::kLight, Hinting::kFont, Hinting::kAuto,
                                                Hinting::kNone, Hinting::kPixelFit};
const char* HintingModeName(Hinting hinting);

// The execution charset a plain literal's byte escapes are taken in: the one given, or the export
// charset's own (GBK for GB2312, UTF-8 for Unicode).
ExecCharset ExecCharsetOf(const Options& options);
// The walk of the sources the options name, tracing every character `kept` lacks (none when
// null), listing each text with its place when asked.
SourceRequest SourceRequestOf(const Options& options, const CharacterSet* kept,
                              bool listStrings = false);

// False with a one-line reason when the arguments are not a valid command.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);
// The option a mistyped one most likely meant ("--charset" for "--chraset"), or empty.
std::string ClosestOption(const std::string& typed);

}  // namespace gw::cli

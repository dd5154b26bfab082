// The command on Windows: faces and font files drawn by GDI as the library draws them, the engine's
// temporary-file output, and paths held to what the Windows file functions take.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "console.h"
#include "face_choice.h"
#include "file_read.h"
#include "file_replacement_win.h"
#include "gbk_text.h"
#include "gdi_member.h"
#include "platform.h"
#include "sfnt_info.h"

namespace gw::cli {

namespace {

// Font files are read whole to learn their names; no usable font comes near this size.
constexpr std::size_t kMaxFontFileBytes = std::size_t{512} << 20;
// MAX_PATH counts the terminating NUL.
constexpr std::size_t kLongestPath = MAX_PATH - 1;
// What AtomicFileTarget adds to the path for its temporary file: ".tmp" and up to 12 hex digits.
constexpr std::size_t kTemporarySuffix = 16;

bool SameFaceName(const std::wstring& a, const std::wstring& b) {
  return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// The family names in the name table of the face GDI selects for a LOGFONT.
std::vector<std::string> NamesOfSelectedFace(HDC dc, const LOGFONTW& logFont) {
  const HFONT font = CreateFontIndirectW(&logFont);
  if (!font) return {};
  const HGDIOBJ previous = SelectObject(dc, font);
  const std::string table = SelectedFontTable(dc, "name");
  SelectObject(dc, previous);
  DeleteObject(font);
  return LegacyFamiliesFromNameTable(table);
}

// GDI has the face when a font asked for by that name is drawn by a face of that name (GDI names
// it so, or its name table does); any other name gets a substitute.
class GdiFaceCatalog final : public FaceCatalog {
 public:
  GdiFaceCatalog() : dc_(CreateCompatibleDC(nullptr)) {}
  ~GdiFaceCatalog() override {
    if (dc_) DeleteDC(dc_);
  }
  GdiFaceCatalog(const GdiFaceCatalog&) = delete;
  GdiFaceCatalog& operator=(const GdiFaceCatalog&) = delete;

  bool IsInstalled(const std::string& family) override {
    const std::wstring name = win::WideFromUtf8(family);
    if (!dc_ || name.empty() || name.size() >= LF_FACESIZE) return false;
    const LOGFONTW logFont = CommandLogFont(name, -16, false, false);
    if (SelectedFaceName(logFont) == name) return true;
    for (const std::string& known : NamesOfSelectedFace(dc_, logFont)) {
      if (SameFaceName(win::WideFromUtf8(known), name)) return true;
    }
    return false;
  }

  // Every family GDI lists, under each name its name table gives it: a Chinese system lists
  // WenQuanYi Zen Hei as 文泉驿正黑 only.
  std::vector<std::string> Families() override {
    std::set<std::wstring> listed;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    if (!dc_) return {};
    EnumFontFamiliesExW(dc_, &all, CollectFamily, reinterpret_cast<LPARAM>(&listed), 0);
    std::set<std::string> families;
    for (const std::wstring& name : listed) {
      families.insert(Utf8FromGdiName(name));
      for (std::string& known : NamesOfSelectedFace(dc_, CommandLogFont(name, -16, false, false)))
        families.insert(std::move(known));
    }
    return {families.begin(), families.end()};
  }

 private:
  static int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM names) {
    // '@' marks the vertical writing variant of a family, which is not a face of its own.
    if (font->lfFaceName[0] != L'@')
      reinterpret_cast<std::set<std::wstring>*>(names)->insert(font->lfFaceName);
    return 1;
  }

  // The face name GDI reports for the font it selects, compared case-insensitively.
  std::wstring SelectedFaceName(const LOGFONTW& logFont) {
    const HFONT font = CreateFontIndirectW(&logFont);
    if (!font) return {};
    const HGDIOBJ previous = SelectObject(dc_, font);
    wchar_t face[LF_FACESIZE] = {};
    const bool named = GetTextFaceW(dc_, LF_FACESIZE, face) > 0;
    SelectObject(dc_, previous);
    DeleteObject(font);
    return named && SameFaceName(face, logFont.lfFaceName) ? std::wstring(logFont.lfFaceName)
                                                           : std::wstring();
  }

  HDC dc_;
};

bool OpenFace(const std::string& asked, const Options& options, OpenedFonts* fonts,
              std::string* error) {
  GdiFaceCatalog catalog;
  FaceChoice choice;
  if (!ChooseFace(asked, catalog, &choice, error)) return false;
  auto member = GdiMember::Open(
      CommandLogFont(win::WideFromUtf8(choice.family), options.lfHeight, false, false),
      HintingOf(options), "", nullptr, error);
  if (!member) return false;
  const std::string family = member->FamilyName();
  if (!choice.standsInFor.empty()) {
    const bool sameStyle = choice.standInStyle == choice.style;
    fonts->notes.push_back(
        "face \"" + asked + "\" is not installed; " + family + " stands in for it" +
        (sameStyle
             ? std::string(" (") + StyleName(choice.style) + " style)"
             : std::string(", as no free ") + StyleName(choice.style) + " face is installed"));
  } else {
    fonts->notes.push_back("face \"" + asked + "\": using " + family);
  }
  if (!member->CellNote().empty()) fonts->notes.push_back(member->CellNote());
  fonts->members.push_back(std::move(member));
  return true;
}

// The face of the file that GDI draws when asked for one of its names in its own style: the
// name must come back as the face's, and the face's head table must be the file's.
std::unique_ptr<GdiMember> SelectFileFace(const SfntFace& face, const FontRequest& request,
                                          const Options& options,
                                          const std::shared_ptr<PrivateFontFile>& file) {
  for (const std::string& name : face.legacyFamilies) {
    const std::wstring wide = win::WideFromUtf8(name);
    if (wide.size() >= LF_FACESIZE) continue;
    std::string ignored;
    auto member = GdiMember::Open(CommandLogFont(wide, options.lfHeight, face.bold, face.italic),
                                  HintingOf(options), request.name, file, &ignored);
    if (member && SameFaceName(member->selectedFace(), wide) &&
        member->FontTable("head") == face.head) {
      member->SetFamilyName(face.family);
      return member;
    }
  }
  return nullptr;
}

bool OpenFile(const FontRequest& request, const Options& options, OpenedFonts* fonts,
              std::string* error) {
  const std::filesystem::path path = PathFromUtf8(request.name);
  if (!std::ifstream(path, std::ios::binary)) {
    *error = "cannot read the font file '" + request.name + "'";
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(request.name, kMaxFontFileBytes, "the font file", &bytes, error)) return false;
  const FontFileKind kind = SniffFontFile(bytes);
  if (kind != FontFileKind::kSfnt && kind != FontFileKind::kCollection) {
    *error = "cannot use '" + request.name + "': it is " + DescribeFontFileKind(kind) +
             ", and the Windows command draws with GDI, which loads TrueType and OpenType fonts "
             "(.ttf, .otf, .ttc) only";
    return false;
  }
  SfntFace face;
  std::string why;
  if (!ReadSfntFace(bytes, request.faceIndex, &face, &why)) {
    *error = "cannot open '" + request.name + "' as a font (face " +
             std::to_string(request.faceIndex) + "): " + why;
    return false;
  }
  const auto file = std::make_shared<PrivateFontFile>(std::filesystem::absolute(path).wstring());
  auto member = SelectFileFace(face, request, options, file);
  if (!member) {
    *error = "cannot open '" + request.name + "' as a font (face " +
             std::to_string(request.faceIndex) + "): " +
             (file->faces() == 0
                  ? std::string("Windows refuses to load the file")
                  : "Windows draws its family \"" +
                        (face.legacyFamilies.empty() ? face.family : face.legacyFamilies.front()) +
                        "\" with another font");
    return false;
  }
  if (!member->CellNote().empty()) fonts->notes.push_back(member->CellNote());
  fonts->members.push_back(std::move(member));
  return true;
}

// AtomicFileTarget, refusing before anything is drawn a path that the Windows file functions
// can't open once joined to the current folder.
class WindowsPathTarget final : public AtomicFileTarget {
 public:
  explicit WindowsPathTarget(const std::string& path)
      : AtomicFileTarget(path, &win::g_windowsReplacement), path_(path) {}

  bool Open() override {
    std::error_code error;
    const std::filesystem::path joined = std::filesystem::current_path(error) / PathFromUtf8(path_);
    const std::size_t length = joined.wstring().size() + kTemporarySuffix;
    if (!error && length > kLongestPath) {
      WriteErr("glyphwright: the output file '" + Utf8FromPath(joined) +
               "' is too long for Windows: with its temporary name it takes " +
               std::to_string(length) + " characters, and Windows file functions take " +
               std::to_string(kLongestPath) + "; choose a shorter --output-dir\n");
      return false;
    }
    return AtomicFileTarget::Open();
  }

 private:
  std::string path_;
};

}  // namespace

// GDI draws with the font's own hinting, or pixel-fits the outlines it draws in gray, and chooses
// between a font's bitmap strikes and its outlines itself; the other modes and the choice of
// outlines are FreeType's.
bool CheckPlatformOptions(const Options& options, std::string* error) {
  constexpr const char* kNotHere = " needs FreeType, which the Windows command does not use: ";
  if (options.hinting && *options.hinting != Hinting::kFont &&
      *options.hinting != Hinting::kPixelFit) {
    *error = std::string("--hinting ") + HintingModeName(*options.hinting) + kNotHere +
             "GDI draws with the font's own hinting (--hinting font) or --hinting pixel-fit";
    return false;
  }
  if (!options.useStrikes) {
    *error = std::string("--strikes ignore") + kNotHere +
             "GDI draws a font's bitmap strike wherever the font has one for the size";
    return false;
  }
  if (options.compareHinting) {
    *error = std::string("--compare-hinting") + kNotHere +
             "the comparison draws FreeType's light, auto and none beside the font's own hinting";
    return false;
  }
  return true;
}

Hinting HintingOf(const Options& options) { return options.hinting.value_or(Hinting::kFont); }

bool OpenFont(const FontRequest& request, const Options& options, OpenedFonts* fonts,
              std::string* error) {
  return request.isFile ? OpenFile(request, options, fonts, error)
                        : OpenFace(request.name, options, fonts, error);
}

std::unique_ptr<OutputTarget> MakeOutputTarget(const std::string& path) {
  return std::make_unique<WindowsPathTarget>(path);
}

std::string RendererVersion() { return "Windows GDI"; }

}  // namespace gw::cli

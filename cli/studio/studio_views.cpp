// What the page is shown, as JSON: the settings with the command line that gives them, every glyph
// of the export with where it came from, and the firmware's strings with the codes the driver
// reads from them.
#include <cstdio>
#include <set>

#include "code_space.h"
#include "command_line_text.h"
#include "file_read.h"
#include "flash_cost.h"
#include "platform.h"
#include "preview.h"
#include "studio_session.h"
#include "text_format.h"
#include "utf8.h"

namespace gw::cli {

namespace {

// Pads to at least four digits: 0x41 gives "0041" and 0xB0A1 gives "b0a1".
std::string Hex4(unsigned code) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", code);
  return text;
}

// The code's character in the export's charset, as UTF-8; empty for none (DEL, an empty position).
std::string CharacterText(unsigned code) {
  // The space depends on the process-wide charset, so a caller sets g_charset first, as Glyphs()
  // does before its loop.
  const CodeSpace& space = CurrentCodeSpace();
  const char32_t c = space.CharacterOf(space.CodeOfValue(code));
  std::string character;
  if (c >= 0x20 && c != 0x7F) AppendUtf8(c, &character);
  return character;
}

constexpr Charset kCharsets[] = {Charset::kGb2312,   Charset::kGbk,   Charset::kBig5,
                                 Charset::kShiftJis, Charset::kEucKr, Charset::kUnicode};

Json CostJson(const FlashCost& cost) {
  return {{"bitmaps", cost.bitmapBytes}, {"table", cost.charInfoBytes},
          {"ranges", cost.rangeBytes},   {"descriptor", cost.descriptorBytes},
          {"total", cost.total()},       {"glyphs", cost.glyphs}};
}

// Any slash, backslash or pair of dots counts, wherever it stands: "fonts/A" and "a..b" do, "Sans
// 1.5" doesn't. PutSettings() uses it to keep paths out of face names and the export's name.
bool NamesAPath(const std::string& text) {
  return text.find_first_of("/\\") != std::string::npos || text.find("..") != std::string::npos;
}

// The cast matters where char is signed: the bytes of a UTF-8 name above 0x7F would be negative
// and pass for control characters.
bool HasControl(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

// Sorts a glyph's source from the special cases to the plain one: no record, missing, from a
// generated file, then drawn by a font. A missing code still has a font recorded, so it must be
// told apart before the later cases.
Json StudioSession::OriginJson(unsigned code) const {
  const ExportResult& result = live_->result;
  const auto drawnBy = result.fontOfCode.find(code);
  // binary_search relies on missingCodes being in ascending order.
  const bool missing =
      std::binary_search(result.missingCodes.begin(), result.missingCodes.end(), code);
  if (drawnBy == result.fontOfCode.end()) return {{"kind", "unknown"}};
  const FontUse& font = result.fonts[drawnBy->second];
  if (missing) return {{"kind", "missing"}, {"font", font.family}};
  if (result.fromEditFiles.count(code)) {
    // Only the file this studio saves to counts as "edits"; a different generated file in the
    // stack is reported as "hand-edited file".
    const bool ours = !font.file.empty() && font.file == editsPath_;
    return {{"kind", ours ? "edits" : "hand-edited file"},
            {"file", font.file},
            {"edited", result.editedCodes.count(code) > 0}};
  }
  // Whether a bitmap strike was used is read from the size text. The hinting mode is added only
  // for outlines.
  const bool strike = font.size.find("strike") != std::string::npos;
  Json origin = {
      {"kind", strike ? "strike" : "outline"}, {"font", font.family}, {"size", font.size}};
  if (!strike) origin["mode"] = HintingModeName(HintingOf(CurrentOptions()));
  return origin;
}

// The code must be in the live font, because the result of Find() is dereferenced unchecked;
// Glyphs() passes only codes the font itself lists.
Json StudioSession::GlyphJson(unsigned code) const {
  const DriverGlyph& glyph = *live_->font.Find(code);
  const std::string character = CharacterText(code);
  Json rows = Json::array();
  for (unsigned y = 0; y < live_->font.ySize(); ++y) {
    // One character per pixel: a row three pixels wide with ink at both ends is "X_X". PutGlyph()
    // takes rows in the same form, so the page can send back what it was given.
    std::string row;
    for (unsigned x = 0; x < glyph.xSize; ++x) row += glyph.Ink(x, y) ? 'X' : '_';
    rows.push_back(std::move(row));
  }
  return {{"code", Hex4(code)},     {"char", character}, {"width", glyph.xSize},
          {"advance", glyph.xDist}, {"rows", rows},      {"origin", OriginJson(code)}};
}

// The version is what the page must send with its next save, so it is put in even when the export
// failed and there are no glyphs to list.
Json StudioSession::Glyphs() const {
  std::optional<std::string> bytes;
  std::string error;
  ReadEditsFile(&bytes, &error);
  Json body = {{"version", VersionOf(bytes ? &*bytes : nullptr)}, {"glyphs", Json::array()}};
  if (!live_->ok) {
    body["error"] = live_->problem;
    return body;
  }
  body["fontName"] = live_->result.fontName;
  body["cellHeight"] = live_->font.ySize();
  body["lineDistance"] = live_->font.yDist();
  std::vector<unsigned> codes = live_->font.Codes();
  std::sort(codes.begin(), codes.end());
  // Has to be set before the loop, as CharacterText() looks up each character through the current
  // code space.
  g_charset = charset_;
  for (const unsigned code : codes) body["glyphs"].push_back(GlyphJson(code));
  return body;
}

// Walks the string character by character, splits it into lines at '\n', and gives each character
// the codes the driver reads for it. Characters that won't show properly are gathered in `marks`
// with a reason.
Json StudioSession::StringJson(const FoundString& string) const {
  Json lines = Json::array(), marks = Json::array();
  Json line = Json::array();
  // A character is marked once per string, with the first reason found: three of the same
  // unsupported character give one mark.
  std::set<std::string> marked;
  const bool gb2312 = charset_ == CharsetOption::kGb2312;
  g_charset = charset_;
  const CodeSpace& space = CurrentCodeSpace();
  const auto mark = [&](const std::string& character, const std::string& why) {
    if (marked.insert(character).second) marks.push_back({{"char", character}, {"why", why}});
  };
  for (std::size_t at = 0; at < string.text.size();) {
    // At least one byte is always taken, so the loop moves on even if Utf8Length() reports 0 for
    // broken text.
    const std::size_t length =
        std::max<std::size_t>(1, Utf8Length(std::string_view(string.text).substr(at)));
    const std::string character = string.text.substr(at, length);
    at += length;
    // The newline itself is dropped and ends a line: "A\nB" gives two lines, and "A\n" gives one
    // line and an empty one.
    if (character == "\n") {
      lines.push_back(std::move(line));
      line = Json::array();
      continue;
    }
    const std::vector<unsigned> codes = DriverCodesOfCharacter(character);
    Json item = {{"char", character}, {"codes", Json::array()}};
    // Without codes the loop below has nothing to do, so this is the character's only chance to be
    // marked. It stays in the line with an empty list.
    if (codes.empty())
      mark(character, std::string(space.name()) + " has no code for it: this export can't hold it");
    for (const unsigned code : codes) {
      item["codes"].push_back(Hex4(code));
      // With no working export the codes are still listed, but nothing can be said about which
      // glyphs are there.
      if (!live_->ok) continue;
      const bool missing = std::binary_search(live_->result.missingCodes.begin(),
                                              live_->result.missingCodes.end(), code);
      // Asked before Find(): the file holds a substitute shape for a missing code, so Find() would
      // take it for a drawn glyph.
      if (missing) {
        mark(character, "no font of the stack draws it: the file holds a missing-glyph shape");
      } else if (live_->font.Find(code)) {
        continue;
      } else if (code < 0x20) {
        mark(character, "a control character: the file has no glyph for it");
      } else if (gb2312 && !space.Holds(space.CodeOfValue(code))) {
        // Reached only when the file has no glyph and the code is no control character. Tested
        // before the general reason because here the user can be told which charset to choose.
        mark(character, "GB2312 lacks it: --charset gbk holds it");
      } else {
        mark(character, "the file has no glyph for it");
      }
    }
    line.push_back(std::move(item));
  }
  // The last line has no newline to close it, so it is added here; even an empty string gives one
  // empty line.
  lines.push_back(std::move(line));
  return {{"file", strings_.files[string.file]},
          {"line", string.place.line},
          {"text", string.text},
          {"lines", lines},
          {"marks", marks}};
}

// An error doesn't hide the strings: both go into the answer.
Json StudioSession::Strings() const {
  Json body = {{"strings", Json::array()}, {"files", strings_.files.size()}};
  if (!strings_.ok) body["error"] = strings_.error;
  for (std::size_t i = 0; i < strings_.strings.size(); ++i) {
    Json string = StringJson(strings_.strings[i]);
    // The id is the index in strings_, so it holds only until ScanStrings() fills the list again.
    string["id"] = i;
    body["strings"].push_back(std::move(string));
  }
  return body;
}

// Messages are given whether or not the export worked; names, cell height and cost only when it
// did. "editsProblem" can appear beside "ok": true, when the fonts alone were drawn because the
// edits failed.
Json StudioSession::ExportJson() const {
  Json messages = Json::array();
  for (const ExportMessage& message : live_->result.messages) {
    static const char* const kKinds[] = {"note", "warning", "error", "run"};
    messages.push_back({{"kind", kKinds[static_cast<int>(message.kind)]}, {"text", message.text}});
  }
  Json body = {{"ok", live_->ok}, {"messages", messages}};
  if (!live_->ok) body["error"] = live_->problem;
  if (!editsProblem_.empty()) body["editsProblem"] = editsProblem_;
  if (live_->ok) {
    body["fontName"] = live_->result.fontName;
    body["fileName"] = live_->result.fileName;
    body["cellHeight"] = live_->result.cellHeight;
    body["cost"] = CostJson(live_->result.cost);
  }
  return body;
}

// Gathers everything the page shows about the settings from the current state and changes nothing.
// PutSettings() returns the same object, so the page sees what its change led to.
Json StudioSession::Settings() const {
  const Options options = CurrentOptions();
  Json stack = Json::array(), files = Json::array(), sources = Json::array();
  // The position in this list is the number a request uses as "file", so the filter must match the
  // one in PutSettings(). With the edits file, a.ttf, a face and b.ttf configured, a.ttf is 0 and
  // b.ttf is 1.
  for (const FontRequest& font : configured_.exportOptions.fonts) {
    if (font.isFile && font.name != editsPath_) files.push_back(font.name);
  }
  for (const FontRequest& font : stack_) {
    if (!font.isFile) {
      stack.push_back({{"face", font.name}});
      continue;
    }
    // A font file in the stack is turned back into its number by its path, which is the form
    // PutSettings() accepts.
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (files[i] == font.name) stack.push_back({{"file", i}, {"path", font.name}});
    }
  }
  for (std::size_t i = 0; i < rootsOn_.size(); ++i)
    sources.push_back({{"root", configured_.exportOptions.textFrom[i]}, {"enabled", rootsOn_[i]}});
  Json modes = Json::array();
  // Each mode is tried against the platform check with the other settings unchanged, so the page
  // offers only modes that PutSettings() would accept now.
  for (const Hinting hinting : kComparedHintings) {
    Options probe = options;
    probe.hinting = hinting;
    std::string error;
    if (CheckPlatformOptions(probe, &error)) modes.push_back(HintingModeName(hinting));
  }
  // The command line shown names the edits file only when Export() would use it too.
  const bool edits = EditsFileExists() && editsProblem_.empty();
  const std::string fontName = live_->result.fontName;
  Options shown = options;
  // WithEdits() fixes the name in the same way; without it the command would take its name from
  // the edits file in front.
  if (edits && !shown.name) shown.name = ExportName();
  const std::vector<std::string> arguments = CommandArguments(shown, edits ? editsPath_ : "");
  // Without an output folder this is the current directory, shown as a full path and not as ".".
  const std::filesystem::path folder = PathFromUtf8(options.outputDir.value_or("."));
  Json body = {
      {"stack", stack},
      {"fontFiles", files},
      {"size", lfHeight_ < 0 ? Json(-lfHeight_) : Json(nullptr)},
      {"cellHeight", lfHeight_ > 0 ? Json(lfHeight_) : Json(nullptr)},
      {"hinting", HintingModeName(HintingOf(options))},
      {"hintingModes", modes},
      {"charset", CodeSpaceOf(charset_).optionName()},
      {"ascii", ascii_},
      {"name", name_ ? Json(*name_) : Json(nullptr)},
      {"sources", sources},
      {"includes", options.includes},
      {"excludes", options.excludes},
      {"outputDir", Utf8FromPath(std::filesystem::absolute(folder).lexically_normal())},
      {"outputFile", live_->result.fileName},
      {"editsFile", editsPath_},
      {"editsFileExists", EditsFileExists()},
      {"budget", options.maxBytes ? Json(*options.maxBytes) : Json(nullptr)},
      {"commandLine", ShellCommandLine(program_, arguments)},
      {"arguments", arguments},
      {"cmake", fontName.empty() ? "" : AddFontCall(shown, edits ? editsPath_ : "", fontName)},
      {"export", ExportJson()}};
  return body;
}

// All or nothing: each value is checked and put into a local copy, and the members are assigned
// only after the last check. A refusal at any key leaves the session as it was, and settings not
// named in the body keep their values.
Reply StudioSession::PutSettings(const Json& body) {
  if (!body.is_object()) return Refusal(400, "the body must be a JSON object");
  std::vector<FontRequest> stack = stack_;
  int lfHeight = lfHeight_;
  std::optional<Hinting> hinting = hinting_;
  CharsetOption charset = charset_;
  bool ascii = ascii_;
  std::optional<std::string> name = name_;
  std::vector<bool> rootsOn = rootsOn_;
  // The files a request may name by number, in the same order and with the same filter as
  // "fontFiles" in Settings().
  std::vector<FontRequest> fileRequests;
  for (const FontRequest& font : configured_.exportOptions.fonts) {
    if (font.isFile && font.name != editsPath_) fileRequests.push_back(font);
  }
  for (const auto& [key, value] : body.items()) {
    if (key == "stack") {
      // An empty stack is refused because ExportName() and the export name start from its first
      // font.
      if (!value.is_array() || value.empty())
        return Refusal(400, "\"stack\" must be a list of fonts, at least one");
      stack.clear();
      for (const Json& font : value) {
        if (font.is_object() && font.contains("face") && font["face"].is_string()) {
          const std::string face = font["face"].get<std::string>();
          if (face.empty() || face.size() > 256 || HasControl(face))
            return Refusal(400, "a face name must be 1 to 256 bytes without control characters");
          // Font files can be chosen only from those given on the command line, so a face name
          // that looks like a path gets a 403 before it can enter the stack.
          if (NamesAPath(face))
            return Refusal(403,
                           "a path in a request is refused: fonts are faces by name, or "
                           "the files given on the command line by their number");
          stack.push_back({false, face, 0});
        } else if (font.is_object() && font.contains("file") && font["file"].is_number_unsigned() &&
                   font["file"].get<std::size_t>() < fileRequests.size()) {
          // The configured request is copied whole, so the file keeps its path and face index from
          // the command line.
          stack.push_back(fileRequests[font["file"].get<std::size_t>()]);
        } else {
          return Refusal(400,
                         "each font is {\"face\": NAME} or {\"file\": N}, N the number of a "
                         "font file given on the command line");
        }
      }
    } else if (key == "size" || key == "cellHeight") {
      // Settings() gives null for whichever of the two isn't in use, so a page may send both back
      // and only the number counts.
      if (value.is_null()) continue;
      if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
          value.get<std::int64_t>() > kMaxPixels)
        return Refusal(400, "\"" + key + "\" must be a whole number from 1 to 255");
      const int pixels = static_cast<int>(value.get<std::int64_t>());
      // The sign tells the two apart: size 16 is stored as -16, cellHeight 20 as 20. If both are
      // numbers, size wins, because the JSON object's keys come in sorted order.
      lfHeight = key == "size" ? -pixels : pixels;
    } else if (key == "hinting") {
      bool known = false;
      for (const Hinting mode : kComparedHintings) {
        if (value.is_string() && value.get<std::string>() == HintingModeName(mode))
          hinting = mode, known = true;
      }
      if (!known) return Refusal(400, "\"hinting\" must be light, font, auto, none or pixel-fit");
    } else if (key == "charset") {
      bool known = false;
      for (const Charset each : kCharsets) {
        if (value.is_string() && value.get<std::string>() == CodeSpaceOf(each).optionName())
          charset = each, known = true;
      }
      if (!known)
        return Refusal(400, "\"charset\" must be gb2312, gbk, big5, sjis, euc-kr or unicode");
    } else if (key == "ascii") {
      if (!value.is_boolean()) return Refusal(400, "\"ascii\" must be true or false");
      ascii = value.get<bool>();
    } else if (key == "name") {
      // Null gives up the chosen name, and the export goes back to the one taken from its first
      // font.
      if (value.is_null()) {
        name.reset();
      } else if (!value.is_string() || value.get<std::string>().empty() ||
                 HasControl(value.get<std::string>())) {
        return Refusal(400, "\"name\" must be a non-empty text or null");
      } else if (NamesAPath(value.get<std::string>())) {
        return Refusal(403,
                       "a path in a request is refused: the name names the font, and the "
                       "output folder is the one given on the command line");
      } else {
        name = value.get<std::string>();
      }
    } else if (key == "sources") {
      // The flags are matched to the folders by position, so the list must cover all of them,
      // including those that don't change.
      if (!value.is_array() || value.size() != rootsOn.size())
        return Refusal(400, "\"sources\" must hold one true or false per source folder given");
      for (std::size_t i = 0; i < rootsOn.size(); ++i) {
        if (!value[i].is_boolean()) return Refusal(400, "\"sources\" must hold true or false");
        rootsOn[i] = value[i].get<bool>();
      }
    } else {
      // One misspelled key refuses the whole request, even when the other settings in it are
      // valid.
      return Refusal(400,
                     "unknown setting \"" + key +
                         "\" (stack, size, cellHeight, hinting, charset, ascii, name, sources)");
    }
  }
  // A mode known by name may still be one this platform can't use. It is tested here, before any
  // member changes, so the refusal leaves the old export on show.
  Options probe = CurrentOptions();
  probe.hinting = hinting;
  std::string error;
  if (!CheckPlatformOptions(probe, &error)) return Refusal(400, error);
  // Compared now, because the move below empties `rootsOn`.
  const bool sourcesChanged = rootsOn != rootsOn_;
  stack_ = std::move(stack);
  lfHeight_ = lfHeight;
  hinting_ = hinting;
  charset_ = charset;
  ascii_ = ascii;
  name_ = std::move(name);
  rootsOn_ = std::move(rootsOn);
  // Runs once, after all members are set, so the export is never drawn from a mix of old and new
  // settings.
  Refresh();
  // Walking the source folders again is needed only when a different set of them is switched on.
  if (sourcesChanged) ScanStrings();
  return {200, Settings()};
}

}  // namespace gw::cli

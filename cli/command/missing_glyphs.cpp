// Tells the characters no font draws from the positions that hold none, and finds where the texts
// need each one.
#include "missing_glyphs.h"

#include <cstdio>
#include <map>

#include "code_space.h"
#include "file_read.h"
#include "left_out.h"
#include "source_walk.h"
#include "utf8.h"

namespace gw::cli {

namespace {

// Caps the warning's list only: with 23 characters missing it shows 20 and ends in "and 3 more".
// The report lists them all.
constexpr std::size_t kListed = 20;
// Far more than any text of the characters an export can hold, as the selection reads it.
constexpr std::size_t kMaxTextFileBytes = std::size_t{16} << 20;

std::string Hex(unsigned code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", code);
  return text;
}

// The first line of a UTF-8 text that holds each wanted character, "FILE:LINE".
void PlacesInText(const std::string& utf8, const std::string& name,
                  std::map<char32_t, std::string>* places) {
  std::size_t line = 1;
  for (std::size_t at = 0; at < utf8.size();) {
    // At least one byte is stepped over, so a length of 0 for malformed bytes cannot hold the loop
    // in place.
    const std::size_t length =
        std::max<std::size_t>(Utf8Length(std::string_view(utf8).substr(at)), 1);
    const char32_t c = CharacterOfUtf8(std::string_view(utf8).substr(at, length));
    if (c == '\n') ++line;
    const auto wanted = places->find(c);
    // Only wanted characters have an entry, and a place once set stays, so the first occurrence
    // wins, also over texts searched later.
    if (wanted != places->end() && wanted->second.empty())
      wanted->second = name + ":" + std::to_string(line);
    at += length;
  }
}

// Where the source files have each wanted character first: the walk traces every character it is
// told the export lacks.
void PlacesInSources(const Options& options, std::map<char32_t, std::string>* places) {
  // The walk traces what is not in the kept set, so the set is turned round: it holds every code
  // point except the wanted ones. It is passed by address and must live until the walk returns.
  CharacterSet others;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!places->count(c)) others.Add(c);
  }
  GbkDecoder decoder;
  const SourceText sources = ReadSourceText(SourceRequestOf(options, &others), decoder);
  for (const FoundText& found : sources.traced) {
    std::string& place = (*places)[found.character];
    // A place found in --text or the text file goes before one in the sources.
    if (place.empty()) place = sources.files[found.file] + ":" + std::to_string(found.place.line);
  }
}

void FindPlaces(const Options& options, std::vector<MissingCharacter>* characters) {
  std::map<char32_t, std::string> places;
  // Indexing creates an empty entry per character. These keys are what the searches below look
  // for, and an empty string means not found yet.
  for (const MissingCharacter& missing : *characters) places[missing.character];
  if (options.text) PlacesInText(*options.text, "--text", &places);
  // A command-line text needs no line number, so "--text:1" becomes "--text". This runs before the
  // text file is searched, while only places from --text are filled in.
  for (auto& [c, place] : places) {
    if (place.rfind("--text:", 0) == 0) place = "--text";
  }
  std::string content, error;
  if (options.textFile &&
      ReadWholeFile(*options.textFile, kMaxTextFileBytes, "the text file", &content, &error)) {
    PlacesInText(content, *options.textFile, &places);
  }
  if (!options.textFrom.empty()) PlacesInSources(options, &places);
  // Comes last, so that --ascii is named only for codes 0x20 to 0x7E that no text was found to
  // hold.
  for (auto& [c, place] : places) {
    if (place.empty() && options.ascii && c >= 0x20 && c < 0x7F) place = "--ascii";
  }
  for (MissingCharacter& missing : *characters) missing.firstPlace = places[missing.character];
}

// One entry for both the warning and the report. A character of 0 and an empty place are each left
// out, so the code may stand alone.
std::string Listed(const MissingCharacter& missing) {
  std::string text = Hex(missing.code);
  if (missing.character) text += " " + ShownCharacter(missing.character);
  if (!missing.firstPlace.empty()) text += " (" + missing.firstPlace + ")";
  return text;
}

}  // namespace

MissingGlyphs FindMissingGlyphs(const std::vector<unsigned>& missingCodes, const Options& options) {
  const CodeSpace& space = CurrentCodeSpace();
  MissingGlyphs missing;
  for (const unsigned value : missingCodes) {
    const GlyphCode code = space.CodeOfValue(value);
    if (value == 0x7F) continue;
    if (!space.Assigns(code)) {
      missing.unassigned.push_back(value);
    } else {
      missing.characters.push_back({value, space.CharacterOf(code), {}});
    }
  }
  // The search reads the text files and sources again, so it is skipped when nothing is missing or
  // no text chose the characters; firstPlace then stays empty.
  if (options.selectsText() && !missing.characters.empty())
    FindPlaces(options, &missing.characters);
  return missing;
}

// Gives no line, one or two. `drawnAs` is joined straight onto `fonts`, so it must bring its own
// leading space or punctuation.
std::vector<std::string> MissingGlyphWarnings(const MissingGlyphs& missing,
                                              const std::string& fonts,
                                              const std::string& drawnAs) {
  std::vector<std::string> lines;
  if (!missing.unassigned.empty()) {
    lines.push_back(std::to_string(missing.unassigned.size()) + " positions of the " +
                    CurrentCodeSpace().name() +
                    " grid hold no character and show the missing-glyph shape, as on Windows");
  }
  if (missing.characters.empty()) return lines;
  std::string list;
  for (std::size_t i = 0; i < missing.characters.size() && i < kListed; ++i)
    list += (i ? " " : "") + Listed(missing.characters[i]);
  if (missing.characters.size() > kListed)
    list += " and " + std::to_string(missing.characters.size() - kListed) + " more";
  lines.push_back(std::to_string(missing.characters.size()) + " code(s) have no glyph in " + fonts +
                  drawnAs + ": " + list);
  return lines;
}

// Unassigned positions do not appear here; when they are all that is missing, the section is
// empty, heading included.
std::string MissingGlyphReport(const MissingGlyphs& missing) {
  if (missing.characters.empty()) return {};
  std::string text = "\nCharacters no font of the stack draws (the target shows a box for each):\n";
  for (const MissingCharacter& character : missing.characters)
    text += "  " + Listed(character) + "\n";
  return text;
}

}  // namespace gw::cli

// Turns the name field's text into the font name and output path an export is named after.
#include "font_naming.h"

#include <cstdlib>

#include "export_state.h"

namespace gw {

namespace {

// The table's Latin name for a Chinese face name; an "@" in front (a vertical face) stays.
std::string MapFaceName(const std::string& text) {
  for (const FaceNameRow& row : FaceNameTable) {
    if (text == row.chineseGbk) return row.latin;
    if (!text.empty() && text[0] == '@' &&
        text.compare(1, std::string::npos, row.chineseGbk) == 0) {
      return std::string("@") + row.latin;
    }
  }
  return text;
}

bool IsIdentifierByte(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '_';
}

bool Refuse(const char* warning) {
  g_fontName.clear();
  if (g_host) g_host->ShowMessage(warning, kNamingWarningCaption);
  return false;
}

}  // namespace

bool PrepareFontName(NameField& field, std::int32_t lfHeight) {
  std::string name = field.Text();
  if (name.empty()) return Refuse(kEmptyNameWarning);
  name = MapFaceName(name);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0xA1) return Refuse(kChineseNameWarning);
    // The name becomes part of C identifiers and of a file name in the current folder.
    if (!IsIdentifierByte(byte)) c = '_';
  }
  const std::string height = std::to_string(std::llabs(static_cast<long long>(lfHeight)));
  const std::string fontName = name + "_" + height;
  if (fontName.size() > kMaxFontNameLength) return Refuse(kLongNameWarning);
  field.SetText(name);
  g_fontName = fontName;
  g_outputPath = fontName + ".c";
  return true;
}

}  // namespace gw

// Name fields through PrepareFontName: whatever the field holds, an accepted name is a C
// identifier part and its output path a plain file name that stays in the output folder; a
// refused one shows a warning and leaves no usable font name behind.
//
// Input: four bytes of font height (little-endian, any value), then the name field's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "export_state.h"
#include "font_naming.h"
#include "fuzz_support.h"

namespace gw::fuzz {
namespace {

struct Tally {
  long accepted = 0;
  long refused = 0;
  ~Tally() {
    std::fprintf(stderr, "names: %ld accepted and checked, %ld refused with a warning\n", accepted,
                 refused);
    EndRun("font_name_fuzzer", 0,
           {{accepted > 0, "accepted a name"}, {refused > 0, "refused a name"}});
  }
};
Tally g_tally;

class Field : public NameField {
 public:
  explicit Field(std::string text) : text_(std::move(text)) {}
  std::string Text() override { return text_; }
  void SetText(std::string_view gbkText) override {
    text_ = std::string(gbkText);
    ++sets;
  }
  const std::string& text() const { return text_; }
  int sets = 0;

 private:
  std::string text_;
};

bool IsIdentifierPart(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// A bare file name that names a file directly inside the folder it is opened in.
void CheckPlainFileName(const std::string& path) {
  Require(!path.empty() && path != "." && path != "..", "the output path names no file");
  Require(path.find('/') == std::string::npos && path.find('\\') == std::string::npos,
          "the output path holds a separator: " + path);
  Require(path.find('\0') == std::string::npos, "the output path holds a NUL");
  Require(path.find("..") == std::string::npos, "the output path holds \"..\": " + path);
  Require(path[0] != '-', "the output path starts with '-': " + path);
  namespace fs = std::filesystem;
  const fs::path folder("/output/folder");
  const fs::path placed = (folder / path).lexically_normal();
  Require(placed.parent_path() == folder && placed.filename() == path,
          "the output path leaves its folder: " + path);
}

// Whether a table row's Chinese face name, bare or after "@", is the whole text.
bool MatchesTableRow(const std::string& text) {
  for (const FaceNameRow& row : FaceNameTable) {
    if (text == row.chineseGbk) return true;
    if (!text.empty() && text[0] == '@' && text.compare(1, std::string::npos, row.chineseGbk) == 0)
      return true;
  }
  return false;
}

bool HoldsChinese(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 0xA1) return true;
  return false;
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  std::int32_t height;
  std::memcpy(&height, data, 4);
  const std::string typed(reinterpret_cast<const char*>(data + 4), size - 4);

  RecordingHost host;
  g_host = &host;
  g_fontName = "Stale_1";
  g_outputPath = "Stale_1.c";
  Field field(typed);
  const bool accepted = PrepareFontName(field, height);

  if (!accepted) {
    Require(host.messages.size() == 1 &&
                host.messages[0].rfind(std::string(kNamingWarningCaption) + ": ", 0) == 0,
            "a refused name showed no warning");
    Require(g_fontName.empty(), "a refused name left a usable font name");
    Require(g_outputPath == "Stale_1.c", "a refused name changed the output path");
    Require(field.sets == 0 && field.text() == typed, "a refused name changed the field");
    ++g_tally.refused;
  } else {
    Require(!typed.empty(), "an empty field was accepted");
    Require(MatchesTableRow(typed) || !HoldsChinese(typed), "a Chinese name was accepted");
    Require(host.messages.empty(), "an accepted name showed a warning");
    Require(g_fontName.size() <= kMaxFontNameLength, "the font name is longer than its limit");
    Require(IsIdentifierPart(g_fontName), "the font name is no C identifier part: " + g_fontName);
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(height)));
    Require(g_fontName == field.text() + "_" + digits,
            "the font name is not the field's name and the height");
    Require(g_outputPath == g_fontName + ".c", "the output path is not the font name and \".c\"");
    CheckPlainFileName(g_outputPath);

    // Naming the same font again from what the field now shows gives the same names.
    const std::string fontName = g_fontName;
    const std::string outputPath = g_outputPath;
    Require(PrepareFontName(field, height), "the normalised name was refused");
    Require(g_fontName == fontName && g_outputPath == outputPath, "naming again changed the names");
    ++g_tally.accepted;
  }
  if (typed.empty()) Require(!accepted, "an empty field was accepted");
  if (!MatchesTableRow(typed) && HoldsChinese(typed))
    Require(!accepted, "a Chinese name was accepted");
  g_host = nullptr;
  g_fontName.clear();
  g_outputPath.clear();
}

}  // namespace
}  // namespace gw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::fuzz::RunOne(data, size);
  return 0;
}

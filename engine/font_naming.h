// Forms the font name and the output path from the name field's text and the font height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

inline constexpr const char* kNamingWarningCaption = "警告";
inline constexpr const char* kEmptyNameWarning = "请选择字体, 字体名不能为空!";
inline constexpr const char* kChineseNameWarning = "字体文件名不能包含中文!";
inline constexpr const char* kLongNameWarning = "字体名太长, 加上字号后不能超过48个字符!";

// The longest font name (with "_" and the height) that every generated identifier and line
// holds comfortably on the target's compilers.
inline constexpr std::size_t kMaxFontNameLength = 48;

// The name field of a front end; its text is GBK.
class NameField {
 public:
  virtual ~NameField() = default;
  virtual std::string Text() = 0;
  virtual void SetText(std::string_view gbkText) = 0;
};

struct FaceNameRow {
  const char* chineseGbk;  // GBK bytes
  const char* latin;
};

// Chinese face names and the Latin names that generated identifiers use, in search order.
inline constexpr int kFaceNameRows = 15;
extern const FaceNameRow FaceNameTable[kFaceNameRows];

// Reads the field, maps a Chinese face name to its Latin name, makes the text a C identifier
// part (every byte that cannot stand in one becomes "_"; bytes above 0xA1, Chinese text, are
// refused) and appends the absolute height. On success the field shows the normalised name and the
// font name and output path are set; otherwise a warning shows (through the host) and the font
// name is cleared, so no export can start with a stale one.
bool PrepareFontName(NameField& field, std::int32_t lfHeight);

}  // namespace gw

// Forms the font name and the output path from the name field's text and the font height.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

inline constexpr const char* kNamingWarningCaption = "警告";
inline constexpr const char* kEmptyNameWarning = "请选择字体, 字体名不能为空!";
inline constexpr const char* kChineseNameWarning = "字体文件名不能包含中文!";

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

// Reads the field, maps a Chinese face name to its Latin name, makes the text a C identifier
// part and appends the absolute height. On success the field shows the normalised name and the
// font name and output path are set; otherwise a warning shows (through the host) and the font
// name is cleared, so no export can start with a stale one.
bool PrepareFontName(NameField& field, std::int32_t lfHeight);

}  // namespace gw

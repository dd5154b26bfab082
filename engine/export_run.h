// Room engine/: the portable core every front end exports through; standard C++ only, no OS, GDI
// or FreeType header, and nothing of the rooms above it.
// One export run: the whole generated font file from the selection, names and surface.
#pragma once

#include "output_target.h"

namespace gw {

// The messages a run can show; every one is captioned kRunFailedCaption.
inline constexpr const char* kRunFailedCaption = "failed";
inline constexpr const char* kOpenFailedMessage = "找开文件失败";
inline constexpr const char* kWriteFailedMessage = "写入文件失败";
inline constexpr const char* kNothingSelectedMessage = "没有可导出的字符!";
inline constexpr const char* kGlyphTooWideMessage = "字符宽度超过255像素, 无法导出!";
inline constexpr const char* kGlyphHeightMessage = "字符高度必须在1到255像素之间, 无法导出!";
inline constexpr const char* kNotMeasuredMessage = "无法测量字符的大小, 无法导出!";
inline constexpr const char* kOutOfMemoryMessage = "内存不足, 无法导出!";

// How a run ended. Every outcome but kExported means nothing was committed to the target; the
// host has been shown the outcome's message (kNotReady shows none: there is no front end to ask).
enum class ExportOutcome {
  kExported,
  kNotReady,  // no surface, host or names, or another run's output is still open
  kNothingSelected,
  kOpenFailed,
  kGlyphTooWide,
  kBadGlyphHeight,
  kNotMeasured,
  kWriteFailed,
  kOutOfMemory,
};

// The message a front end shows for an outcome (captioned kRunFailedCaption); empty for
// kExported and kNotReady.
const char* OutcomeMessage(ExportOutcome outcome);

// Exports into the output path; false (after a message) when nothing was written there.
bool GenAllFontHZ();
// The same run into any target; tests hand in targets that fail on purpose.
bool RunExport(OutputTarget& target);
// The same run, saying how it ended.
ExportOutcome RunExportWithOutcome(OutputTarget& target);

}  // namespace gw

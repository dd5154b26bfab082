// The console on Windows: a console window is given UTF-16 text, whatever its code page; output
// redirected to a file or a pipe gets the UTF-8 bytes as they are.
#include <windows.h>

#include <algorithm>
#include <string>

#include "console.h"
#include "gbk_text.h"

namespace gw::cli {

namespace {

// WriteConsoleW takes bounded buffers on older systems; pieces of this size never split a
// surrogate pair.
constexpr std::size_t kConsolePiece = 4096;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

void WriteToConsole(HANDLE handle, const std::wstring& text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t piece = std::min(kConsolePiece, text.size() - at);
    if (at + piece < text.size() && IS_HIGH_SURROGATE(text[at + piece - 1])) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(handle, text.data() + at, static_cast<DWORD>(piece), &written, nullptr) ||
        written == 0) {
      return;
    }
    at += written;
  }
}

void WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

void Write(DWORD stream, std::string_view utf8) {
  const HANDLE handle = GetStdHandle(stream);
  if (!handle || handle == INVALID_HANDLE_VALUE || utf8.empty()) return;
  if (IsConsole(handle)) {
    WriteToConsole(handle, win::WideFromUtf8(utf8));
  } else {
    WriteBytes(handle, utf8);
  }
}

}  // namespace

void WriteOut(std::string_view utf8) { Write(STD_OUTPUT_HANDLE, utf8); }

void WriteErr(std::string_view utf8) { Write(STD_ERROR_HANDLE, utf8); }

bool ErrIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace gw::cli

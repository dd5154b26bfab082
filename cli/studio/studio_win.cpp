// The studio's system parts on Windows: BCryptGenRandom and the shell's default browser.
#include <windows.h>
// After windows.h, which defines what these headers use.
#include <bcrypt.h>
#include <shellapi.h>

#include "studio_platform.h"

namespace gw::cli {

bool SecureRandomBytes(unsigned char* bytes, std::size_t count) {
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

bool OpenInBrowser(const std::string& url) {
  std::wstring wide(url.begin(), url.end());  // the address is ASCII
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

const char* ProgramName() { return "glyphwright.exe"; }

}  // namespace gw::cli

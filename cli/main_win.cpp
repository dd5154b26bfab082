// glyphwright.exe: the UTF-16 arguments become UTF-8, and the run is the same as on Linux.
#include <windows.h>

#include <string>
#include <vector>

#include "command.h"
#include "console.h"
#include "studio.h"

namespace {

// False when the argument holds an unpaired surrogate, which no UTF-8 text can carry.
bool Utf8FromArgument(const wchar_t* argument, std::string* utf8) {
  utf8->clear();
  const int length = static_cast<int>(wcslen(argument));
  if (length == 0) return true;
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, length, nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0) return false;
  utf8->resize(static_cast<std::size_t>(size));
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, length, utf8->data(), size,
                             nullptr, nullptr) == size;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments(static_cast<std::size_t>(argc));
  std::vector<const char*> pointers;
  for (int i = 0; i < argc; ++i) {
    if (!Utf8FromArgument(argv[i], &arguments[i])) {
      gw::cli::WriteErr("glyphwright: argument " + std::to_string(i) +
                        " is not valid Unicode (it holds an unpaired surrogate)\n");
      return gw::cli::kBadUsage;
    }
    pointers.push_back(arguments[i].c_str());
  }
  pointers.push_back(nullptr);
  if (argc > 1 && arguments[1] == "studio") return gw::cli::RunStudio(argc, pointers.data());
  return gw::cli::RunCommandLine(argc, pointers.data());
}

// The one list of the command's options: the names the parser takes, the help each platform
// prints, and the names a mistyped option is matched against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gw::cli {

enum class HelpPlatform { kLinux, kWindows };

#ifdef _WIN32
inline constexpr HelpPlatform kThisPlatform = HelpPlatform::kWindows;
#else
inline constexpr HelpPlatform kThisPlatform = HelpPlatform::kLinux;
#endif

struct OptionRow {
  const char* name;     // "--font"
  const char* alias;    // "-q", or nullptr
  const char* value;    // what follows it in the help ("FILE[:INDEX]"), or nullptr for a flag
  const char* section;  // the help's heading it is listed under
  // The help's lines for it, '\n' between them; windowsHelp is the Windows command's where it
  // differs (nullptr: the same; empty: the Windows command does not offer the option).
  const char* help;
  const char* windowsHelp;
};

const std::vector<OptionRow>& OptionRows();
// The row of an option's name or alias, or nullptr.
const OptionRow* FindOption(std::string_view name);
// The --help text of the platform's command, every line within 80 columns.
std::string UsageText(HelpPlatform platform = kThisPlatform);

}  // namespace gw::cli

// What the studio needs from the system: random bytes for its token, and the default browser.
// studio_posix.cpp and studio_win.cpp implement it.
#pragma once

#include <cstddef>
#include <string>

namespace gw::cli {

// Bytes from the system's cryptographically secure generator; false when it can't give them.
bool SecureRandomBytes(unsigned char* bytes, std::size_t count);

// Opens the address in the default browser and returns at once; false when none could be asked.
bool OpenInBrowser(const std::string& url);

// The program's name as the user types it ("glyphwright", "glyphwright.exe").
const char* ProgramName();

}  // namespace gw::cli

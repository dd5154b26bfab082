// Reads a whole file the user named, within a bound, with a message that names it on failure.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace gw::cli {

// `what` names the file in messages ("the text file"); a file larger than maxBytes (or endless,
// as a device) is refused.
bool ReadWholeFile(const std::string& utf8Path, std::size_t maxBytes, const std::string& what,
                   std::string* content, std::string* error);

// A path given in UTF-8, as the platform's file functions want it.
std::filesystem::path PathFromUtf8(const std::string& utf8Path);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace gw::cli

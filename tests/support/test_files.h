// Whole-file reads and writes for tests that check what an export left on disk.
#pragma once

#include <filesystem>
#include <string>

namespace gw::test {

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace gw::test

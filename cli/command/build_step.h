// What a build system needs from an export: a Make-style list of the files it was made from.
#pragma once

#include <string>
#include <vector>

namespace gw::cli {

// The path made absolute against the current folder, with forward slashes.
std::string AbsolutePath(const std::string& utf8Path);
// "output: input input ...", one line, each path absolute and escaped as Make reads it.
std::string DependencyText(const std::string& output, const std::vector<std::string>& inputs);
// Writes the dependency file; false with a message when it can't be written.
bool WriteDependencyFile(const std::string& depfile, const std::string& output,
                         const std::vector<std::string>& inputs, std::string* error);

}  // namespace gw::cli

// Dependency files in the form compilers write them, which Make and Ninja both read.
#include "build_step.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "file_read.h"

namespace gw::cli {

std::string AbsolutePath(const std::string& utf8Path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(utf8Path), error);
  // Forward slashes on every platform: Make and Ninja read them on Windows too.
  const std::u8string text =
      (error ? PathFromUtf8(utf8Path) : absolute).lexically_normal().generic_u8string();
  return std::string(text.begin(), text.end());
}

namespace {

// Spaces and '#' take a backslash and '$' doubles, as Make reads a rule's words.
std::string Escaped(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    if (c == ' ' || c == '#') escaped += '\\';
    if (c == '$') escaped += '$';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string DependencyText(const std::string& output, const std::vector<std::string>& inputs) {
  std::string text = Escaped(AbsolutePath(output)) + ":";
  std::vector<std::string> seen;
  for (const std::string& input : inputs) {
    const std::string path = AbsolutePath(input);
    if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
    seen.push_back(path);
    text += " \\\n  " + Escaped(path);
  }
  // One empty rule per input, so that Make reruns the export, rather than stopping, when an input
  // goes away.
  text += "\n";
  for (const std::string& path : seen) text += "\n" + Escaped(path) + ":\n";
  return text;
}

bool WriteDependencyFile(const std::string& depfile, const std::string& output,
                         const std::vector<std::string>& inputs, std::string* error) {
  std::ofstream out(PathFromUtf8(depfile), std::ios::binary | std::ios::trunc);
  out << DependencyText(output, inputs);
  out.close();
  if (!out) {
    *error = "cannot write the dependency file '" + depfile + "'";
    return false;
  }
  return true;
}

}  // namespace gw::cli

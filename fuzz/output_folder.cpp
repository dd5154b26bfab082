// Snapshots of output folders and the comparison a command's run must pass.
#include "output_folder.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace gw::fuzz {

namespace fs = std::filesystem;

namespace {

std::string Marked(const fs::directory_entry& entry) {
  std::error_code error;
  // Links are tested first because is_directory and is_regular_file follow them, and a link would
  // pass for its target.
  if (entry.is_symlink(error))
    return "<link to " + fs::read_symlink(entry.path(), error).string() + ">";
  if (entry.is_directory(error)) return "<folder>";
  if (!entry.is_regular_file(error)) return "<other>";
  std::ifstream in(entry.path(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Not recursive: a subfolder is one entry with a fixed mark. A folder that cannot be opened gives
// an empty map.
FolderContents ReadFolder(const fs::path& folder) {
  FolderContents contents;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    contents[it->path().filename().string()] = Marked(*it);
  }
  return contents;
}

bool IsWholeExport(std::string_view bytes, const std::string& fontName) {
  const std::string banner = "/* " + fontName + ".c - ";
  const std::string descriptor = "GUI_FontHZ_" + fontName;
  return bytes.starts_with(banner) && bytes.ends_with("};\n") &&
         bytes.find(descriptor) != std::string_view::npos;
}

// Returns the first fault found, or empty text when there is none. An empty exportedFile matches
// no entry, so every earlier file must then be unchanged.
std::string FolderFault(const FolderContents& before, const FolderContents& after,
                        const FolderChange& change) {
  for (const auto& [name, content] : before) {
    const auto now = after.find(name);
    // The export may replace its earlier file, so it is judged separately below.
    if (name == change.exportedFile) continue;
    if (now == after.end()) return name + " was removed";
    if (now->second != content) return name + " was changed";
  }
  for (const auto& [name, content] : after) {
    if (name == change.exportedFile || Contains(change.newFiles, name)) continue;
    if (!before.count(name)) return name + " was left behind";
  }
  if (!change.exportedFile.empty()) {
    const auto written = after.find(change.exportedFile);
    if (written == after.end()) return change.exportedFile + " is missing after a successful run";
    if (!IsWholeExport(written->second, change.fontName)) {
      return change.exportedFile + " is not one whole generated file after a successful run";
    }
    // Identical bytes count as a fault, so an earlier file placed there by the caller must differ
    // from what the run will write.
    const auto previous = before.find(change.exportedFile);
    if (previous != before.end() && previous->second == written->second) {
      return change.exportedFile + " still holds the previous file after a successful run";
    }
  }
  for (const std::string& name : change.newFiles) {
    if (!after.count(name)) return name + " is missing after a successful run";
  }
  return {};
}

// Keeps the folder itself and ignores errors, so entries that cannot be removed stay. remove_all
// deletes a link, not what it points to.
void EmptyFolder(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    fs::remove_all(entry.path(), error);
}

}  // namespace gw::fuzz

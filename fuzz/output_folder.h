// An output folder as the fuzz targets see it around a command: what stood there before, and
// what the run must leave there after.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gw::fuzz {

// What stands at the output path before a run, so that a refused run can be seen to keep it.
constexpr const char* kPreviousExport = "previous export\n";
// "A z~" and 啊中 (which the seed fonts draw), a full-width space and the grid's last code, as
// UTF-8 for the command.
constexpr const char* kSampleTextUtf8 = "A z~\xE5\x95\x8A\xE4\xB8\xAD\xE3\x80\x80\xE9\xBD\x84";

// Each entry of a folder by name: a regular file's bytes, or a mark for anything else.
using FolderContents = std::map<std::string, std::string>;
FolderContents ReadFolder(const std::filesystem::path& folder);

// Whether the bytes are a whole generated file of the font: its banner first, its descriptor
// last.
bool IsWholeExport(std::string_view bytes, const std::string& fontName);

// What a run must have changed in a folder; everything else must be as it was.
struct FolderChange {
  std::string exportedFile;           // written whole, unlike what stood there; empty: none
  std::string fontName;               // the exported file's font
  std::vector<std::string> newFiles;  // also added, such as a preview picture
};

// Empty when the folder after the run is the folder before it with exactly the change made;
// otherwise the first difference, for the report.
std::string FolderFault(const FolderContents& before, const FolderContents& after,
                        const FolderChange& change);

// Removes everything inside the folder and leaves it empty.
void EmptyFolder(const std::filesystem::path& folder);

}  // namespace gw::fuzz

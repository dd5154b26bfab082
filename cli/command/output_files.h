// An export's files written all or none: every destination is prepared (the output folder made, a
// temporary file opened beside each path) before the first is replaced, so a path that can't be
// written stops the export with the older files all kept.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "font_export.h"
#include "output_target.h"

namespace gw::cli {

// What the user is told a file is, in a message about it ("the BDF font").
const char* FileDescription(ExportFile::Kind kind);

class OutputFiles {
 public:
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  // Whatever wasn't committed is removed, and the folders it made with it.
  ~OutputFiles();

  // Prepares each file's destination; false with the index of the file at fault and why, when
  // one can't be written (nothing is kept then). The generated file's folder is made when missing.
  bool Prepare(const std::vector<ExportFile>& files, std::size_t* failed, std::string* reason);
  // Writes every file's bytes (preparing what wasn't) and then moves each over its path; false
  // with the file at fault and why when a write fails, before anything was replaced.
  bool Commit(const std::vector<ExportFile>& files, std::size_t* failed, std::string* reason);
  // After Commit: whether the file at the path already held the bytes and was left as it was.
  bool LeftUnchanged(std::size_t index) const;
  // Removes the temporary files and the folders made for them.
  void Abandon();

 private:
  bool PrepareOne(const ExportFile& file, std::string* reason);
  // The generated file's folder and the folders above it that are missing, as mkdir -p makes them.
  bool MakeFolders(const std::string& filePath, std::string* reason);

  std::vector<std::unique_ptr<OutputTarget>> targets_;  // by the files' order
  std::vector<bool> unchanged_;
  std::vector<std::filesystem::path> madeFolders_;  // outermost first
};

}  // namespace gw::cli

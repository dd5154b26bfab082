// Prepares every destination first, then writes them all, then replaces them one after another.
#include "output_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "file_read.h"
#include "platform.h"

namespace gw::cli {

namespace {

// The folders of `folder` that don't exist yet, outermost first.
std::vector<std::filesystem::path> MissingFolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, error);
       at = at.parent_path()) {
    missing.insert(missing.begin(), at);
    if (at == at.parent_path()) break;
  }
  return missing;
}

}  // namespace

const char* FileDescription(ExportFile::Kind kind) {
  switch (kind) {
    case ExportFile::Kind::kSource:
      return "the generated file";
    case ExportFile::Kind::kPreview:
      return "the picture";
    case ExportFile::Kind::kBdf:
      return "the BDF font";
    case ExportFile::Kind::kDependencies:
      return "the dependency file";
    case ExportFile::Kind::kReport:
      return "the report";
  }
  return "the file";
}

OutputFiles::~OutputFiles() { Abandon(); }

bool OutputFiles::MakeFolders(const std::string& filePath, std::string* reason) {
  const std::filesystem::path folder = PathFromUtf8(filePath).parent_path();
  const std::vector<std::filesystem::path> missing = MissingFolders(folder);
  if (missing.empty()) return true;
  const std::filesystem::path below = missing.front().parent_path();
  std::error_code error;
  if (!below.empty() && !std::filesystem::is_directory(below, error)) {
    *reason = "cannot make the output folder '" + Utf8FromPath(folder) + "': '" +
              Utf8FromPath(below) + "' is a file, not a folder";
    return false;
  }
  for (const std::filesystem::path& made : missing) {
    if (!std::filesystem::create_directory(made, error)) {
      *reason = "cannot make the output folder '" + Utf8FromPath(folder) +
                "': " + (error ? error.message() : "it could not be made");
      return false;
    }
    madeFolders_.push_back(made);
  }
  return true;
}

bool OutputFiles::PrepareOne(const ExportFile& file, std::string* reason) {
  // The output folder is made as `mkdir -p` would; other files go where the user's folders are.
  if (file.kind == ExportFile::Kind::kSource && !MakeFolders(file.path, reason)) return false;
  auto target = MakeOutputTarget(file.path);
  errno = 0;
  if (!target->Open()) {
    const int cause = errno;
    std::string why = target->FailureReason();
    // The generated file's refusal is the engine's own message, the same on every system.
    if (file.kind == ExportFile::Kind::kSource) return *reason = why, false;
    if (why.empty() && cause != 0) why = std::strerror(cause);
    *reason = std::string("cannot write ") + FileDescription(file.kind) + " '" + file.path + "'" +
              (why.empty() ? "" : ": " + why);
    return false;
  }
  targets_.push_back(std::move(target));
  return true;
}

bool OutputFiles::Prepare(const std::vector<ExportFile>& files, std::size_t* failed,
                          std::string* reason) {
  for (std::size_t i = targets_.size(); i < files.size(); ++i) {
    if (!PrepareOne(files[i], reason)) {
      *failed = i;
      Abandon();
      return false;
    }
  }
  return true;
}

bool OutputFiles::Commit(const std::vector<ExportFile>& files, std::size_t* failed,
                         std::string* reason) {
  if (!Prepare(files, failed, reason)) return false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!targets_[i]->Write(files[i].bytes) || !targets_[i]->Flush()) {
      *failed = i;
      *reason = std::string("cannot write ") + FileDescription(files[i].kind) + " '" +
                files[i].path + "'";
      Abandon();
      return false;
    }
  }
  unchanged_.assign(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!targets_[i]->Commit()) {
      // Every byte has reached its temporary file; only a move can fail now, and the files before
      // it have been replaced already.
      *failed = i;
      *reason = targets_[i]->FailureReason();
      Abandon();
      return false;
    }
    unchanged_[i] = targets_[i]->LeftUnchanged();
  }
  targets_.clear();
  madeFolders_.clear();
  return true;
}

bool OutputFiles::LeftUnchanged(std::size_t index) const {
  return index < unchanged_.size() && unchanged_[index];
}

void OutputFiles::Abandon() {
  for (auto& target : targets_) target->Abandon();
  targets_.clear();
  // Only empty folders go: a folder that gained a file meanwhile stays.
  for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
    std::error_code error;
    std::filesystem::remove(*folder, error);
  }
  madeFolders_.clear();
}

}  // namespace gw::cli

// Where an export run's bytes go: a file that appears whole or not at all.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace gw {

class OutputTarget {
 public:
  virtual ~OutputTarget() = default;
  virtual bool Open() = 0;
  virtual bool Write(std::string_view bytes) = 0;
  // Puts every written byte on its way to the disk without making it the path's content yet;
  // false when a write has failed.
  virtual bool Flush() { return true; }
  // Makes every written byte the content of the path; false when that could not be made sure.
  virtual bool Commit() = 0;
  // Drops what was written; whatever stood at the path before stays untouched.
  virtual void Abandon() = 0;
  // Why Open or Commit failed, in a line for the user (English); empty when there is nothing to
  // add.
  virtual std::string FailureReason() const { return {}; }
  // After a Commit: whether the path already held every byte, so the file was left as it was.
  virtual bool LeftUnchanged() const { return false; }
};

// Keeps the run's bytes in memory, in a text the front end owns, for front ends that look at a
// file before (or instead of) writing it.
class MemoryTarget final : public OutputTarget {
 public:
  explicit MemoryTarget(std::string* bytes) : bytes_(bytes) {}
  bool Open() override {
    bytes_->clear();
    return true;
  }
  bool Write(std::string_view bytes) override {
    bytes_->append(bytes);
    return true;
  }
  bool Commit() override { return true; }
  void Abandon() override { bytes_->clear(); }

 private:
  std::string* bytes_;
};

// The platform's part of replacing a file with a finished new one.
class FileReplacement {
 public:
  virtual ~FileReplacement() = default;
  // Asked before anything is written: false, with the reason, when the file at the path can't be
  // replaced safely (its folder takes no new file; another program holds it).
  virtual bool CanReplace(const std::string& path, std::string* reason) = 0;
  // Moves the finished temporary file over the path, keeping what the platform lets it keep of an
  // older file there (mode, owner and group; attributes and security).
  virtual bool Replace(const std::string& temporary, const std::string& path) = 0;
  // The file the path names once its links are followed; empty for a loop of links.
  virtual std::string Resolve(const std::string& path);
  // Creates (or empties) the file for writing in binary mode; null when it can't.
  virtual std::FILE* OpenForWriting(const std::string& path);
};

// What the standard library alone can do: the old file's permission bits, then a rename.
class PortableReplacement final : public FileReplacement {
 public:
  bool CanReplace(const std::string& path, std::string* reason) override;
  bool Replace(const std::string& temporary, const std::string& path) override;
};

// Writes a temporary file beside the path and moves it over the path only on Commit. A symbolic
// link at the path is followed: the file it leads to is replaced and the link stays. A file that
// comes out unchanged is left as it was, time stamp included. Other hard links to an older file
// keep the older content, as with every editor that saves by renaming.
class AtomicFileTarget : public OutputTarget {
 public:
  // Without a replacement of the platform's, the portable one is used.
  explicit AtomicFileTarget(std::string path, FileReplacement* replacement = nullptr);
  ~AtomicFileTarget() override;
  bool Open() override;
  bool Write(std::string_view bytes) override;
  bool Flush() override;
  bool Commit() override;
  void Abandon() override;
  std::string FailureReason() const override { return reason_; }
  bool LeftUnchanged() const override { return unchanged_; }

  const std::string& temporaryPath() const { return temporaryPath_; }
  // The file that is replaced: the path, or where its links lead.
  const std::string& replacedPath() const { return replacedPath_; }

 private:
  std::string path_;
  std::string replacedPath_;
  std::string temporaryPath_;
  std::string reason_;
  FileReplacement* replacement_;
  std::FILE* file_ = nullptr;
  bool unchanged_ = false;
};

// Paths are UTF-8 everywhere in the engine; this is the path as the platform's file functions take
// it (wide on Windows, whatever the system's code page).
std::filesystem::path PathOfUtf8(const std::string& utf8Path);

// The file a path names once its symbolic links are followed (the path itself when it is none),
// as the standard library sees links; a chain too long to be anything but a loop gives an empty
// text.
std::string FollowLinks(const std::string& path);

}  // namespace gw

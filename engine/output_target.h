// Where an export run's bytes go: a file that appears whole or not at all.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace gw {

class OutputTarget {
 public:
  virtual ~OutputTarget() = default;
  virtual bool Open() = 0;
  virtual bool Write(std::string_view bytes) = 0;
  // Makes every written byte the content of the path; false when that could not be made sure.
  virtual bool Commit() = 0;
  // Drops what was written; whatever stood at the path before stays untouched.
  virtual void Abandon() = 0;
};

// Writes a temporary file beside the path and moves it over the path only on Commit.
class AtomicFileTarget : public OutputTarget {
 public:
  explicit AtomicFileTarget(std::string path);
  ~AtomicFileTarget() override;
  bool Open() override;
  bool Write(std::string_view bytes) override;
  bool Commit() override;
  void Abandon() override;

  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  std::string path_;
  std::string temporaryPath_;
  std::FILE* file_ = nullptr;
};

}  // namespace gw

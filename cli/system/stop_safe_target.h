// The export's output file for a process that may be stopped by a signal part-way through.
#pragma once

#include "file_replacement_posix.h"
#include "output_target.h"

namespace gw::cli {

// Writes like AtomicFileTarget (a temporary file beside the path, moved over it on Commit), and
// removes the temporary file when SIGINT, SIGTERM or SIGHUP stops the process before that; the
// process then ends by the same signal. The signals' former handling comes back once the target
// is committed or abandoned. One such target may be open at a time.
class StopSafeTarget final : public OutputTarget {
 public:
  explicit StopSafeTarget(std::string path);
  ~StopSafeTarget() override;
  bool Open() override;
  bool Write(std::string_view bytes) override;
  bool Commit() override;
  void Abandon() override;
  std::string FailureReason() const override { return file_.FailureReason(); }
  bool LeftUnchanged() const override { return file_.LeftUnchanged(); }

 private:
  PosixReplacement replacement_;
  AtomicFileTarget file_;
};

}  // namespace gw::cli

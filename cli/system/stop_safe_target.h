// The export's output file for a process that may be stopped by a signal part-way through.
#pragma once

#include "file_replacement_posix.h"
#include "output_target.h"

namespace gw::cli {

inline constexpr int kMaxStopSafeTargets = 8;

// Writes like AtomicFileTarget (a temporary file beside the path, moved over it on Commit), and
// removes the temporary file when SIGINT, SIGTERM or SIGHUP stops the process before that; the
// process then ends by the same signal. The signals' former handling comes back once every such
// target is committed or abandoned. Up to kMaxStopSafeTargets may be open at a time (an export's
// outputs are all prepared before the first is committed); opening one more fails.
class StopSafeTarget final : public OutputTarget {
 public:
  explicit StopSafeTarget(std::string path);
  ~StopSafeTarget() override;
  bool Open() override;
  bool Write(std::string_view bytes) override;
  bool Flush() override { return file_.Flush(); }
  bool Commit() override;
  void Abandon() override;
  std::string FailureReason() const override { return file_.FailureReason(); }
  bool LeftUnchanged() const override { return file_.LeftUnchanged(); }

 private:
  void Release();

  PosixReplacement replacement_;
  AtomicFileTarget file_;
  int slot_ = -1;  // where the handler finds the temporary file's path while it is open
};

}  // namespace gw::cli

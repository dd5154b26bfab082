// What an export run reports to its front end: progress, messages and debug traces.
#pragma once

#include <string_view>

namespace gw {

class ExportHost {
 public:
  virtual ~ExportHost() = default;
  virtual void SetProgressRange(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  // A modal message with one OK button; texts are UTF-8.
  virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;
  // A debug trace line; nothing reads it back.
  virtual void Trace(std::string_view /*line*/) {}
};

}  // namespace gw

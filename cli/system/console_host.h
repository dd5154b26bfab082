// Reports an export run on the terminal: messages in UTF-8 and a progress bar on stderr.
#pragma once

#include <cstdio>

#include "export_host.h"

namespace gw::cli {

class ConsoleHost final : public ExportHost {
 public:
  // The bar shows only when stderr is a terminal and the run is not quiet.
  explicit ConsoleHost(bool quiet);
  void SetProgressRange(int maximum) override;
  void SetProgressPosition(int position) override;
  void ShowMessage(std::string_view text, std::string_view caption) override;
  // Ends a bar that is still on its line, so the next text starts on a fresh one.
  void EndProgressLine();

 private:
  void DrawBar(int position);
  bool showBar_;
  bool barOnLine_ = false;
  int maximum_ = 0;
  int lastDrawn_ = -1;
};

}  // namespace gw::cli

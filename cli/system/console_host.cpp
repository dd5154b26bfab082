// Messages go to stderr as "caption: text"; the bar redraws only when its tenth of a percent moves.
#include "console_host.h"

#include <string>

#include "console.h"

namespace gw::cli {

namespace {
constexpr int kBarWidth = 40;
}

ConsoleHost::ConsoleHost(bool quiet) : showBar_(!quiet && ErrIsTerminal()) {}

void ConsoleHost::SetProgressRange(int maximum) {
  maximum_ = maximum;
  // No position from 0 up gives -1, so the first one in a new range is drawn, even 0.
  lastDrawn_ = -1;
}

void ConsoleHost::SetProgressPosition(int position) {
  if (!showBar_ || maximum_ <= 0) return;
  // Multiplied in 64 bits so a large position cannot overflow; 1234 of 5000 gives 246, and 1235
  // gives 247 and redraws.
  const int permille = static_cast<int>(1000LL * position / maximum_);
  if (permille == lastDrawn_) return;
  lastDrawn_ = permille;
  DrawBar(position);
  if (position >= maximum_) EndProgressLine();
}

void ConsoleHost::DrawBar(int position) {
  const int filled = static_cast<int>(static_cast<long long>(kBarWidth) * position / maximum_);
  // The carriage return puts each bar over the last one on the same line.
  std::string bar = "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                    std::to_string(position) + "/" + std::to_string(maximum_);
  WriteErr(bar);
  barOnLine_ = true;
}

void ConsoleHost::EndProgressLine() {
  // Only DrawBar sets the flag, so a quiet run or a second call writes no stray newline.
  if (!barOnLine_) return;
  WriteErr("\n");
  barOnLine_ = false;
}

void ConsoleHost::ShowMessage(std::string_view text, std::string_view caption) {
  EndProgressLine();
  WriteErr(std::string(caption) + ": " + std::string(text) + "\n");
}

}  // namespace gw::cli

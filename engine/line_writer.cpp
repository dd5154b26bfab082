// Buffers lines and hands them to the target in large pieces instead of flushing every line.
#include "line_writer.h"

#include <string>

namespace gw {

namespace {

constexpr std::size_t kFlushThreshold = 1 << 16;

OutputTarget* g_target = nullptr;
std::string g_pending;
bool g_failed = false;

void FlushPending() {
  if (!g_failed && !g_pending.empty() && !g_target->Write(g_pending)) g_failed = true;
  g_pending.clear();
}

}  // namespace

void BeginOutput(OutputTarget& target) {
  g_target = &target;
  g_pending.clear();
  g_pending.reserve(kFlushThreshold * 2);
  g_failed = false;
}

bool IsOutputOpen() { return g_target != nullptr; }

void WriteLine(std::string_view text) {
  if (!g_target) return;
  g_pending.append(text);
  g_pending.push_back('\n');
  if (g_pending.size() >= kFlushThreshold) FlushPending();
}

bool OutputFailed() { return g_failed; }

bool EndOutput() {
  if (g_target) FlushPending();
  g_target = nullptr;
  g_pending.clear();
  return !g_failed;
}

}  // namespace gw

// A signal handler that removes the export's temporary files, then lets the signal end the process.
#include "stop_safe_target.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace gw::cli {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary files being written, for the handler; a slot is in use while its flag is set.
char g_temporaryPaths[kMaxStopSafeTargets][PATH_MAX + 1];
volatile sig_atomic_t g_temporaryOpen[kMaxStopSafeTargets];
int g_openCount = 0;

extern "C" void RemoveTemporariesAndStop(int signalNumber) {
  for (int i = 0; i < kMaxStopSafeTargets; ++i) {
    if (g_temporaryOpen[i]) unlink(g_temporaryPaths[i]);
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // delivered with the default action once this handler returns
}

// Blocks the stop signals for its lifetime, so the files and the handler's record of them change
// together.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signalNumber : kStopSignals) sigaddset(&stops, signalNumber);
    sigprocmask(SIG_BLOCK, &stops, &previous_);
  }
  ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

// What each stop signal did before the first target was opened; it does so again once the last
// is committed or abandoned.
struct sigaction g_previous[std::size(kStopSignals)];
bool g_installed[std::size(kStopSignals)];

void InstallHandlers() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    g_installed[i] = false;
    if (sigaction(kStopSignals[i], nullptr, &g_previous[i]) != 0) continue;
    if (g_previous[i].sa_handler == SIG_IGN) continue;  // started with it ignored (nohup)
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndStop;
    sigemptyset(&action.sa_mask);
    for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
    g_installed[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (g_installed[i]) sigaction(kStopSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

int FreeSlot() {
  for (int i = 0; i < kMaxStopSafeTargets; ++i) {
    if (!g_temporaryOpen[i]) return i;
  }
  return -1;
}

}  // namespace

StopSafeTarget::StopSafeTarget(std::string path) : file_(std::move(path), &replacement_) {}

StopSafeTarget::~StopSafeTarget() { Abandon(); }

void StopSafeTarget::Release() {
  if (slot_ < 0) return;
  g_temporaryOpen[slot_] = 0;
  g_temporaryPaths[slot_][0] = '\0';
  slot_ = -1;
  if (--g_openCount == 0) RestoreHandlers();
}

bool StopSafeTarget::Open() {
  StopSignalsHeld held;
  Release();
  const int slot = FreeSlot();
  if (slot < 0) return false;
  if (g_openCount == 0) InstallHandlers();
  ++g_openCount;
  slot_ = slot;
  // Taken before the file exists, so that no moment leaves a temporary file the handler misses.
  g_temporaryOpen[slot_] = 0;
  if (!file_.Open()) {
    Release();
    return false;
  }
  const std::string& temporary = file_.temporaryPath();
  if (temporary.size() >= sizeof g_temporaryPaths[slot_]) {
    file_.Abandon();  // a path the handler could not hold
    Release();
    return false;
  }
  std::memcpy(g_temporaryPaths[slot_], temporary.c_str(), temporary.size() + 1);
  g_temporaryOpen[slot_] = 1;
  return true;
}

bool StopSafeTarget::Write(std::string_view bytes) { return file_.Write(bytes); }

bool StopSafeTarget::Commit() {
  StopSignalsHeld held;
  const bool committed = file_.Commit();
  Release();
  return committed;
}

void StopSafeTarget::Abandon() {
  StopSignalsHeld held;
  file_.Abandon();
  Release();
}

}  // namespace gw::cli

// A signal handler that removes the export's temporary file, then lets the signal end the process.
#include "stop_safe_target.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace gw::cli {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file being written, for the handler; empty when there is none.
char g_temporaryPath[PATH_MAX + 1];
volatile sig_atomic_t g_temporaryOpen = 0;

extern "C" void RemoveTemporaryAndStop(int signalNumber) {
  if (g_temporaryOpen) unlink(g_temporaryPath);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // delivered with the default action once this handler returns
}

// Blocks the stop signals for its lifetime, so the file and the handler's record of it change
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

void InstallHandlers() {
  for (int signalNumber : kStopSignals) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;  // started with the signal ignored (nohup)
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndStop;
    sigemptyset(&action.sa_mask);
    for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
    sigaction(signalNumber, &action, nullptr);
  }
}

void Forget() {
  g_temporaryOpen = 0;
  g_temporaryPath[0] = '\0';
}

}  // namespace

StopSafeTarget::StopSafeTarget(std::string path) : file_(std::move(path)) {}

StopSafeTarget::~StopSafeTarget() { Abandon(); }

bool StopSafeTarget::Open() {
  StopSignalsHeld held;
  InstallHandlers();
  if (!file_.Open()) return false;
  const std::string& temporary = file_.temporaryPath();
  if (temporary.size() >= sizeof g_temporaryPath) {
    file_.Abandon();  // a path the handler could not hold
    return false;
  }
  std::memcpy(g_temporaryPath, temporary.c_str(), temporary.size() + 1);
  g_temporaryOpen = 1;
  return true;
}

bool StopSafeTarget::Write(std::string_view bytes) { return file_.Write(bytes); }

bool StopSafeTarget::Commit() {
  StopSignalsHeld held;
  const bool committed = file_.Commit();
  Forget();
  return committed;
}

void StopSafeTarget::Abandon() {
  StopSignalsHeld held;
  file_.Abandon();
  Forget();
}

}  // namespace gw::cli

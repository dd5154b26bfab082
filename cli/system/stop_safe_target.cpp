// A signal handler that removes the export's temporary file, then lets the signal end the process.
#include "stop_safe_target.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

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

// What each stop signal did before the target was opened; it does so again once the target is
// committed or abandoned.
struct sigaction g_previous[std::size(kStopSignals)];
bool g_installed[std::size(kStopSignals)];

void InstallHandlers() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    g_installed[i] = false;
    if (sigaction(kStopSignals[i], nullptr, &g_previous[i]) != 0) continue;
    if (g_previous[i].sa_handler == SIG_IGN) continue;  // started with it ignored (nohup)
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndStop;
    sigemptyset(&action.sa_mask);
    for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
    g_installed[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}

void Forget() {
  g_temporaryOpen = 0;
  g_temporaryPath[0] = '\0';
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (g_installed[i]) sigaction(kStopSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

}  // namespace

StopSafeTarget::StopSafeTarget(std::string path) : file_(std::move(path), &replacement_) {}

StopSafeTarget::~StopSafeTarget() { Abandon(); }

bool StopSafeTarget::Open() {
  StopSignalsHeld held;
  Forget();
  InstallHandlers();
  if (!file_.Open()) {
    Forget();
    return false;
  }
  const std::string& temporary = file_.temporaryPath();
  if (temporary.size() >= sizeof g_temporaryPath) {
    file_.Abandon();  // a path the handler could not hold
    Forget();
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

#include "platform/interrupts.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace velk::platform {
namespace {

// A signal handler can reach nothing but static storage, so the names of the files to remove
// live here rather than in the run context. They are written only outside the handler, each
// place marked in use only once its name is complete, and the handler only reads them, with
// async-signal-safe calls.
constexpr size_t kMaxPathBytes = 4096;
char watchedPaths[kMaxWatchedFiles][kMaxPathBytes];
volatile std::sig_atomic_t inUse[kMaxWatchedFiles] = {};

constexpr int kWatchedSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGXFSZ,
                                   SIGXCPU, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGABRT};

extern "C" void removeWatchedAndStop(int signal) {
  for (int i = 0; i < kMaxWatchedFiles; ++i)
    if (inUse[i]) unlink(watchedPaths[i]);
  // Leave with the signal's own default action, so the caller sees how the run ended.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : kWatchedSignals) {
    // Only a signal left to its default action is taken: one the caller chose to ignore (as
    // nohup does) stays ignored, and one the host process handles itself (a test harness's
    // timer, say) stays its own.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) continue;
    bool byDefault = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
    if (!byDefault) continue;
    struct sigaction action {};
    action.sa_handler = removeWatchedAndStop;
    sigemptyset(&action.sa_mask);
    for (int other : kWatchedSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

bool watchFile(const char* path) {
  size_t length = std::strlen(path);
  if (length >= kMaxPathBytes) return false;
  installHandlers();
  for (int i = 0; i < kMaxWatchedFiles; ++i) {
    if (inUse[i]) continue;
    std::memcpy(watchedPaths[i], path, length + 1);
    inUse[i] = 1;
    return true;
  }
  return false;
}

void forgetFile(const char* path) {
  for (int i = 0; i < kMaxWatchedFiles; ++i)
    if (inUse[i] && std::strcmp(watchedPaths[i], path) == 0) inUse[i] = 0;
}

}  // namespace velk::platform

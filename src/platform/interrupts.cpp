#include "platform/interrupts.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace velk::platform {
namespace {

// A signal handler can reach nothing but static storage, so the name of the file to remove
// lives here rather than in the run context. It is written only outside the handler, and the
// handler only reads it, with async-signal-safe calls.
char interruptedPath[4096];
volatile std::sig_atomic_t pathSet = 0;

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporaryAndStop(int signal) {
  if (pathSet) unlink(interruptedPath);
  // Leave with the signal's own default action, so the caller sees how the run ended.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : kWatchedSignals) {
    // A signal the caller chose to ignore (as nohup does) stays ignored.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndStop;
    sigemptyset(&action.sa_mask);
    for (int other : kWatchedSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void watchTemporaryFile(const char* path) {
  pathSet = 0;
  size_t length = std::strlen(path);
  if (length >= sizeof interruptedPath) return;
  std::memcpy(interruptedPath, path, length + 1);
  installHandlers();
  pathSet = 1;
}

void forgetTemporaryFile() { pathSet = 0; }

}  // namespace velk::platform

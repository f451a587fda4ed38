#include "platform/interrupts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <csignal>
#include <cstring>

namespace velk::platform {
namespace {

// A signal handler can reach nothing but static storage (and Windows runs its console handler
// on a thread of its own), so the names of the files to remove live here rather than in the
// run context. They are written only outside the handlers, each place marked in use only once
// its name is complete, and the handlers only read them, with async-signal-safe calls.
constexpr int kMaxWatchedFiles = 8;  // files one run may have unfinished at once
constexpr size_t kMaxPathBytes = 4096;
char watchedPaths[kMaxWatchedFiles][kMaxPathBytes];
std::atomic<bool> inUse[kMaxWatchedFiles] = {};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may read only lock-free atomics");

void removeWatched() {
  for (int i = 0; i < kMaxWatchedFiles; ++i) {
    if (!inUse[i]) continue;
#ifdef _WIN32
    // The run may still have the file open; it was opened for deleting while open, so its
    // name goes now and the file itself when the process ends.
    DeleteFileA(watchedPaths[i]);
#else
    unlink(watchedPaths[i]);
#endif
  }
}

extern "C" void removeWatchedAndStop(int signal) {
  removeWatched();
  // Leave with the signal's own default action, so the caller sees how the run ended.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

#ifdef _WIN32

// Windows ends a console program through console events rather than signals: Ctrl-C,
// Ctrl-Break, the console window closing, the user logging off, the system shutting down.
BOOL WINAPI removeWatchedOnEvent(DWORD) {
  removeWatched();
  // The run ends at once, with the status the system's own handler gives an interrupted
  // program, so the caller sees how the run ended. Nothing more runs: the run's thread may be
  // in the middle of a write, and flushing its streams at exit could wait on it for ever.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

// Of the C runtime's signals only these can end a run: abort() and raise().
constexpr int kWatchedSignals[] = {SIGABRT, SIGTERM};

void installHandlers() {
  // A program started with Ctrl-C ignored gets no Ctrl-C event at all, so the handler leaves
  // it ignored.
  SetConsoleCtrlHandler(removeWatchedOnEvent, TRUE);
  for (int signal : kWatchedSignals) {
    // As on other systems, only a signal left to its default action is taken.
    auto previous = std::signal(signal, removeWatchedAndStop);
    if (previous != SIG_DFL && previous != SIG_ERR) std::signal(signal, previous);
  }
}

#else

constexpr int kWatchedSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGXFSZ,
                                   SIGXCPU, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGABRT};

void installHandlers() {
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

#endif

}  // namespace

bool watchFile(const char* path) {
  size_t length = std::strlen(path);
  if (length >= kMaxPathBytes) return false;
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    installHandlers();
    handlersInstalled = true;
  }
  for (int i = 0; i < kMaxWatchedFiles; ++i) {
    if (inUse[i]) continue;
    std::memcpy(watchedPaths[i], path, length + 1);
    inUse[i] = true;
    return true;
  }
  return false;
}

void forgetFile(const char* path) {
  for (int i = 0; i < kMaxWatchedFiles; ++i)
    if (inUse[i] && std::strcmp(watchedPaths[i], path) == 0) inUse[i] = false;
}

}  // namespace velk::platform

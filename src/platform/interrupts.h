#pragma once
// Removal of the run's unfinished files when a signal ends the run: every catchable signal
// whose default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM,
// SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGABRT). On Windows: Ctrl-C,
// Ctrl-Break, the console closing, logoff and shutdown, and SIGABRT and SIGTERM.

namespace velk::platform {

// Remembers `path` as a file to remove if a signal ends the run, and installs the handlers on
// first use. False when the path is too long or every place is taken: the file is then not
// removed by a signal.
bool watchFile(const char* path);

// Forgets `path` (the run has renamed or removed it itself).
void forgetFile(const char* path);

}  // namespace velk::platform

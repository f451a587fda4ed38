#pragma once
// Starting and stopping another program, for --play: a synthesizer that plays the run's
// output while Velk goes on. process.cpp holds the POSIX forms, process_windows.cpp the
// Windows ones.

#include <cstdint>
#include <string>
#include <vector>

namespace velk::platform {

// A program started by startProcess, until it has been waited for.
struct ChildProcess {
  int64_t id = -1;  // the process id (on Windows the process handle); -1 when there is none
};

// Whether `program` is found in the folders of PATH (on Windows with ".exe" added).
bool programOnPath(const std::string& program);

// Starts command[0], found on PATH, with the rest of `command` as its arguments, its
// standard input and output on the null device and its messages too, so that they do not
// mix with Velk's. False when it could not be started.
bool startProcess(ChildProcess& child, const std::vector<std::string>& command);

// Waits for the child to end and forgets it. Its exit status, or -1 when it ended otherwise
// (or there was no child).
int waitProcess(ChildProcess& child);

// Ends the child if it is still running, waits for it and forgets it; nothing without a child.
void stopProcess(ChildProcess& child);

}  // namespace velk::platform

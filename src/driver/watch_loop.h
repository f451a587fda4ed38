#pragma once
// -w: the composer's loop. Velk runs, then waits for a change to the input or to any file it
// included and runs again, each time on a fresh run context, until SIGINT or SIGTERM.

#include <cstdio>

namespace velk::driver {

// Whether the arguments hold -w (alone or in a cluster of letters) or --watch; parseOptions
// judges the rest.
bool asksToWatch(int argc, const char* const* argv);

// Runs the command line again after every change until a stop signal, printing one status
// line per run to `screen`; a failed run leaves the last good outputs as they were. Exit
// status 0 when stopped, 1 when the command line is refused (among others for "-" as the
// input or an output, which cannot be watched or written again).
int watchVelk(int argc, const char* const* argv, FILE* screen, FILE* standardOutput);

}  // namespace velk::driver

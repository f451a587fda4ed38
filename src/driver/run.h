#pragma once
// One run of Velk from the command line to the exit status.

#include "driver/run_context.h"

namespace velk::driver {

// Runs Velk with the given arguments (argv[0] is the program name) on a fresh context whose
// screen and standard output streams the caller may have set. Returns the exit status:
// 0 for a completed run, 1 for every failure.
int runVelk(RunContext& run, int argc, const char* const* argv);

}  // namespace velk::driver

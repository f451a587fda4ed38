#pragma once
// One run of Velk from the command line to the exit status, and its parts.

#include "diagnostics/codes.h"
#include "driver/run_files.h"
#include "run/run_context.h"

namespace velk::driver {

// Runs Velk with the given arguments (argv[0] is the program name) on a fresh context whose
// screen and standard output streams the caller may have set. Returns the exit status:
// 0 for a completed run, 1 for every failure.
int runVelk(RunContext& run, int argc, const char* const* argv);

// Reads, writes and summarises one i-block. 0 or an ErrorCode.
ErrorCode runIBlock(RunContext& run);

// Releases the run-wide records, closes every stream and settles the outputs as `outcome`
// says. False after printing why when a finished output could not replace its target.
bool cleanupRun(RunContext& run, RunOutcome outcome);

}  // namespace velk::driver

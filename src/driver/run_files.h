#pragma once
// The files of one run: the input, the outputs written beside their targets and moved onto
// them at the end, and the temporary file. No output may be a file the run reads or another
// output, whatever its spelling.

#include <string>

#include "driver/run_context.h"

namespace velk::driver {

// How a run ends, which decides what becomes of its outputs.
enum class RunOutcome {
  Completed,  // every output replaces its target
  Failed,     // the score or MIDI file stays as it was; the log and the -x file are kept
  Refused,    // the run touched nothing: every file stays as it was
};

// Opens the input, checks that no output is the input or another output, and opens the
// outputs and the temporary file. False after printing why; the cleanup then settles the
// run as failed (before a clash nothing is open, so nothing of the user's is touched).
bool openRunFiles(RunContext& run);

// After the include pass: false after printing the clash when an output is one of the files
// the run has read (run.files.readFiles).
bool outputsAreNotRead(RunContext& run);

// Flushes `stream`; false when a write to it failed, with the system's reason in `reason`
// (see writeFailureReason).
bool streamWritten(RunContext& run, platform::Stream& stream, std::string& reason);

// The file system's text for error number `error`, or "write error" when it gave none (0 or
// below).
std::string writeFailureReason(RunContext& run, int error);

// Flushes every output; false after printing the first write that failed.
bool writesSucceeded(RunContext& run);

// Closes every stream and settles each output as `outcome` says. False after printing why
// when a finished output could not be moved onto its target.
bool closeRunFiles(RunContext& run, RunOutcome outcome);

}  // namespace velk::driver

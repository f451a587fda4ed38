#pragma once
// The command line: `velk [options] infile outfile`, the banner and the usage text.

#include "diagnostics/report.h"
#include "driver/run_settings.h"
#include "platform/stream.h"

namespace velk::driver {

// What the command line asks for.
enum class CommandLine {
  Run,       // a run with the settings filled in
  Answered,  // --help or --version: answered on the standard output, nothing else to do
  Refused,   // a mistake, reported
};

// Fills `settings` from the arguments after the program name. Refused after writing the usage
// text (an unknown option named first) to `screen` or a missing-name message to
// `standardOutput`; Answered after writing the usage (--help) or the version (--version) to
// `standardOutput`.
CommandLine parseOptions(RunSettings& settings, int argc, const char* const* argv, platform::Stream& screen,
                         platform::Stream& standardOutput);

// Whether every file name of the run is used once; false after reporting the repeated-name
// error when one name is used for two of the run's files (or "-" for two outputs).
bool checkFileNames(const RunSettings& settings, diagnostics::Reporter& reporter);

// The start banner: program line, credits, the file names and the output kind.
void printBanner(const RunSettings& settings, platform::Stream& stream);

// The program line, the credits and the option summary.
void printUsage(platform::Stream& stream);

}  // namespace velk::driver

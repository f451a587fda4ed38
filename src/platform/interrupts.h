#pragma once
// Removal of the run's temporary file when the run is interrupted (SIGINT, SIGTERM, SIGHUP).

namespace velk::platform {

// Remembers `path` as the temporary file to remove if a signal interrupts the run, and
// installs the handlers on first use. A path too long to remember is not removed by them.
void watchTemporaryFile(const char* path);

// Forgets the temporary file (it has been removed by the run itself).
void forgetTemporaryFile();

}  // namespace velk::platform

#pragma once
// The file calls that differ between operating systems: opening a named file (never a
// folder), the run's private temporary file, a scratch stream without a name, and whether a
// stream is a terminal.

#include <cstdio>
#include <string>

namespace velk::platform {

// fopen(path, mode), except that a folder counts as a file that cannot be opened: some
// systems open one for reading and then yield no text. nullptr on failure.
FILE* openFile(const std::string& path, const char* mode);

// A fresh, private temporary file in TMPDIR (or /tmp), created atomically and exclusively so
// that no other process can take or replace the name between naming and opening, open for
// writing. Its name goes to `path` and is watched for removal on an interrupt
// (watchTemporaryFile). nullptr when it cannot be made.
FILE* createTemporaryFile(std::string& path);

// A private scratch stream, open for writing and reading, that leaves no file behind: it is
// made like the temporary file and its name is removed at once, so that nothing stays on the
// disk however the run ends. nullptr when it cannot be made.
FILE* openScratchStream();

// Whether `stream` is a terminal (so that what is written to it should be shown at once).
bool isTerminal(FILE* stream);

}  // namespace velk::platform

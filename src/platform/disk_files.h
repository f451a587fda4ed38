#pragma once
// The file system of the command line: the disk, with every output written beside its target
// and moved onto it when the run keeps it, and the process's standard streams.

#include <cstdio>

#include "platform/file_system.h"
#include "platform/stream.h"

namespace velk::platform {

// The disk as a run's file system. It has no state of its own.
FileSystem diskFileSystem();

// Makes `stream` write to `standard` (stderr, stdout), which closing the stream flushes but
// leaves open. A terminal's stream is interactive.
void openStandardStream(Stream& stream, FILE* standard);

}  // namespace velk::platform

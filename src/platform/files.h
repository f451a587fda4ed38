#pragma once
// The file calls that differ between operating systems, of which the disk's file system
// (disk_files.h) is made: opening a named file (never a folder), what kind of file a name or
// stream is, the identity that tells two names of one file apart from two files, new files
// written beside their target and moved onto it, the run's private temporary file, and
// whether a stream is a terminal. files.cpp holds the POSIX forms, files_windows.cpp the
// Windows ones.

#include <cstdio>
#include <string>

#include "platform/file_system.h"

namespace velk::platform {

// fopen(path, mode), except that a folder counts as a file that cannot be opened (errno is
// then EISDIR): some systems open one for reading and then yield no text. nullptr on failure,
// with errno set.
FILE* openFile(const std::string& path, const char* mode);

// The system's text for the error number `error` (errno), e.g. "No such file or directory".
std::string reasonText(int error);

// FileKind and FileIdentity: see file_system.h.
FileKind kindOfPath(const std::string& path);
FileKind kindOfStream(FILE* stream);

FileIdentity identifyPath(const std::string& path);
FileIdentity identifyStream(FILE* stream);

// A new file in the folder of `target`, created exclusively under a fresh name (returned in
// `path`) with the permissions the target has, or those of a new file when there is none,
// and opened with `mode` ("w" or "wb"). It is removed if a signal ends the run. A target that
// is a symbolic link is followed, so that the file it names is the one replaced (on Windows,
// which has no permission bits to copy, the link itself is replaced). nullptr on failure, with
// errno set.
FILE* createBeside(const std::string& target, const char* mode, std::string& path);

// Moves the finished file `path` onto `target` in one step, so that the target is either its
// old self or the whole new file. False on failure, with errno set.
bool replaceWith(const std::string& path, const std::string& target);

// Removes an unfinished file made by createBeside.
void discard(const std::string& path);

// The run's private temporary file in TMPDIR (or /tmp; on Windows the user's temporary folder,
// from TMP or TEMP), created exclusively and open for writing and reading back. Nothing of it
// outlives the process, whatever ends it: on POSIX systems it has no name left once it is open,
// on Windows the system deletes it when its last handle closes. nullptr on failure, with errno
// set.
FILE* openTemporaryFile();

// Whether `stream` is a terminal (so that what is written to it should be shown at once).
bool isTerminal(FILE* stream);

}  // namespace velk::platform

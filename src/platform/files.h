#pragma once
// The file calls that differ between operating systems, of which the disk's file system
// (disk_files.h) is made: opening a named file (never a folder), what kind of file a name or
// stream is, the identity that tells two names of one file apart from two files, new files
// written beside their target and moved onto it, the run's private temporary file, and
// whether a stream is a terminal. files.cpp holds the POSIX forms, files_windows.cpp the
// Windows ones.

#include <cstdint>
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

// The size of the regular file `stream` reads, found before reading it; -1 when unknown.
int64_t sizeOfStream(FILE* stream);

FileIdentity identifyPath(const std::string& path);
FileIdentity identifyStream(FILE* stream);

// A new file that is to replace its target once it is finished.
struct Replacement {
  std::string target;   // the file it replaces (on POSIX systems, with its links followed)
  std::string partial;  // its name beside the target while it has one; empty while it has none
  int descriptor = -1;  // an unnamed file (Linux's O_TMPFILE): its descriptor, named at the end
};

// A new file in the folder of `target`, with the permissions the target has, or those of a
// new file when there is none, opened with `mode` ("w" or "wb"). On Linux it has no name until
// it replaces the target, so that nothing of it is left whatever ends the run; elsewhere it is
// created exclusively under a fresh name beside the target and removed if a signal ends the
// run. A target that is a symbolic link, even one that points at nothing yet, is followed, so
// that the file it names is the one replaced (on Windows, which has no permission bits to
// copy, the link itself is replaced). A target that exists but could not be opened for writing
// is refused (EACCES), as opening it would be. nullptr on failure, with errno set.
FILE* createBeside(const std::string& target, const char* mode, Replacement& place);

// Closes `stream`, the new file of `place`, and with `keep` moves it onto its target in one
// step, so that the target is either its old self or the whole new file; without `keep`, or
// when that fails, the new file goes. 0, or the errno value of the failure.
int finishReplacement(FILE* stream, Replacement& place, bool keep);

// `path` with its symbolic links followed, also when the last of them points at a file that
// does not exist yet (the name that writing through the link makes). POSIX systems only;
// elsewhere `path` itself.
std::string followLinks(const std::string& path);

// The descriptor that `path` names when it is a stream the process already has open
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link to one), so that it is
// written as the shell opened it; -1 for every other name, and on Windows.
int descriptorNamed(const std::string& path);

// A stream on a duplicate of `descriptor`, opened with `mode`. nullptr on failure, with errno set.
FILE* openDescriptor(int descriptor, const char* mode);

// The run's private temporary file in TMPDIR (or /tmp; on Windows the user's temporary folder,
// from TMP or TEMP), created exclusively and open for writing and reading back. Nothing of it
// outlives the process, whatever ends it: on POSIX systems it has no name left once it is open,
// on Windows the system deletes it when its last handle closes. nullptr on failure, with errno
// set.
FILE* openTemporaryFile();

// Whether `stream` is a terminal (so that what is written to it should be shown at once).
bool isTerminal(FILE* stream);

}  // namespace velk::platform

#pragma once
// The one interface through which a run meets named files: what a name is, which file it is,
// opening it for reading, and new files that replace their targets only when the run keeps
// them. Two implementations fill it: the disk (disk_files.h) and memory (memory_files.h).

#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace velk::platform {

enum class FileKind {
  Missing,  // no file of that name (or it cannot be examined)
  Regular,  // a plain file
  Folder,
  Device,   // a character or block device (/dev/zero, a terminal)
  Other,    // a FIFO, a socket
};

// What makes two names one file: its device and node (on Windows the volume's serial number
// and the file's index), or for a name that does not exist yet, the folder it would be made in
// and its name there (on Windows in lower case, as names differing in case are one file); in
// memory, the name with its "." and ".." steps taken. Two identities are equal exactly when
// writing to one name would change what the other reads.
struct FileIdentity {
  uint64_t device = 0;  // the file's device, or its folder's
  uint64_t node = 0;    // the file's node, or its folder's
  std::string name;     // empty for an existing file; the file name in that folder otherwise
  bool known = false;   // false when not even the folder could be examined
  bool operator==(const FileIdentity& other) const {
    return known && other.known && device == other.device && node == other.node &&
           name == other.name;
  }
};

// openInput's result for a name that is a device, a FIFO or a socket (its kind is given):
// it is not opened, since opening or reading it might wait for ever.
inline constexpr int kNotAFile = -2;

// The named files of a run. Every function takes `state`, the implementation's own record,
// first; error numbers are errno values.
struct FileSystem {
  void* state = nullptr;
  // What `name` is (a link is followed).
  FileKind (*kindOf)(void* state, const std::string& name) = nullptr;
  // Which file `name` is, or would be once written.
  FileIdentity (*identify)(void* state, const std::string& name) = nullptr;
  // Opens `name` for reading, never a folder (EISDIR), with the identity and the kind of what
  // was opened, and its size in the source where it is known. 0, an error number, or
  // kNotAFile (a stream the process has open, such as a pipe given as /dev/fd/N, is read).
  int (*openInput)(void* state, const std::string& name, Source& source, FileIdentity& identity,
                   FileKind& kind) = nullptr;
  // A new file for `name`, which replaces `name` when the stream is closed with keep (a
  // device or a FIFO is written as it is). 0 or an error number.
  int (*openOutput)(void* state, const std::string& name, Stream& stream) = nullptr;
  // The run's nameless scratch file, written and then read back through Sink::reread; it
  // outlives neither the run nor the process. 0 or an error number.
  int (*openScratch)(void* state, Stream& stream) = nullptr;
  // A reader of the standard input ("-" as the input), with the identity of what it reads.
  // 0 or an error number.
  int (*openStandardInput)(void* state, Source& source, FileIdentity& identity) = nullptr;
  // A stream of its own on the standard output ("-" as an output name). 0 or an error number.
  int (*openStandardOutput)(void* state, Stream& stream) = nullptr;
  // The system's text for error number `error`, e.g. "No such file or directory".
  std::string (*reason)(int error) = nullptr;
};

}  // namespace velk::platform

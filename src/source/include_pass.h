#pragma once
// The include pre-pass: copies the input into the temporary file, replacing every
// `#include |name|` outside comments by the contents of the named file, recursively. An
// include in a section that an #if of a plain number leaves out is copied as it stands.

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/codes.h"
#include "platform/file_system.h"
#include "platform/file_watch.h"
#include "platform/stream.h"

namespace velk::diagnostics {
struct Reporter;
}

namespace velk::source {

inline constexpr int kMaxIncludeFiles = 12;  // files in one run, the main input included
// The longest include name, in bytes. A name is part of the piece, so it has one limit on
// every system (the longest Linux file name) rather than the system's own, which is 1023 on
// macOS and 259 on Windows without long paths: a name too long for the system fails to open.
inline constexpr int kMaxIncludeNameLength = 4095;
// The combined text of the input and its include files may hold at most this many bytes
// (256 MiB): far beyond any piece, and a stop for a file that never ends.
inline constexpr int64_t kMaxCombinedBytes = int64_t(256) << 20;

// What the include pass takes of the run besides the text: where it opens include files and
// what it notes of each.
struct IncludeSources {
  platform::FileSystem& system;                    // where include files are opened
  std::vector<platform::FileIdentity>& readFiles;  // gets the identity of each include file read
  std::vector<platform::WatchRequest>* watched;    // -w: gets each include's name and stamp (every
                                                   // name tried for one not found); else nullptr
  bool midiOutput = false;  // -m or -M: -s then leaves out the note of each include opened
};

// Copies `in` (read as `name`) to `out` with its include files. Each file's UTF-8 byte-order
// mark is passed over; the identity of each include file is added to sources.readFiles, and
// the line map of `reporter` gets the file and line of every combined line.
// `includeCount` counts every file copied and is never lowered. 0 on success, or
// kSelfReported after printing its message (too many files, no "|", a name too long, a file
// that cannot be opened or is a device, UTF-16 text, a combined text above the limit).
// `firstLine` is the own number of the first line of `in` in the file `name` (above 1 when
// `in` is a part of that file, a .csd's score section); includes are looked up beside `name`.
ErrorCode copyWithIncludes(const IncludeSources& sources, diagnostics::Reporter& reporter, platform::Source& in,
                           const std::string& name, platform::Stream& out, int& includeCount,
                           int64_t firstLine = 1);

}  // namespace velk::source

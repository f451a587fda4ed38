#pragma once
// The file system of the library: files held in memory. It makes no call to the operating
// system: a run on it touches no disk and no state of the process.

#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/stream.h"

namespace velk::platform {

// The files of one run in memory, each under its name with its "." and ".." steps taken and
// its repeated "/" made one (see memoryName). A folder is every name that some file's name
// starts with, followed by "/"; the top folder always exists.
struct MemoryFiles {
  std::map<std::string, std::string> files;    // every file the run may read or has written
  std::map<std::string, std::string> written;  // the files the run wrote and kept
  std::string screen;                          // the screen: the standard error stream
  std::string standardOutput;                  // the standard output
};

// The name of the file that is the run's standard input ("-" as the input).
inline constexpr char kStandardInputName[] = "<stdin>";

// `name` as the files of MemoryFiles are kept: "./a//b/../c" is "a/c".
std::string memoryName(std::string_view name);

// `files` as a run's file system; it must outlive the run.
FileSystem memoryFileSystem(MemoryFiles& files);

// Makes `stream` append to `text`, which must outlive it.
void openTextStream(Stream& stream, std::string& text);

// A reader of a copy of `text`.
void openTextSource(Source& source, std::string_view text);

}  // namespace velk::platform

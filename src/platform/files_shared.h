#pragma once
// What the POSIX and the WebAssembly (WASI) forms of the file calls (files.h) share: the
// helpers both build on. Windows has forms of its own (files_windows.cpp).

#ifndef _WIN32

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/files.h"

namespace velk::platform {

// The kind of file `status` describes.
FileKind kindOf(const struct stat& status);

// The identity of the file `status` describes; `name` non-empty for a name not there yet in
// the folder `status` describes.
FileIdentity identityOf(const struct stat& status, std::string name);

// The folder part of `path` ("." for a bare name) and the name within it.
void splitPath(const std::string& path, std::string& folder, std::string& name);

// A stream over `descriptor`, which it then owns. Closes the descriptor and returns nullptr
// on failure, with errno set.
FILE* streamOnDescriptor(int descriptor, const char* mode);

// Removes the file a failed or abandoned output left at `path` ("" for none), and stops
// watching for its removal at a signal.
void discardNamed(const std::string& path);

}  // namespace velk::platform

#endif

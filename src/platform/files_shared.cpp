// The file calls whose POSIX and WebAssembly (WASI) forms are the same, and the helpers both
// forms build on (files_shared.h). Windows has forms of its own, so there this file is empty.

#ifndef _WIN32

#include "platform/files_shared.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/interrupts.h"

namespace velk::platform {

// Turns what the system reports about a file into the program's own types. The path and stream
// queries each make one stat or fstat call and pass the result to kindOf or identityOf; when that
// call fails they return a plain value (Missing, -1 or a default identity), not an error. The
// remaining functions open streams and remove files, taking care over which errno the caller sees.
FileKind kindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return FileKind::Regular;
  if (S_ISDIR(status.st_mode)) return FileKind::Folder;
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return FileKind::Device;
  return FileKind::Other;
}

// Two missing names in one folder get the same device and node, so only `name` tells them apart.
FileIdentity identityOf(const struct stat& status, std::string name) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(status.st_dev);
  identity.node = static_cast<uint64_t>(status.st_ino);
  identity.name = std::move(name);
  identity.known = true;
  return identity;
}

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder.assign(1, '.');  // g++ 12 at -O3 warns of an overlap that cannot happen in folder = "."
    name = path;
  } else {
    // For "/a" the part before the slash is empty, so the root is given explicitly; "a/b/c" gives
    // "a/b" and "c", and "a/" an empty name.
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

FILE* streamOnDescriptor(int descriptor, const char* mode) {
  FILE* stream = fdopen(descriptor, mode);
  if (!stream) {
    // close may overwrite errno, which must still hold fdopen's reason.
    int error = errno;
    close(descriptor);
    errno = error;
  }
  return stream;
}

void discardNamed(const std::string& path) {
  if (path.empty()) return;
  // Unlinked before it is forgotten, so a signal between the two still finds the file watched.
  unlink(path.c_str());
  forgetFile(path.c_str());
}

FILE* openFile(const std::string& path, const char* mode) {
  FILE* stream = std::fopen(path.c_str(), mode);
  struct stat status;
  // Asks the open stream, not the path, so the answer concerns the very file opened.
  if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(stream);
    errno = EISDIR;
    return nullptr;
  }
  return stream;
}

std::string reasonText(int error) { return std::strerror(error); }

FileKind kindOfPath(const std::string& path) {
  struct stat status;
  // stat follows links, so a link to nothing is Missing too.
  if (stat(path.c_str(), &status) != 0) return FileKind::Missing;
  return kindOf(status);
}

FileKind kindOfStream(FILE* stream) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return FileKind::Missing;
  return kindOf(status);
}

int64_t sizeOfStream(FILE* stream) {
  struct stat status;
  // An empty regular file gives 0, distinct from -1 for pipes and devices.
  if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<int64_t>(status.st_size);
}

FileIdentity identifyStream(FILE* stream) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return FileIdentity{};
  return identityOf(status, "");
}

bool isTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace velk::platform

#endif

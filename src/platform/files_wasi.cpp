// The WebAssembly (WASI) forms of the file calls (files.h); CMake builds this file instead of
// files.cpp for WASI. WASI has files, folders, symbolic links and exclusive creation, but no
// permission bits, no mkstemp and no realpath: fresh names come from the host's random
// source, and links are read one step at a time.

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files_shared.h"
#include "platform/interrupts.h"

namespace velk::platform {
namespace {

// Fresh names made before giving up: each try's name differs, and a name is taken only if
// no file has it (O_EXCL).
constexpr int kNameAttempts = 100;
// Symbolic links followed from one name before it counts as a loop (as ELOOP would).
constexpr int kMaxLinkSteps = 40;

// The file a chain of symbolic links ends at, or `path` itself; a chain that cannot be read
// to its end leaves the name as given, as the POSIX form does when realpath fails.
std::string followLink(const std::string& path) {
  std::string current = path;
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    struct stat status;
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    char target[4096];
    ssize_t length = readlink(current.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return path;
    std::string next(target, static_cast<size_t>(length));
    size_t slash = current.find_last_of('/');
    if (next[0] != '/' && slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    current = next;
  }
  return path;
}

// Six hexadecimal digits from the host's random source for a fresh name.
std::string freshSuffix(int attempt) {
  unsigned char bytes[3] = {0, 0, 0};
  if (getentropy(bytes, sizeof bytes) != 0) {
    // Without a random source the tries still differ from one another.
    bytes[0] = static_cast<unsigned char>(attempt);
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string suffix;
  for (unsigned char b : bytes) {
    suffix += kDigits[b >> 4];
    suffix += kDigits[b & 15];
  }
  return suffix;
}

// A new file `stem` followed by a fresh suffix, created exclusively with `flags`; its name in
// `path`. -1 on failure, with errno set.
int createFresh(const std::string& stem, int flags, std::string& path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = stem + freshSuffix(attempt);
    int fd = open(name.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      path = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

FileIdentity identifyPath(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return identityOf(status, "");
  std::string folder, name;
  splitPath(path, folder, name);
  if (stat(folder.c_str(), &status) != 0) return FileIdentity{};
  return identityOf(status, name);
}

FILE* createBeside(const std::string& target, const char* mode, Replacement& place) {
  place = Replacement{};
  place.target = followLink(target);
  int fd = createFresh(place.target + ".velk", O_WRONLY, place.partial);
  if (fd < 0) return nullptr;
  // WASI files carry no permission bits, so there are none to copy from the target.
  watchFile(place.partial.c_str());
  FILE* stream = streamOnDescriptor(fd, mode);
  if (!stream) {
    int error = errno;
    discardNamed(place.partial);
    place.partial.clear();
    errno = error;
  }
  return stream;
}

int finishReplacement(FILE* stream, Replacement& place, bool keep) {
  int error = std::fclose(stream) == 0 ? 0 : (errno ? errno : EIO);
  if (keep && !error) {
    if (std::rename(place.partial.c_str(), place.target.c_str()) == 0)
      forgetFile(place.partial.c_str());
    else
      error = errno ? errno : EIO;
  }
  if (!keep || error) discardNamed(place.partial);
  place.partial.clear();
  return error;
}

std::string followLinks(const std::string& path) { return followLink(path); }

// WASI names no open stream by a path.
int descriptorNamed(const std::string&) { return -1; }

FILE* openDescriptor(int, const char*) {
  errno = EBADF;
  return nullptr;
}

FILE* openTemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string name;
  int fd = createFresh(std::string(folder && *folder ? folder : "/tmp") + "/velk", O_RDWR, name);
  if (fd < 0) return nullptr;
  // As on POSIX systems, the open file needs no name: it is written and read back through
  // this descriptor.
  unlink(name.c_str());
  return streamOnDescriptor(fd, "w+b");
}

}  // namespace velk::platform

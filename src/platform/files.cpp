#include "platform/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/interrupts.h"

namespace velk::platform {
namespace {

FileKind kindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return FileKind::Regular;
  if (S_ISDIR(status.st_mode)) return FileKind::Folder;
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return FileKind::Device;
  return FileKind::Other;
}

FileIdentity identityOf(const struct stat& status, std::string name) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(status.st_dev);
  identity.node = static_cast<uint64_t>(status.st_ino);
  identity.name = std::move(name);
  identity.known = true;
  return identity;
}

// The folder part of `path` ("." for a bare name) and the name within it.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// The file a symbolic link names, or `path` itself.
std::string followLink(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// A stream over `descriptor`, which it then owns. Closes the descriptor and returns nullptr
// on failure, with errno set.
FILE* streamOnDescriptor(int descriptor, const char* mode) {
  FILE* stream = fdopen(descriptor, mode);
  if (!stream) {
    int error = errno;
    close(descriptor);
    errno = error;
  }
  return stream;
}

}  // namespace

FILE* openFile(const std::string& path, const char* mode) {
  FILE* stream = std::fopen(path.c_str(), mode);
  struct stat status;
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
  if (stat(path.c_str(), &status) != 0) return FileKind::Missing;
  return kindOf(status);
}

FileKind kindOfStream(FILE* stream) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return FileKind::Missing;
  return kindOf(status);
}

FileIdentity identifyPath(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return identityOf(status, "");
  std::string folder, name;
  splitPath(path, folder, name);
  if (stat(folder.c_str(), &status) != 0) return FileIdentity{};
  return identityOf(status, name);
}

FileIdentity identifyStream(FILE* stream) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return FileIdentity{};
  return identityOf(status, "");
}

FILE* createBeside(const std::string& target, const char* mode, std::string& path) {
  std::string resolved = followLink(target);
  std::string name = resolved + ".velkXXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  if (!watchFile(name.c_str())) {
    // Without a place among the watched files a signal would leave it behind.
    unlink(name.c_str());
    close(fd);
    errno = ENFILE;
    return nullptr;
  }
  // mkstemp makes a file only its owner may read; the finished file gets the permissions the
  // target had, or those any new file of the user gets.
  struct stat status;
  mode_t permissions = 0;
  if (stat(resolved.c_str(), &status) == 0) {
    permissions = status.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    permissions = 0666 & ~mask;
  }
  fchmod(fd, permissions);
  FILE* stream = streamOnDescriptor(fd, mode);
  if (!stream) {
    int error = errno;
    discard(name);
    errno = error;
    return nullptr;
  }
  path = name;
  return stream;
}

bool replaceWith(const std::string& path, const std::string& target) {
  bool moved = std::rename(path.c_str(), followLink(target).c_str()) == 0;
  int error = errno;
  if (moved)
    forgetFile(path.c_str());
  else
    discard(path);
  errno = error;
  return moved;
}

void discard(const std::string& path) {
  unlink(path.c_str());
  forgetFile(path.c_str());
}

FILE* openTemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/velkXXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  // Once open the file needs no name: it is written and read back through this descriptor,
  // and the system frees it when the process ends, however it ends.
  unlink(name.c_str());
  return streamOnDescriptor(fd, "w+b");
}

bool isTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace velk::platform

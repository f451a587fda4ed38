#include "platform/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files_shared.h"
#include "platform/interrupts.h"

namespace velk::platform {
namespace {

// Symbolic links followed one after the other, at most this many (the system's own limit).
constexpr int kMaxLinks = 40;

// errno, or `fallback` when the failing call set none.
int errorOr(int fallback) { return errno ? errno : fallback; }

// What the symbolic link `path` points at, as a path (relative targets taken from the link's
// folder); false when `path` is no link.
bool linkTarget(const std::string& path, std::string& next) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
  std::vector<char> text(static_cast<size_t>(status.st_size > 0 ? status.st_size : 4095) + 1);
  ssize_t length = readlink(path.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<size_t>(length) >= text.size()) return false;
  next.assign(text.data(), static_cast<size_t>(length));
  if (next[0] != '/') {
    std::string folder, name;
    splitPath(path, folder, name);
    next = folder + "/" + next;
  }
  return true;
}

// The descriptor a name of the system's for an open stream stands for, or -1.
int descriptorOfName(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
  for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), own}) {
    if (path.compare(0, folder.size(), folder) != 0) continue;
    std::string number = path.substr(folder.size());
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
      return -1;
    return std::stoi(number);
  }
  return -1;
}

// Six characters for a fresh name, from the system's random source (or the clock).
std::string freshLetters() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    uint64_t t = static_cast<uint64_t>(time(nullptr)) ^ (static_cast<uint64_t>(getpid()) << 20);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(t >>= 5);
  }
  std::string letters;
  for (unsigned char b : bytes) letters += kLetters[b % (sizeof kLetters - 1)];
  return letters;
}

// The longest file name the folder takes; 255 where the system does not tell.
size_t longestName(const std::string& folder) {
  long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : 255;
}

// A new file beside `name` in `folder`, created exclusively: "NAME.velkXXXXXX", or for a name
// too long to take the suffix ".velkXXXXXX", so that no valid name is refused for it. The
// descriptor, or -1 with errno set.
int createNamed(const std::string& folder, const std::string& name, std::string& path) {
  std::string stem = name.size() + 11 <= longestName(folder) ? name : std::string();
  path = folder + "/" + stem + ".velkXXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) path.clear();
  return fd;
}

// Gives the unnamed file of `place` a fresh name beside its target and moves it onto the
// target. 0 or an errno value.
int nameUnnamed(Replacement& place) {
  std::string folder, name;
  splitPath(place.target, folder, name);
  std::string open = "/proc/self/fd/" + std::to_string(place.descriptor);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string fresh = folder + "/.velk" + freshLetters();
    int linked = linkat(AT_FDCWD, open.c_str(), AT_FDCWD, fresh.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc, the descriptor itself (which needs a privilege most users lack).
    if (linked != 0 && errno == ENOENT)
      linked = linkat(place.descriptor, "", AT_FDCWD, fresh.c_str(), AT_EMPTY_PATH);
    if (linked != 0) {
      if (errno == EEXIST) continue;
      return errorOr(EIO);
    }
    // The name stands for the moment between the link and the move; a signal then removes it.
    bool watched = watchFile(fresh.c_str());
    int error = std::rename(fresh.c_str(), place.target.c_str()) == 0 ? 0 : errorOr(EIO);
    if (error) unlink(fresh.c_str());
    if (watched) forgetFile(fresh.c_str());
    return error;
  }
  return EEXIST;
}

}  // namespace

FileIdentity identifyPath(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return identityOf(status, "");
  // A name not there yet is the one that writing to `path` makes: a dangling link's target.
  std::string folder, name;
  splitPath(followLinks(path), folder, name);
  if (stat(folder.c_str(), &status) != 0) return FileIdentity{};
  return identityOf(status, name);
}

std::string followLinks(const std::string& path) {
  std::string current = path;
  for (int step = 0; step < kMaxLinks; ++step) {
    std::string next;
    if (!linkTarget(current, next)) return current;
    current = next;
  }
  return current;
}

int descriptorNamed(const std::string& path) {
  std::string current = path;
  for (int step = 0; step < kMaxLinks; ++step) {
    int descriptor = descriptorOfName(current);
    // Only a descriptor the process has open is a stream to write through.
    if (descriptor >= 0) return fcntl(descriptor, F_GETFD) != -1 ? descriptor : -1;
    std::string next;
    if (!linkTarget(current, next)) return -1;
    current = next;
  }
  return -1;
}

FILE* openDescriptor(int descriptor, const char* mode) {
  int copy = dup(descriptor);
  if (copy < 0) return nullptr;
  return streamOnDescriptor(copy, mode);
}

FILE* createBeside(const std::string& target, const char* mode, Replacement& place) {
  place = Replacement{};
  place.target = followLinks(target);
  const std::string& resolved = place.target;
  // Replacing a file is writing it: a file the user may not write is not replaced.
  struct stat status;
  bool exists = stat(resolved.c_str(), &status) == 0;
  if (exists && faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) return nullptr;
  std::string folder, name;
  splitPath(resolved, folder, name);
#ifdef O_TMPFILE
  // A file with no name: nothing of it outlives the process, whatever ends it. The system
  // gives it the permissions of a new file; an existing target's are copied.
  int unnamed = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    if (exists) fchmod(unnamed, status.st_mode & 07777);
    place.descriptor = unnamed;
    FILE* stream = streamOnDescriptor(unnamed, mode);
    if (!stream) place.descriptor = -1;
    return stream;
  }
  // Only a file system that knows no unnamed files is written the other way.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return nullptr;
#endif
  int fd = createNamed(folder, name, place.partial);
  if (fd < 0) return nullptr;
  if (!watchFile(place.partial.c_str())) {
    // Without a place among the watched files a signal would leave it behind.
    unlink(place.partial.c_str());
    close(fd);
    place.partial.clear();
    errno = ENFILE;
    return nullptr;
  }
  // mkstemp makes a file only its owner may read; the finished file gets the permissions the
  // target had, or those any new file of the user gets.
  mode_t permissions = 0;
  if (exists) {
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
    discardNamed(place.partial);
    place.partial.clear();
    errno = error;
  }
  return stream;
}

int finishReplacement(FILE* stream, Replacement& place, bool keep) {
  int error = std::fflush(stream) == 0 ? 0 : errorOr(EIO);
  if (place.descriptor >= 0) {
    // The unnamed file gets its name while it is still open.
    if (keep && !error) error = nameUnnamed(place);
    if (std::fclose(stream) != 0 && !error) error = errorOr(EIO);
    place.descriptor = -1;
    return error;
  }
  if (std::fclose(stream) != 0 && !error) error = errorOr(EIO);
  if (keep && !error) {
    if (std::rename(place.partial.c_str(), place.target.c_str()) == 0)
      forgetFile(place.partial.c_str());
    else
      error = errorOr(EIO);
  }
  if (!keep || error) discardNamed(place.partial);
  place.partial.clear();
  return error;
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

}  // namespace velk::platform

#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/interrupts.h"

namespace velk::platform {

FILE* openFile(const std::string& path, const char* mode) {
  FILE* stream = std::fopen(path.c_str(), mode);
  struct stat status;
  if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

FILE* createTemporaryFile(std::string& path) {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/velkXXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  path = name;
  watchTemporaryFile(path.c_str());
  FILE* stream = fdopen(fd, "w");
  if (!stream) close(fd);
  return stream;
}

FILE* openScratchStream() {
#ifdef _WIN32
  // An open file cannot lose its name here; the C library's own scratch file is removed when
  // it is closed.
  return std::tmpfile();
#else
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/velkXXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  unlink(name.c_str());
  FILE* stream = fdopen(fd, "w+b");
  if (!stream) close(fd);
  return stream;
#endif
}

bool isTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace velk::platform

// The Windows forms of the file calls (files.h); CMake builds this file instead of files.cpp
// for Windows.

#include "platform/files.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "platform/interrupts.h"

namespace velk::platform {
namespace {

// Fresh names made before giving up: each try's name differs, and a name is taken only if
// no file has it (CREATE_NEW), so only another program's files can use them up.
constexpr int kNameAttempts = 100;

// The errno value that tells the same as a Windows error code, so that every caller reports
// failures through reasonText alike on every system.
int errorNumberOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_INVALID_NAME:
      return EINVAL;
    default:
      return EIO;
  }
}

HANDLE handleOf(FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

// A handle for asking about an existing file, a folder or a device, without reading it and
// without keeping anyone else from it; INVALID_HANDLE_VALUE when there is none.
HANDLE openForQuery(const std::string& path) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // A folder opens only with backup semantics; a console device (CON) only for reading.
  HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    handle = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return handle;
}

FileKind kindOfHandle(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      return FileKind::Device;
    case FILE_TYPE_PIPE:
      return FileKind::Other;
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION information;
      if (!GetFileInformationByHandle(handle, &information)) return FileKind::Missing;
      return information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder
                                                                       : FileKind::Regular;
    }
    default:
      return FileKind::Missing;
  }
}

// The volume's serial number and the file's index on it: what names one file on Windows.
FileIdentity identityOfHandle(HANDLE handle, std::string name) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return FileIdentity{};
  FileIdentity identity;
  identity.device = information.dwVolumeSerialNumber;
  identity.node = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  identity.name = std::move(name);
  identity.known = true;
  return identity;
}

// The folder part of `path` ("." for a bare name) and the name within it. Both slashes part
// folders, and a drive's current folder ("C:name") is the folder "C:".
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) {
    folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    name = path.substr(slash + 1);
  } else if (path.size() >= 2 && path[1] == ':') {
    folder = path.substr(0, 2);
    name = path.substr(2);
  } else {
    folder = ".";
    name = path;
  }
}

// Names that differ only in the case of ASCII letters are one file on Windows.
std::string foldCase(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// Six hexadecimal digits for try `attempt` at a fresh name: the process, the clock and the try
// mixed, so that two runs at once, or one run's two files, start from different names.
std::string freshSuffix(int attempt) {
  LARGE_INTEGER clock;
  QueryPerformanceCounter(&clock);
  uint64_t mixed = (static_cast<uint64_t>(GetCurrentProcessId()) * 0x9E3779B97F4A7C15ull) ^
                   static_cast<uint64_t>(clock.QuadPart) ^ (static_cast<uint64_t>(attempt) * 0xBF58476D1CE4E5B9ull);
  static const char kDigits[] = "0123456789abcdef";
  std::string suffix(6, '0');
  for (char& digit : suffix) {
    mixed ^= mixed >> 29;
    mixed *= 0x94D049BB133111EBull;
    digit = kDigits[(mixed >> 60) & 15];
  }
  return suffix;
}

// Line ends translated (text) unless the mode has "b".
int translationOf(const char* mode) { return std::strchr(mode, 'b') ? _O_BINARY : _O_TEXT; }

// A stream over `descriptor`, which it then owns. Closes the descriptor and returns nullptr
// on failure, with errno set.
FILE* streamOnDescriptor(int descriptor, const char* mode) {
  FILE* stream = _fdopen(descriptor, mode);
  if (!stream) {
    int error = errno;
    _close(descriptor);
    errno = error;
  }
  return stream;
}

// A stream over the new file `handle`, which it then owns; its translation follows `mode`.
// Closes the handle and returns nullptr on failure.
FILE* streamOf(HANDLE handle, int access, const char* mode) {
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), access | translationOf(mode));
  if (descriptor < 0) {
    CloseHandle(handle);
    errno = EMFILE;
    return nullptr;
  }
  return streamOnDescriptor(descriptor, mode);
}

// Creates a new file named `stem` followed by a fresh suffix and `extension`, exclusively;
// the handle, with the name in `path`, or INVALID_HANDLE_VALUE with errno set.
HANDLE createFresh(const std::string& stem, const char* extension, DWORD access, DWORD share,
                   DWORD flags, std::string& path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = stem + freshSuffix(attempt) + extension;
    HANDLE handle = CreateFileA(name.c_str(), access, share, nullptr, CREATE_NEW, flags, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      path = name;
      return handle;
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      errno = errorNumberOf(error);
      return INVALID_HANDLE_VALUE;
    }
  }
  errno = EEXIST;
  return INVALID_HANDLE_VALUE;
}

}  // namespace

FILE* openFile(const std::string& path, const char* mode) {
  // Windows never opens a folder as a file, but its reason (EACCES) would send the user
  // looking at permissions; the reason given everywhere is that the name is a folder.
  FILE* stream = std::fopen(path.c_str(), mode);
  if (!stream) {
    int error = errno;
    DWORD attributes = GetFileAttributesA(path.c_str());
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    errno = folder ? EISDIR : error;
  }
  return stream;
}

std::string reasonText(int error) { return std::strerror(error); }

FileKind kindOfPath(const std::string& path) {
  HANDLE handle = openForQuery(path);
  if (handle == INVALID_HANDLE_VALUE) {
    // A file that cannot even be opened for its attributes (one that is being deleted, say)
    // may still show them.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder : FileKind::Regular;
  }
  FileKind kind = kindOfHandle(handle);
  CloseHandle(handle);
  return kind;
}

FileKind kindOfStream(FILE* stream) { return kindOfHandle(handleOf(stream)); }

FileIdentity identifyPath(const std::string& path) {
  HANDLE handle = openForQuery(path);
  std::string name;
  if (handle == INVALID_HANDLE_VALUE) {
    std::string folder;
    splitPath(path, folder, name);
    handle = openForQuery(folder);
    if (handle == INVALID_HANDLE_VALUE) return FileIdentity{};
    name = foldCase(name);
  }
  FileIdentity identity = identityOfHandle(handle, name);
  CloseHandle(handle);
  return identity;
}

int64_t sizeOfStream(FILE* stream) {
  if (kindOfStream(stream) != FileKind::Regular) return -1;
  return _filelengthi64(_fileno(stream));
}

FileIdentity identifyStream(FILE* stream) { return identityOfHandle(handleOf(stream), ""); }

namespace {

void discard(const std::string& path) {
  DeleteFileA(path.c_str());
  forgetFile(path.c_str());
}

}  // namespace

FILE* createBeside(const std::string& target, const char* mode, Replacement& place) {
  place = Replacement{};
  place.target = target;
  // Others may delete the file while it is open: that is how an interrupt removes it (see
  // interrupts.cpp). Symbolic links are rare on Windows and not followed: the link
  // itself is replaced.
  std::string name;
  HANDLE handle = createFresh(target + ".velk", "", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              FILE_ATTRIBUTE_NORMAL, name);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (!watchFile(name.c_str())) {
    // Without a place among the watched files an interrupt would leave it behind.
    CloseHandle(handle);
    DeleteFileA(name.c_str());
    errno = ENFILE;
    return nullptr;
  }
  FILE* stream = streamOf(handle, _O_WRONLY, mode);
  if (!stream) {
    int error = errno;
    discard(name);
    errno = error;
    return nullptr;
  }
  place.partial = name;
  return stream;
}

int finishReplacement(FILE* stream, Replacement& place, bool keep) {
  int error = std::fclose(stream) == 0 ? 0 : (errno ? errno : EIO);
  const std::string& path = place.partial;
  if (keep && !error) {
    // A rename within one volume: the target is either its old self or the whole new file.
    if (MoveFileExA(path.c_str(), place.target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0)
      forgetFile(path.c_str());
    else
      error = errorNumberOf(GetLastError());
  }
  if (!keep || error) discard(path);
  place.partial.clear();
  return error;
}

std::string followLinks(const std::string& path) { return path; }

// Windows names no open stream by a path.
int descriptorNamed(const std::string&) { return -1; }

FILE* openDescriptor(int, const char*) {
  errno = EBADF;
  return nullptr;
}

FILE* openTemporaryFile() {
  // The user's temporary folder (TMP, TEMP, the profile's own): the system deletes the file
  // when its last handle closes, which it does however the process ends.
  char folder[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > MAX_PATH) {
    errno = ENOENT;
    return nullptr;
  }
  std::string name;
  HANDLE handle = createFresh(std::string(folder) + "velk", ".tmp", GENERIC_READ | GENERIC_WRITE, 0,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, name);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return streamOf(handle, _O_RDWR, "w+b");
}

bool isTerminal(FILE* stream) {
  // Only a console has a console mode; NUL is a character device too, but no terminal.
  DWORD mode = 0;
  return GetConsoleMode(handleOf(stream), &mode) != 0;
}

}  // namespace velk::platform

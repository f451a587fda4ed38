#include "platform/disk_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <string>

#include "platform/files.h"

namespace velk::platform {
namespace {

// An open file of the disk: what it is written to, and where it goes when it is kept.
struct DiskFile {
  FILE* stream = nullptr;
  Replacement place;     // the new file and its target; no target when a stream is written itself
  bool owned = true;     // closed with its stream (false for the standard streams)
};

// errno after a failed call, or -1 when the call set none.
int lastError() { return errno ? errno : -1; }

int writeFile(void* place, const char* data, size_t size) {
  auto* file = static_cast<DiskFile*>(place);
  errno = 0;
  if (std::fwrite(data, 1, size, file->stream) == size) return 0;
  return lastError();
}

int finishFile(void* place, bool keep) {
  auto* file = static_cast<DiskFile*>(place);
  errno = 0;
  int error = 0;
  if (!file->place.target.empty()) {
    error = finishReplacement(file->stream, file->place, keep);
  } else if (file->owned) {
    if (std::fclose(file->stream) != 0) error = lastError();
  } else if (std::fflush(file->stream) != 0) {
    error = lastError();
  }
  delete file;
  return error;
}

size_t readFile(void* place, char* data, size_t size) {
  return std::fread(data, 1, size, static_cast<FILE*>(place));
}

void closeFile(void* place) { std::fclose(static_cast<FILE*>(place)); }

// The scratch file read through the stream that writes it, from its start: the reader is done
// with it before anything more is written.
size_t readScratch(void* place, char* data, size_t size) {
  return std::fread(data, 1, size, static_cast<DiskFile*>(place)->stream);
}

int rereadScratch(void* place, Source& source) {
  auto* file = static_cast<DiskFile*>(place);
  errno = 0;
  if (std::fflush(file->stream) != 0 || std::fseek(file->stream, 0, SEEK_SET) != 0) return lastError();
  closeSource(source);
  source.read = readScratch;
  source.place = file;
  return 0;
}

// Makes `stream` write to `file`, which it then owns. The stream does the buffering.
void openOnFile(Stream& stream, DiskFile* file, bool scratch) {
  std::setvbuf(file->stream, nullptr, _IONBF, 0);
  Sink sink;
  sink.write = writeFile;
  sink.finish = finishFile;
  if (scratch) sink.reread = rereadScratch;
  sink.place = file;
  sink.interactive = isTerminal(file->stream);
  openStream(stream, sink);
}

// A name for a stream the process has open (/dev/stdout) is a stream, whatever it points at.
FileKind kindOfName(void*, const std::string& name) {
  return descriptorNamed(name) >= 0 ? FileKind::Other : kindOfPath(name);
}

FileIdentity identifyName(void*, const std::string& name) { return identifyPath(name); }

int openInputFile(void*, const std::string& name, Source& source, FileIdentity& identity, FileKind& kind) {
  // A device may never end and a FIFO may wait for ever for a writer: neither is opened,
  // unless it is a stream the process has open already (a pipe given as /dev/fd/N).
  kind = kindOfPath(name);
  if ((kind == FileKind::Device || kind == FileKind::Other) && descriptorNamed(name) < 0) return kNotAFile;
  FILE* stream = openFile(name, "rb");
  if (!stream) return errno;
  identity = identifyStream(stream);
  kind = kindOfStream(stream);
  closeSource(source);
  source.read = readFile;
  source.close = closeFile;
  source.place = stream;
  source.size = kind == FileKind::Regular ? sizeOfStream(stream) : -1;
  return 0;
}

int openOutputFile(void*, const std::string& name, Stream& stream) {
  // Every output is written in binary mode: a score, log or -x file has the same bytes, "\n"
  // line ends included, on every system.
  const char* mode = "wb";
  int descriptor = descriptorNamed(name);
  FileKind kind = descriptor >= 0 ? FileKind::Other : kindOfPath(name);
  if (kind == FileKind::Folder) return EISDIR;
  auto* file = new DiskFile;
  // A stream the process has open (/dev/stdout, /proc/self/fd/N) is written through, appending
  // as the shell opened it; a device or a FIFO is written as it is. Neither can be replaced,
  // and nothing of it is lost.
  if (descriptor >= 0)
    file->stream = openDescriptor(descriptor, mode);
  else if (kind == FileKind::Device || kind == FileKind::Other)
    file->stream = openFile(name, mode);
  else
    file->stream = createBeside(name, mode, file->place);
  if (!file->stream) {
    int error = errno;
    delete file;
    return error;
  }
  openOnFile(stream, file, false);
  return 0;
}

int openScratchFile(void*, Stream& stream) {
  FILE* scratch = openTemporaryFile();
  if (!scratch) return errno;
  auto* file = new DiskFile;
  file->stream = scratch;
  openOnFile(stream, file, true);
  return 0;
}

// The standard input stays open when its reader closes.
size_t readStandardInput(void*, char* data, size_t size) { return std::fread(data, 1, size, stdin); }

int openStandardInputSource(void*, Source& source, FileIdentity& identity) {
#ifdef _WIN32
  // Read in binary mode, as every input is: CR LF reaches the reader as it stands.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  identity = identifyStream(stdin);
  closeSource(source);
  source.read = readStandardInput;
  return 0;
}

int openStandardOutputStream(void*, Stream& stream) {
  openStandardStream(stream, stdout);
  return 0;
}

}  // namespace

FileSystem diskFileSystem() {
  FileSystem system;
  system.kindOf = kindOfName;
  system.identify = identifyName;
  system.openInput = openInputFile;
  system.openOutput = openOutputFile;
  system.openScratch = openScratchFile;
  system.openStandardInput = openStandardInputSource;
  system.openStandardOutput = openStandardOutputStream;
  system.reason = reasonText;
  return system;
}

void openStandardStream(Stream& stream, FILE* standard) {
  auto* file = new DiskFile;
  file->stream = standard;
  file->owned = false;
  Sink sink;
  sink.write = writeFile;
  sink.finish = finishFile;
  sink.place = file;
  sink.interactive = isTerminal(standard);
  openStream(stream, sink);
}

}  // namespace velk::platform

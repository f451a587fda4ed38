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
  std::string partial;  // the new file beside the target; empty when the target is written itself
  std::string target;   // the name the run gave
  bool owned = true;    // closed with its stream (false for the standard streams)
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
  if (file->owned) {
    if (std::fclose(file->stream) != 0) error = lastError();
  } else if (std::fflush(file->stream) != 0) {
    error = lastError();
  }
  if (!file->partial.empty()) {
    if (!keep || error)
      discard(file->partial);
    else if (!replaceWith(file->partial, file->target))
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

FileKind kindOfName(void*, const std::string& name) { return kindOfPath(name); }

FileIdentity identifyName(void*, const std::string& name) { return identifyPath(name); }

int openInputFile(void*, const std::string& name, Source& source, FileIdentity& identity, FileKind& kind) {
  FILE* stream = openFile(name, "rb");
  if (!stream) return errno;
  identity = identifyStream(stream);
  kind = kindOfStream(stream);
  closeSource(source);
  source.read = readFile;
  source.close = closeFile;
  source.place = stream;
  return 0;
}

int openOutputFile(void*, const std::string& name, Stream& stream) {
  // Every output is written in binary mode: a score, log or -x file has the same bytes, "\n"
  // line ends included, on every system.
  const char* mode = "wb";
  FileKind kind = kindOfPath(name);
  if (kind == FileKind::Folder) return EISDIR;
  auto* file = new DiskFile;
  file->target = name;
  // A device or a FIFO is written as it is: it cannot be replaced, and nothing of it is lost.
  if (kind == FileKind::Device || kind == FileKind::Other)
    file->stream = openFile(name, mode);
  else
    file->stream = createBeside(name, mode, file->partial);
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

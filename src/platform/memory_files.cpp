/*
 * Serves a run's files from the maps of a MemoryFiles by filling the function tables that the run
 * calls: a FileSystem for names, a Source for reading, a Sink behind a Stream for writing. Names
 * the run gives pass through memoryName first, so two spellings of one path meet in the same map
 * entry. Output gathers in an object of its own and enters the maps only when its stream is
 * finished with keep. Readers of kept files and of scratch texts are views, so the text under them
 * must stay in place and unchanged while they are open.
 */
#include "platform/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace velk::platform {
namespace {

// Appends to a text that outlives the stream.
int appendText(void* place, const char* data, size_t size) {
  static_cast<std::string*>(place)->append(data, size);
  return 0;
}

int leaveText(void*, bool) { return 0; }

// Bytes read from a text that outlives the reader, or that the reader owns (`owned`).
struct TextReader {
  std::string_view text;
  size_t pos = 0;
  std::string owned;
};

size_t readText(void* place, char* data, size_t size) {
  auto* reader = static_cast<TextReader*>(place);
  // pos never passes the end of the text, so the subtraction cannot wrap. A text of 10 bytes read
  // 4 at a time gives 4, 4, 2 and then 0.
  size_t count = std::min(size, reader->text.size() - reader->pos);
  // An empty view may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (count) std::memcpy(data, reader->text.data() + reader->pos, count);
  reader->pos += count;
  return count;
}

void closeText(void* place) { delete static_cast<TextReader*>(place); }

void openViewSource(Source& source, std::string_view text) {
  // Frees the reader the source had before and sets its size to -1, so a caller that knows the
  // size must set it after this call.
  closeSource(source);
  auto* reader = new TextReader;
  reader->text = text;
  source.read = readText;
  source.close = closeText;
  source.place = reader;
}

// A new file of the run, which becomes file `name` when it is kept.
struct MemoryOutput {
  MemoryFiles* files;
  std::string name;
  std::string text;
};

int appendOutput(void* place, const char* data, size_t size) {
  static_cast<MemoryOutput*>(place)->text.append(data, size);
  return 0;
}

int finishOutput(void* place, bool keep) {
  auto* output = static_cast<MemoryOutput*>(place);
  if (keep) {
    // The copy has to come before the move, which empties the output's text. A file already kept
    // under this name is replaced in both maps.
    output->files->files[output->name] = output->text;
    output->files->written[output->name] = std::move(output->text);
  }
  delete output;
  return 0;
}

int finishScratch(void* place, bool) {
  delete static_cast<std::string*>(place);
  return 0;
}

int rereadScratch(void* place, Source& source) {
  // Each reader starts at 0 and sees the text as it stands now: bytes still in the stream's buffer
  // have not reached it, so the stream is flushed first.
  openViewSource(source, *static_cast<std::string*>(place));
  return 0;
}

MemoryFiles& filesOf(void* state) { return *static_cast<MemoryFiles*>(state); }

// The folder part of a kept name ("" for the top folder).
std::string folderOf(const std::string& name) {
  // "a/b/c" gives "a/b"; both "c" and "/c" give "", which kindOfKept takes as the top folder.
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

FileKind kindOfKept(const MemoryFiles& files, const std::string& name) {
  if (name.empty() || name == "/") return FileKind::Folder;
  if (files.files.count(name)) return FileKind::Regular;
  // Folders are not stored but found through the files in them. The map is sorted, so if any name
  // starts with "a/", the first one not below "a/" does, and one look is enough. The slash keeps
  // "ab/c" from making "a" a folder.
  std::string prefix = name + "/";
  auto next = files.files.lower_bound(prefix);
  if (next != files.files.end() && next->first.compare(0, prefix.size(), prefix) == 0) return FileKind::Folder;
  return FileKind::Missing;
}

FileKind kindOfName(void* state, const std::string& name) { return kindOfKept(filesOf(state), memoryName(name)); }

FileIdentity identifyName(void*, const std::string& name) {
  FileIdentity identity;
  // The cleaned name is the identity, so "./a" and "a" are one file. No map is consulted: a name
  // without a file gets an identity too.
  identity.name = memoryName(name);
  identity.known = true;
  return identity;
}

int openInputFile(void* state, const std::string& name, Source& source, FileIdentity& identity, FileKind& kind) {
  MemoryFiles& files = filesOf(state);
  std::string kept = memoryName(name);
  // Set before the error returns, so the caller learns the kind even when the open fails; source
  // and identity are then left as they were.
  kind = kindOfKept(files, kept);
  if (kind == FileKind::Folder) return EISDIR;
  if (kind != FileKind::Regular) return ENOENT;
  identity = identifyName(state, name);
  // The view is of the map's own string, which stays in place when other names are added to the
  // map.
  openViewSource(source, files.files[kept]);
  source.size = static_cast<int64_t>(files.files[kept].size());
  return 0;
}

int openOutputFile(void* state, const std::string& name, Stream& stream) {
  MemoryFiles& files = filesOf(state);
  std::string kept = memoryName(name);
  if (kindOfKept(files, kept) == FileKind::Folder) return EISDIR;
  // A folder exists only through its files, so "a/b" can be made only once some file's name starts
  // with "a/". Where "a" is itself a file, the answer is ENOTDIR.
  FileKind folder = kindOfKept(files, folderOf(kept));
  if (folder == FileKind::Missing) return ENOENT;
  if (folder != FileKind::Folder) return ENOTDIR;
  // The sink owns this from openStream on, and finishOutput frees it whether or not the file is
  // kept.
  auto* output = new MemoryOutput{&files, kept, std::string()};
  Sink sink;
  sink.write = appendOutput;
  sink.finish = finishOutput;
  sink.place = output;
  openStream(stream, sink);
  return 0;
}

int openScratchFile(void*, Stream& stream) {
  Sink sink;
  sink.write = appendText;
  sink.finish = finishScratch;
  sink.reread = rereadScratch;
  sink.place = new std::string;
  openStream(stream, sink);
  return 0;
}

// The standard input is the file "<stdin>", or nothing at all when there is none.
int openStandardInputSource(void* state, Source& source, FileIdentity& identity) {
  MemoryFiles& files = filesOf(state);
  identity = identifyName(state, kStandardInputName);
  auto found = files.files.find(kStandardInputName);
  // Without the entry the source is still open, but at its end from the first read. Its size stays
  // -1 in both cases.
  openViewSource(source, found == files.files.end() ? std::string_view() : std::string_view(found->second));
  return 0;
}

int openStandardOutputStream(void* state, Stream& stream) {
  openTextStream(stream, filesOf(state).standardOutput);
  return 0;
}

// The texts of the few error numbers this file system gives, as the C library words them.
std::string reasonOf(int error) {
  switch (error) {
    case ENOENT: return "No such file or directory";
    case EISDIR: return "Is a directory";
    case ENOTDIR: return "Not a directory";
    default: return "Input/output error";
  }
}

}  // namespace

std::string memoryName(std::string_view name) {
  std::vector<std::string_view> steps;
  bool absolute = !name.empty() && name[0] == '/';
  size_t at = 0;
  // The <= gives the text after the last slash its turn, even when it is empty; at then becomes
  // size + 1, which ends the loop.
  while (at <= name.size()) {
    size_t slash = name.find('/', at);
    if (slash == std::string_view::npos) slash = name.size();
    std::string_view step = name.substr(at, slash - at);
    at = slash + 1;
    if (step.empty() || step == ".") continue;
    // A ".." takes back the step before it, unless that is itself a ".." that had nothing to take
    // back: "../../a" stays as it is, while "/../x/./y/" becomes "/x/y".
    if (step == ".." && !steps.empty() && steps.back() != "..") {
      steps.pop_back();
      continue;
    }
    if (step == ".." && absolute) continue;  // the top folder's ".." is itself
    steps.push_back(step);
  }
  std::string kept = absolute ? "/" : "";
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i) kept += '/';
    kept += steps[i];
  }
  return kept;
}

FileSystem memoryFileSystem(MemoryFiles& files) {
  FileSystem system;
  system.state = &files;
  system.kindOf = kindOfName;
  system.identify = identifyName;
  system.openInput = openInputFile;
  system.openOutput = openOutputFile;
  system.openScratch = openScratchFile;
  system.openStandardInput = openStandardInputSource;
  system.openStandardOutput = openStandardOutputStream;
  system.reason = reasonOf;
  return system;
}

void openTextStream(Stream& stream, std::string& text) {
  Sink sink;
  sink.write = appendText;
  sink.finish = leaveText;
  sink.place = &text;
  openStream(stream, sink);
}

void openTextSource(Source& source, std::string_view text) {
  // Opened on nothing first, because the view must be of the copy where it finally lies: a short
  // string keeps its characters inside the string object, so a view taken before the copy is in
  // the reader would dangle.
  openViewSource(source, std::string_view());
  auto* reader = static_cast<TextReader*>(source.place);
  reader->owned = std::string(text);
  reader->text = reader->owned;
}

}  // namespace velk::platform

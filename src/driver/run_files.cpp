#include "driver/run_files.h"

#include <cerrno>
#include <string>

#include "diagnostics/report.h"
#include "platform/files.h"

namespace velk::driver {
namespace {

// The score, the -x file, the log and the picture.
constexpr int kMaxOutputs = 4;

// One output of the run with what it is called in messages.
struct Output {
  OwnedStream* stream;
  OutputPlace* place;
  const std::string* path;
  const char* what;  // "the score", "the log" ...
  bool keptOnFailure;
};

// The outputs the run has, in the order they are opened (the temporary file comes between
// the -x file and the log, the picture's scratch stream before the picture).
int listOutputs(RunContext& run, Output (&outputs)[kMaxOutputs]) {
  RunSettings& s = run.settings;
  RunFiles& f = run.files;
  int count = 0;
  outputs[count++] = {&f.output, &f.outputPlace, &s.outputPath,
                      s.midiOutput ? "the MIDI file" : "the score", false};
  if (s.expansionEnabled) outputs[count++] = {&f.expansions, &f.expansionsPlace, &s.expansionPath, "the -x file", true};
  if (s.logEnabled) outputs[count++] = {&f.log, &f.logPlace, &s.logPath, "the log", true};
  // The picture shows what the score holds; a failed run keeps the picture of its blocks.
  if (s.pictureEnabled) outputs[count++] = {&f.picture, &f.picturePlace, &s.picturePath, "the picture", true};
  return count;
}

// "-", the standard output: the score goes there, for a quick look or a pipe.
bool isStandardOutput(const std::string& path) { return path == "-"; }

// A device or a FIFO is written as it is: it cannot be replaced, and nothing of it is lost.
bool writtenDirectly(const std::string& path) {
  if (isStandardOutput(path)) return true;
  platform::FileKind kind = platform::kindOfPath(path);
  return kind == platform::FileKind::Device || kind == platform::FileKind::Other;
}

void reportCannotOpen(RunContext& run, const std::string& path, int error) {
  std::fprintf(run.reporter.screen, "\nERROR: Can't open \"%s\" (%s).\n\n", path.c_str(),
               platform::reasonText(error).c_str());
}

void reportClash(RunContext& run, const std::string& path, const char* other) {
  std::fprintf(run.reporter.screen, "\nERROR: You can't use a filename multiple times! (\"%s\" is %s)\n\n",
               path.c_str(), other);
}

// Opens `output` beside its target (or the target itself, for a device or a FIFO). Every
// output is written in binary mode: a score, log or -x file has the same bytes, "\n" line ends
// included, on every system.
bool openOutput(RunContext& run, Output& output) {
  const char* mode = "wb";
  const std::string& path = *output.path;
  platform::FileKind kind = platform::kindOfPath(path);
  if (kind == platform::FileKind::Folder) {
    reportCannotOpen(run, path, EISDIR);
    return false;
  }
  if (isStandardOutput(path)) {
    output.stream->reset(platform::duplicateStream(run.reporter.standardOutput, mode));
    run.reporter.outputOnStandardOutput = true;
  }
  else if (kind == platform::FileKind::Device || kind == platform::FileKind::Other)
    output.stream->reset(platform::openFile(path, mode));
  else
    output.stream->reset(platform::createBeside(path, mode, output.place->partial));
  if (*output.stream) return true;
  reportCannotOpen(run, path, errno);
  return false;
}

// The identity of each output's file in `identities`, left unknown for an output written
// directly (which replaces nothing, so it can overwrite nothing the run reads).
void identifyOutputs(const Output* outputs, int count, platform::FileIdentity* identities) {
  for (int i = 0; i < count; ++i)
    identities[i] = writtenDirectly(*outputs[i].path) ? platform::FileIdentity{}
                                                       : platform::identifyPath(*outputs[i].path);
}

// The outputs compared with the input and with each other, before anything is written.
bool outputsAreDistinct(RunContext& run, Output* outputs, int count) {
  platform::FileIdentity identities[kMaxOutputs];
  identifyOutputs(outputs, count, identities);
  for (int i = 0; i < count; ++i) {
    if (!identities[i].known) continue;
    if (identities[i] == run.files.readFiles.front()) {
      reportClash(run, *outputs[i].path, "the input file");
      return false;
    }
    for (int j = 0; j < i; ++j) {
      if (identities[j].known && identities[i] == identities[j]) {
        reportClash(run, *outputs[i].path, outputs[j].what);
        return false;
      }
    }
  }
  return true;
}

// A stream of the run with no name (see platform::openTemporaryFile): the temporary file and
// the picture's notes. False after the message.
bool openNameless(RunContext& run, OwnedStream& stream) {
  stream.reset(platform::openTemporaryFile());
  if (stream) return true;
  std::fprintf(run.reporter.screen, "\nERROR: Can't open temporary file (%s)\n\n",
               platform::reasonText(errno).c_str());
  return false;
}

// Gives `stream` a buffer of its own, alive as long as the run's files.
void bufferStream(OwnedStream& stream, std::unique_ptr<char[]>& buffer) {
  constexpr size_t kStreamBufferSize = size_t(1) << 16;
  buffer.reset(new char[kStreamBufferSize]);
  std::setvbuf(stream.get(), buffer.get(), _IOFBF, kStreamBufferSize);
}

}  // namespace

bool openRunFiles(RunContext& run) {
  RunSettings& s = run.settings;
  RunFiles& f = run.files;
  // "-" as the input is the standard input: the piece comes from a pipe or a here-document.
  if (s.inputPath == "-") f.input.reset(platform::duplicateStream(f.standardInput, "rb"));
  else f.input.reset(platform::openFile(s.inputPath, "rb"));
  if (!f.input) {
    reportCannotOpen(run, s.inputPath, errno);
    return false;
  }
  f.readFiles.push_back(platform::identifyStream(f.input.get()));
  Output outputs[kMaxOutputs];
  int count = listOutputs(run, outputs);
  if (!outputsAreDistinct(run, outputs, count)) return false;
  for (int i = 0; i < count; ++i) {
    // The temporary file is opened just before the log (or the picture), as it always was,
    // so that a run failing on both names the same file first.
    OwnedStream* stream = outputs[i].stream;
    bool late = stream == &f.log || stream == &f.picture;
    if (late && !f.temporary && !openNameless(run, f.temporary)) return false;
    if (stream == &f.picture && !openNameless(run, run.picture.spool)) return false;
    if (!openOutput(run, outputs[i])) return false;
  }
  if (!f.temporary && !openNameless(run, f.temporary)) return false;
  // Scores of millions of lines, and their pictures, are written in large pieces.
  bufferStream(f.output, f.outputBuffer);
  if (f.picture) bufferStream(f.picture, f.pictureBuffer);
  // From here on, every message is copied to the log.
  if (s.logEnabled) run.reporter.log = f.log.get();
  return true;
}

bool outputsAreNotRead(RunContext& run) {
  Output outputs[kMaxOutputs];
  int count = listOutputs(run, outputs);
  const std::vector<platform::FileIdentity>& read = run.files.readFiles;
  platform::FileIdentity identities[kMaxOutputs];
  identifyOutputs(outputs, count, identities);
  for (int i = 0; i < count; ++i) {
    if (!identities[i].known) continue;
    for (size_t k = 1; k < read.size(); ++k) {
      if (identities[i] == read[k]) {
        diagnostics::printMessage(run.reporter, "\nERROR: You can't use a filename multiple times! (\"%s\" is an include file)\n\n",
                                  {*outputs[i].path});
        return false;
      }
    }
  }
  return true;
}

std::string writeFailureReason(int error) { return error ? platform::reasonText(error) : "write error"; }

bool streamWritten(FILE* stream, std::string& reason) {
  errno = 0;
  if (std::fflush(stream) == 0 && !std::ferror(stream)) return true;
  reason = writeFailureReason(errno);
  return false;
}

bool writesSucceeded(RunContext& run) {
  Output outputs[kMaxOutputs];
  int count = listOutputs(run, outputs);
  for (int i = 0; i < count; ++i) {
    FILE* stream = outputs[i].stream->get();
    std::string reason;
    if (!stream || streamWritten(stream, reason)) continue;
    diagnostics::printMessage(run.reporter, "\nERROR: Can't write \"%s\" (%s).\n\n", {*outputs[i].path, reason});
    return false;
  }
  return true;
}

bool closeRunFiles(RunContext& run, RunOutcome outcome) {
  RunFiles& f = run.files;
  run.reporter.log = nullptr;  // what is reported from here on goes to the screen alone
  f.input.reset();
  f.temporary.reset();
  run.picture.spool.reset();  // the picture's nameless scratch stream
  run.cursor.stream = nullptr;
  Output outputs[kMaxOutputs];
  int count = listOutputs(run, outputs);
  bool moved = true;
  for (int i = 0; i < count; ++i) {
    Output& output = outputs[i];
    output.stream->reset();
    OutputPlace& place = *output.place;
    if (place.partial.empty()) continue;
    bool keep = outcome == RunOutcome::Completed || (outcome == RunOutcome::Failed && output.keptOnFailure);
    if (!keep) {
      platform::discard(place.partial);
    } else if (!platform::replaceWith(place.partial, *output.path)) {
      std::fprintf(run.reporter.screen, "\nERROR: Can't write \"%s\" (%s).\n\n", output.path->c_str(),
                   platform::reasonText(errno).c_str());
      moved = false;
    }
    place.partial.clear();
  }
  return moved;
}

}  // namespace velk::driver

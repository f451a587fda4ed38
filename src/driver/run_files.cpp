#include "driver/run_files.h"

#include <string>

#include "diagnostics/report.h"
#include "platform/file_system.h"
#include "platform/stream.h"

namespace velk::driver {
namespace {

// The score, the -x file, the log and the picture.
constexpr int kMaxOutputs = 4;

// One output of the run with what it is called in messages.
struct Output {
  platform::Stream* stream;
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
  outputs[count++] = {&f.output, &s.outputPath, s.midiOutput ? "the MIDI file" : "the score", false};
  if (s.expansionEnabled) outputs[count++] = {&f.expansions, &s.expansionPath, "the -x file", true};
  if (s.logEnabled) outputs[count++] = {&f.log, &s.logPath, "the log", true};
  // The picture shows what the score holds; a failed run keeps the picture of its blocks. Under
  // -w the score of the last good run stays, and so does its picture.
  if (s.pictureEnabled) outputs[count++] = {&f.picture, &s.picturePath, "the picture", !s.watch};
  return count;
}

// "-", the standard output: the score goes there, for a quick look or a pipe.
bool isStandardOutput(const std::string& path) { return path == "-"; }

// A device or a FIFO is written as it is: it cannot be replaced, and nothing of it is lost.
bool writtenDirectly(RunContext& run, const std::string& path) {
  if (isStandardOutput(path)) return true;
  platform::FileSystem& system = run.files.system;
  platform::FileKind kind = system.kindOf(system.state, path);
  return kind == platform::FileKind::Device || kind == platform::FileKind::Other;
}

std::string reasonFor(RunContext& run, int error) { return run.files.system.reason(error); }

void reportCannotOpen(RunContext& run, const std::string& path, int error) {
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgCannotOpen, {}, {path, reasonFor(run, error)});
}

void reportClash(RunContext& run, const std::string& path, const char* other) {
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgFileNameTwice, {}, {path, other});
}

// Opens `output` through the run's file system: beside its target, or the target itself for
// a device or a FIFO, or the standard output for "-".
bool openOutput(RunContext& run, Output& output) {
  platform::FileSystem& system = run.files.system;
  const std::string& path = *output.path;
  int error = isStandardOutput(path) ? system.openStandardOutput(system.state, *output.stream)
                                     : system.openOutput(system.state, path, *output.stream);
  // With an output on the standard output, the traces go to the screen.
  if (error == 0 && isStandardOutput(path)) run.reporter.outputOnStandardOutput = true;
  if (error == 0) return true;
  reportCannotOpen(run, path, error);
  return false;
}

// The identity of each output's file in `identities`, left unknown for an output written
// directly (which replaces nothing, so it can overwrite nothing the run reads).
void identifyOutputs(RunContext& run, const Output* outputs, int count, platform::FileIdentity* identities) {
  platform::FileSystem& system = run.files.system;
  for (int i = 0; i < count; ++i)
    identities[i] = writtenDirectly(run, *outputs[i].path) ? platform::FileIdentity{}
                                                            : system.identify(system.state, *outputs[i].path);
}

// The outputs compared with the input and with each other, before anything is written.
bool outputsAreDistinct(RunContext& run, Output* outputs, int count) {
  platform::FileIdentity identities[kMaxOutputs];
  identifyOutputs(run, outputs, count, identities);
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

// A stream of the run with no name: the temporary file and the picture's notes. False after
// the message.
bool openNameless(RunContext& run, platform::Stream& stream) {
  platform::FileSystem& system = run.files.system;
  if (int error = system.openScratch(system.state, stream); error) {
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgCannotOpenTemporary, {}, {reasonFor(run, error)});
    return false;
  }
  return true;
}

}  // namespace

bool openRunFiles(RunContext& run) {
  RunSettings& s = run.settings;
  RunFiles& f = run.files;
  platform::FileIdentity identity;
  platform::FileKind kind = platform::FileKind::Missing;
  // "-" as the input is the standard input: the piece comes from a pipe or a here-document.
  int error = s.inputPath == "-" ? f.system.openStandardInput(f.system.state, f.input, identity)
                                 : f.system.openInput(f.system.state, s.inputPath, f.input, identity, kind);
  if (error == platform::kNotAFile) {
    // A device may never end and a FIFO may wait for ever: refused at once, never read.
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgInputNotAFile, {},
                               {s.inputPath, kind == platform::FileKind::Device ? "a device" : "a FIFO or a socket"});
    return false;
  }
  if (error) {
    reportCannotOpen(run, s.inputPath, error);
    return false;
  }
  f.readFiles.push_back(identity);
  Output outputs[kMaxOutputs];
  int count = listOutputs(run, outputs);
  if (!outputsAreDistinct(run, outputs, count)) return false;
  for (int i = 0; i < count; ++i) {
    // The temporary file is opened just before the log (or the picture), as it always was,
    // so that a run failing on both names the same file first.
    platform::Stream* stream = outputs[i].stream;
    bool late = stream == &f.log || stream == &f.picture;
    if (late && !platform::isOpen(f.temporary) && !openNameless(run, f.temporary)) return false;
    if (stream == &f.picture && !openNameless(run, run.picture.spool)) return false;
    if (!openOutput(run, outputs[i])) return false;
  }
  if (!platform::isOpen(f.temporary) && !openNameless(run, f.temporary)) return false;
  // From here on, every message is copied to the log.
  if (s.logEnabled) run.reporter.log = &f.log;
  return true;
}

bool outputsAreNotRead(RunContext& run) {
  Output outputs[kMaxOutputs];
  int count = listOutputs(run, outputs);
  const std::vector<platform::FileIdentity>& read = run.files.readFiles;
  platform::FileIdentity identities[kMaxOutputs];
  identifyOutputs(run, outputs, count, identities);
  for (int i = 0; i < count; ++i) {
    if (!identities[i].known) continue;
    for (size_t k = 1; k < read.size(); ++k) {
      if (identities[i] == read[k]) {
        reportClash(run, *outputs[i].path, "an include file");
        return false;
      }
    }
  }
  return true;
}

std::string writeFailureReason(RunContext& run, int error) {
  return error > 0 ? reasonFor(run, error) : "write error";
}

bool streamWritten(RunContext& run, platform::Stream& stream, std::string& reason) {
  int error = platform::flushStream(stream);
  if (error == 0) return true;
  reason = writeFailureReason(run, error);
  return false;
}

bool writesSucceeded(RunContext& run) {
  Output outputs[kMaxOutputs];
  int count = listOutputs(run, outputs);
  for (int i = 0; i < count; ++i) {
    platform::Stream& stream = *outputs[i].stream;
    std::string reason;
    if (!platform::isOpen(stream) || streamWritten(run, stream, reason)) continue;
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgCannotWrite, {}, {*outputs[i].path, reason});
    return false;
  }
  return true;
}

bool closeRunFiles(RunContext& run, RunOutcome outcome) {
  RunFiles& f = run.files;
  run.reporter.log = nullptr;  // what is reported from here on goes to the screen alone
  // The readers first: the cursor reads the temporary file, and in memory the input is read
  // where it is kept.
  platform::closeSource(run.cursor.source);
  platform::closeSource(f.input);
  platform::closeStream(f.temporary, false);
  platform::closeStream(run.picture.spool, false);  // the picture's nameless scratch stream
  Output outputs[kMaxOutputs];
  int count = listOutputs(run, outputs);
  bool moved = true;
  for (int i = 0; i < count; ++i) {
    Output& output = outputs[i];
    bool keep = outcome == RunOutcome::Completed || (outcome == RunOutcome::Failed && output.keptOnFailure);
    // A stream that was never opened has nothing to keep or drop.
    if (!platform::isOpen(*output.stream)) continue;
    // A stream whose writes failed has had its message (writesSucceeded reports the first);
    // closing it may fail again for the same reason.
    bool failedBefore = output.stream->error != 0;
    if (int error = platform::closeStream(*output.stream, keep); error && keep && !failedBefore) {
      diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgCannotWrite, {}, {*output.path, writeFailureReason(run, error)});
      moved = false;
    }
  }
  return moved;
}

}  // namespace velk::driver

#include "driver/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "driver/options.h"
#include "engine/event_list.h"
#include "globals/global_block.h"
#include "iblock/iblock.h"
#include "output/midi_writer.h"
#include "output/picture_writer.h"
#include "output/score_writer.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "preprocess/conditionals.h"
#include "preprocess/read_hooks.h"
#include "source/include_pass.h"

namespace velk::driver {
namespace {


void closeStream(OwnedStream& stream) { stream.reset(); }

// A folder is refused like a missing file.
bool openNamed(OwnedStream& stream, const std::string& path, const char* mode, FILE* screen) {
  stream.reset(platform::openFile(path, mode));
  if (stream) return true;
  std::fprintf(screen, "\nERROR: Can't open \"%s\".\n\n", path.c_str());
  return false;
}

// -p: the picture's scratch stream of notes, then the picture file.
bool openPictureFiles(RunContext& run) {
  RunFiles& f = run.files;
  run.picture.spool.reset(platform::openScratchStream());
  if (!run.picture.spool) {
    std::fprintf(f.screen, "\nERROR: Can't open temporary file\n\n");
    return false;
  }
  if (!openNamed(f.picture, run.settings.picturePath, "w", f.screen)) return false;
  constexpr size_t kPictureBufferSize = size_t(1) << 16;
  f.pictureBuffer.reset(new char[kPictureBufferSize]);
  std::setvbuf(f.picture.get(), f.pictureBuffer.get(), _IOFBF, kPictureBufferSize);
  return true;
}

// Opens input, output, expansions, temporary, log and picture files, in that order.
bool openRunFiles(RunContext& run) {
  RunSettings& s = run.settings;
  RunFiles& f = run.files;
  if (!openNamed(f.input, s.inputPath, "r", f.screen)) return false;
  if (!openNamed(f.output, s.outputPath, s.midiOutput ? "wb" : "w", f.screen)) return false;
  if (s.expansionEnabled && !openNamed(f.expansions, s.expansionPath, "w", f.screen)) return false;
  f.temporary.reset(platform::createTemporaryFile(f.temporaryPath));
  if (!f.temporary) {
    std::fprintf(f.screen, "\nERROR: Can't open temporary file\n\n");
    return false;
  }
  if (s.logEnabled && !openNamed(f.log, s.logPath, "w", f.screen)) return false;
  return !s.pictureEnabled || openPictureFiles(run);
}

// Draws the picture of the blocks written so far and closes its file. Every path that ends a
// run comes here, so a failed run leaves the picture of what its score holds. False when the
// picture could not be written (a full disk, for its file or its scratch stream), after the
// message.
bool closePicture(RunContext& run) {
  RunFiles& f = run.files;
  if (!f.picture) return true;
  errno = 0;
  bool written = output::writePicture(run);
  written = std::fflush(f.picture.get()) == 0 && !std::ferror(f.picture.get()) && written;
  int error = errno;
  written = std::fclose(f.picture.release()) == 0 && written;
  run.picture.spool.reset();
  if (written) return true;
  const char* reason = error ? std::strerror(error) : "write error";
  diagnostics::printMessage(run, "\nERROR: Can't write \"%s\" (%s).\n\n", {run.settings.picturePath, reason});
  return false;
}

// Reports an ErrorCode at the cursor, cleans up and gives the failing exit status.
int failAtCursor(RunContext& run, int code) {
  diagnostics::reportError(run, code, run.cursor.lineNumber, run.cursor.line, run.cursor.pos);
  cleanupRun(run);
  return 1;
}

// Copies the input with its include files into the temporary file and makes that file the
// cursor's stream. Returns 0, or the exit status 1 after the failure was handled.
int preprocessInput(RunContext& run) {
  RunFiles& f = run.files;
  run.includeCount = 0;
  if (source::copyWithIncludes(run, f.input.get(), f.temporary.get(), run.includeCount) > 0) {
    closeStream(f.temporary);
    cleanupRun(run);
    return 1;
  }
  closeStream(f.input);
  closeStream(f.temporary);
  f.input.reset(std::fopen(f.temporaryPath.c_str(), "r"));
  run.cursor.stream = f.input.get();
  if (!f.input) return failAtCursor(run, kTemporaryReopenFailed);
  return 0;
}

void releasePfieldArrays(IBlockState& block) {
  for (std::vector<int32_t>* array : {&block.outputFormat, &block.decimalPlaces, &block.tableSizeIndex}) {
    array->clear();
    array->shrink_to_fit();
  }
}

// Takes the block's totals into the run totals and prints its summary.
void summariseBlock(RunContext& run) {
  double secs = 0, beats = 0, end = 0;
  uint64_t count = 0;
  engine::blockTotals(run.events, secs, beats, end, count);
  if (end > run.totals.cumulativeSeconds) run.totals.cumulativeSeconds = end;
  run.totals.lastBlockSeconds = secs;
  diagnostics::printMessage(run, "\n\n%d events generated in block #%d (i%d).\n",
                            {count, run.blockNumber, run.iblock.instrument});
  diagnostics::printMessage(run, "Total i-block duration: %f (secs), %f (beats)\n", {secs, beats});
  diagnostics::printMessage(run, "Cumulative i-block duration: %f (secs)\n", {end});
  ++run.blockNumber;
  // The screen is buffered (see main); on a terminal each block's summary is shown as soon
  // as it is done, while a screen sent to a file or pipe is written in large pieces.
  if (platform::isTerminal(run.files.screen)) std::fflush(run.files.screen);
}

// Flushes every stream the run wrote. A write that failed (a full disk, /dev/full, an output
// that vanished) must not pass for a finished score: it is reported and the run fails.
bool writesSucceeded(RunContext& run) {
  const std::pair<FILE*, const std::string*> written[] = {
      {run.files.output.get(), &run.settings.outputPath},
      {run.files.expansions.get(), &run.settings.expansionPath},
      {run.files.log.get(), &run.settings.logPath}};
  for (const auto& [stream, path] : written) {
    if (!stream) continue;
    if (std::fflush(stream) == 0 && !std::ferror(stream)) continue;
    const char* reason = errno ? std::strerror(errno) : "write error";
    diagnostics::printMessage(run, "\nERROR: Can't write \"%s\" (%s).\n\n", {*path, reason});
    return false;
  }
  return true;
}

// The run's last step: cleanup, then the closing line break. Status 1 when a write failed.
int finishRun(RunContext& run) {
  bool written = closePicture(run) && writesSucceeded(run);
  cleanupRun(run);
  if (!written) return 1;
  diagnostics::printMessage(run, "\n");
  return 0;
}

bool inputExhausted(const RunContext& run) {
  return std::feof(run.cursor.stream) && run.cursor.line[run.cursor.pos] == '\0';
}

// The loop over i-blocks and the g-blocks between them, then the end of the score.
int runBlocks(RunContext& run) {
  if (ErrorCode code = globals::readGlobalBlock(run); code > 0) return failAtCursor(run, code);
  for (;;) {
    if (ErrorCode code = runIBlock(run); code > 0) return failAtCursor(run, code);
    if (run.settings.midiOutput) {
      // A MIDI file holds one i-block; nothing after the first is read. This comes before
      // the end-of-input test, so a run ends alike whether or not the last line has a line
      // break: without the global cumulative duration.
      return finishRun(run);
    }
    if (inputExhausted(run)) break;
    if (std::feof(run.cursor.stream)) break;  // text after the last "}" is not read
    ErrorCode code = globals::readGlobalBlock(run);
    if (code > 0) return failAtCursor(run, code);
    // At the end of the input the reader leaves the last line in the buffer. When that line
    // held text after an i-block's "}", the closing i-block parse below would take that text
    // for a header; it is marked as used up, so the parse finds the end of the input.
    if (code < 0) run.cursor.pos += static_cast<int>(std::strlen(run.cursor.line + run.cursor.pos));
  }
  if (!preprocess::allIfsClosed(run)) return failAtCursor(run, kUnclosedIf);
  if (!run.settings.midiOutput) std::fputs("\ne\n", run.files.output.get());
  diagnostics::printMessage(run, "\n\nGlobal cumulative duration of all i-blocks = %f (secs)\n",
                            {run.totals.cumulativeSeconds});
  return finishRun(run);
}

}  // namespace

int runVelk(RunContext& run, int argc, const char* const* argv) {
  preprocess::installReadHooks(run.hooks);
  if (!parseOptions(run.settings, argc, argv, run.files.screen, run.files.standardOutput)) return 1;
  if (!checkFileNames(run.settings, run.files.screen)) return 1;
  if (!openRunFiles(run)) {
    cleanupRun(run);
    return 1;
  }
  // Scores of millions of lines are written in large pieces.
  constexpr size_t kOutputBufferSize = size_t(1) << 16;
  run.files.outputBuffer.reset(new char[kOutputBufferSize]);
  std::setvbuf(run.files.output.get(), run.files.outputBuffer.get(), _IOFBF, kOutputBufferSize);
  printBanner(run.settings, run.files.screen);
  if (run.settings.logEnabled) printBanner(run.settings, run.files.log.get());
  if (int status = preprocessInput(run); status) return status;
  return runBlocks(run);
}

namespace {

// Writes the converted block as a MIDI file of two tracks. kNothingWritten when nothing is to
// be written (an empty list, or all rests: the file then stays empty), or an ErrorCode.
ErrorCode writeMidiBlock(RunContext& run) {
  uint64_t trackLength = 0;
  ErrorCode code = output::convertToMidiEvents(run, run.events, run.iblock.pfieldCount, trackLength);
  if (code != kOk) return code;
  const engine::Event& last = *run.events.last;
  FILE* out = run.files.output.get();
  output::writeMidiHeader(out, 2);
  output::writeConductorTrack(out, last.start + last.duration + 1.0f);
  output::writeNoteTrack(out, run.events, run.iblock.pfieldCount, trackLength);
  return kOk;
}

}  // namespace

ErrorCode runIBlock(RunContext& run) {
  ErrorCode code = iblock::parseIBlock(run);
  if (code > 0) return code;
  IBlockState& block = run.iblock;
  if (!run.settings.midiOutput && run.events.last) {
    std::fprintf(run.files.output.get(), "\n;I-block #%d (i%d):", run.blockNumber, block.instrument);
    code = output::writeScoreBlock(run, run.events, block.pfieldCount);
    if (code == kOk && run.settings.pictureEnabled) output::addPictureBlock(run);
    if (code == kOk) releasePfieldArrays(block);
  } else {
    // -m, or an empty list in either mode (which writes nothing).
    code = writeMidiBlock(run);
    if (code > 0) return code;
    if (code == kOk && run.settings.pictureEnabled) output::addPictureBlock(run);
  }
  if (code == kNothingWritten) {
    if (run.blockNumber == 1) diagnostics::printMessage(run, "\n\n\t(N.B. No I-Block Data Written)");
    // Nothing of this block is kept, so the next one starts from an empty list.
    engine::releaseEventList(run.events);
    return kOk;
  }
  summariseBlock(run);
  engine::releaseEventList(run.events);
  return kOk;
}

void cleanupRun(RunContext& run) {
  closePicture(run);  // still open when the run failed; its own failure is reported there
  run.picture.spool.reset();  // the picture file may have failed to open after it
  engine::releaseEventList(run.events);
  preprocess::releaseMacroTable(run.macros);
  preprocess::releaseConstTable(run.constants);
  RunFiles& f = run.files;
  closeStream(f.input);
  run.cursor.stream = nullptr;
  closeStream(f.output);
  closeStream(f.expansions);
  closeStream(f.log);
  closeStream(f.temporary);
  if (!f.temporaryPath.empty()) {
    std::remove(f.temporaryPath.c_str());
    f.temporaryPath.clear();
    platform::forgetTemporaryFile();
  }
}

}  // namespace velk::driver

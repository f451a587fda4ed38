#include "driver/run.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "driver/options.h"
#include "driver/drift_hint.h"
#include "driver/run_files.h"
#include "driver/section.h"
#include "engine/event_list.h"
#include "globals/global_block.h"
#include "iblock/iblock.h"
#include "output/midi_piece.h"
#include "output/midi_writer.h"
#include "output/picture_writer.h"
#include "output/score_writer.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "platform/stream.h"
#include "preprocess/conditionals.h"
#include "preprocess/constants.h"
#include "preprocess/read_hooks.h"
#include "source/cursor.h"
#include "source/include_pass.h"
#include "tempo/beat_grid.h"

namespace velk::driver {
namespace {

// Reads, writes and summarises one i-block. 0 or an ErrorCode.
ErrorCode runIBlock(RunContext& run);

// Releases the run-wide records, closes every stream and settles the outputs as `outcome`
// says. False after printing why when a finished output could not replace its target.
bool cleanupRun(RunContext& run, RunOutcome outcome);

// The constants of -D, defined before anything is opened or read; false after the message of
// the first that cannot be defined (nothing has been written then).
bool defineOptionConstants(RunContext& run) {
  for (const std::string& definition : run.settings.definitions) {
    if (ErrorCode code = preprocess::defineConstantOption(run.preprocessor, definition); code) {
      diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgBadConstantOption, {},
                                 {definition, diagnostics::errorMessage(code)});
      return false;
    }
  }
  return true;
}

// Draws the picture of the blocks written so far, once. Every path that ends a run comes
// here, so a failed run leaves the picture of what its score holds; the file is settled with
// the other outputs. False when the picture could not be written (a full disk, for its file
// or its scratch stream), after the message.
bool closePicture(RunContext& run) {
  RunFiles& f = run.files;
  if (!platform::isOpen(f.picture) || run.picture.drawn) return true;
  run.picture.drawn = true;
  output::PictureSettings settings{run.settings.inputPath, run.settings.midiOutput != 0, run.settings.meterBeats,
                                   run.settings.meterUnit, run.section.fromSeconds};
  bool drawn = output::writePicture(run.picture, settings, run.tempo, f.picture);
  std::string reason;
  bool written = streamWritten(run, f.picture, reason) && drawn;
  if (written) return true;
  if (reason.empty()) reason = writeFailureReason(run, run.picture.spool.error);
  // A picture that could not be written whole is not kept, whatever becomes of the run.
  platform::closeStream(f.picture, false);
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgCannotWrite, {}, {run.settings.picturePath, reason});
  return false;
}

// Reports an ErrorCode at the cursor, cleans up and gives the failing exit status.
int failAtCursor(RunContext& run, int code) {
  diagnostics::reportError(run.reporter, code, run.cursor.lineNumber, run.cursor.line, run.cursor.pos);
  cleanupRun(run, RunOutcome::Failed);
  return 1;
}

// Copies the input with its include files into the temporary file and makes that file the
// cursor's stream. Returns 0, or the exit status 1 after the failure was handled.
// --csd: the line of the .csd that holds its "<CsScore" tag, after which Csound's copy of the
// score section begins (the rest of the tag's line is not in it). 0 after the message when
// the file cannot be read or has no score section.
int64_t csdScoreTagLine(RunContext& run) {
  const std::string& csd = run.settings.csdPath;
  platform::FileSystem& system = run.files.system;
  platform::Source source;
  platform::FileIdentity identity;
  platform::FileKind kind = platform::FileKind::Missing;
  if (int error = system.openInput(system.state, csd, source, identity, kind); error) {
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgCannotOpenCsd, {},
                               {csd, system.reason(error)});
    return 0;
  }
  static constexpr std::string_view kTag = "<csscore";
  int64_t line = 1;
  size_t matched = 0;
  char buffer[4096];
  for (size_t got; (got = platform::readBytes(source, buffer, sizeof buffer)) > 0;) {
    for (size_t i = 0; i < got; ++i) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(buffer[i])));
      if (c == '\n') ++line;
      matched = c == kTag[matched] ? matched + 1 : (c == kTag[0] ? 1 : 0);
      if (matched == kTag.size()) return line;
    }
  }
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgCsdWithoutScore, {}, {csd});
  return 0;
}

int preprocessInput(RunContext& run) {
  RunFiles& f = run.files;
  int includeCount = 0;
  // From a .csd the input is Csound's copy of its score section: messages name the .csd, count
  // its lines from its top, and includes are looked up beside it.
  std::string name = run.settings.inputPath;
  int64_t firstLine = 1;
  if (!run.settings.csdPath.empty()) {
    int64_t tagLine = csdScoreTagLine(run);
    if (tagLine == 0) {
      cleanupRun(run, RunOutcome::Failed);
      return 1;
    }
    name = run.settings.csdPath;
    firstLine = tagLine + 1;
  }
  source::IncludeSources sources{f.system, f.readFiles, run.settings.watch ? &f.includeFiles : nullptr,
                                 run.settings.midiOutput != 0};
  if (source::copyWithIncludes(sources, run.reporter, f.input, name, f.temporary, includeCount, firstLine) > 0) {
    cleanupRun(run, RunOutcome::Failed);
    return 1;
  }
  // Every byte of the combined text must reach the temporary file: a full disk there would
  // otherwise drop the rest of the piece without a word.
  if (std::string reason; !streamWritten(run, f.temporary, reason)) {
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgCannotWriteTemporary, {}, {reason});
    cleanupRun(run, RunOutcome::Failed);
    return 1;
  }
  if (!outputsAreNotRead(run)) {
    cleanupRun(run, RunOutcome::Refused);
    return 1;
  }
  platform::closeSource(f.input);
  platform::Stream& combined = f.temporary;
  if (!combined.sink.reread || combined.sink.reread(combined.sink.place, run.cursor.source) != 0)
    return failAtCursor(run, kTemporaryReopenFailed);
  return 0;
}

void releasePfieldArrays(IBlockState& block) {
  for (std::vector<int32_t>* array : {&block.outputFormat, &block.decimalPlaces, &block.tableSizeIndex}) {
    array->clear();
    array->shrink_to_fit();
  }
}

// Takes the block's totals into the run totals and prints its summary: those of the events
// written, or under a section those of the whole block (`whole`).
void summariseBlock(RunContext& run, const BlockTotals* whole) {
  double secs = 0, beats = 0, end = 0;
  uint64_t count = 0;
  if (whole) {
    secs = whole->secs, beats = whole->beats, end = whole->end, count = whole->count;
  } else {
    engine::blockTotals(run.events, secs, beats, end, count);
  }
  if (end > run.totals.cumulativeSeconds) run.totals.cumulativeSeconds = end;
  run.totals.eventCount += count;
  run.totals.lastBlockSeconds = secs;
  if (run.settings.beatGrid) {
    run.totals.lastBlockBeats =
        tempo::beatAtSeconds(run.tempo, end) - tempo::beatAtSeconds(run.tempo, end - secs);
    run.totals.cumulativeBeats = tempo::beatAtSeconds(run.tempo, run.totals.cumulativeSeconds);
  }
  if (!run.reporter.quiet) {
    diagnostics::printMessage(run.reporter, "\n\n%d events generated in block #%d (i%d).\n",
                              {count, run.blockNumber, run.iblock.instrument});
    diagnostics::printMessage(run.reporter, "Total i-block duration: %f (secs), %f (beats)\n", {secs, beats});
    diagnostics::printMessage(run.reporter, "Cumulative i-block duration: %f (secs)\n", {end});
  }
  ++run.blockNumber;
  // The screen is buffered (see main); on a terminal each block's summary is shown as soon
  // as it is done, while a screen sent to a file or pipe is written in large pieces.
  if (run.files.screen.sink.interactive) platform::flushStream(run.files.screen);
}

// The run's last step: cleanup, then the closing line break. Status 1 when a write failed.
int finishRun(RunContext& run) {
  bool written = closePicture(run) && writesSucceeded(run);
  written = cleanupRun(run, written ? RunOutcome::Completed : RunOutcome::Failed) && written;
  if (!written) return 1;
  if (!run.reporter.quiet) diagnostics::printMessage(run.reporter, "\n");
  return 0;
}

// The loop over i-blocks and the g-blocks between them, then the end of the score.
int runBlocks(RunContext& run) {
  if (ErrorCode code = globals::readGlobalBlock(run.globalBlock); code > 0) return failAtCursor(run, code);
  for (;;) {
    if (ErrorCode code = runIBlock(run); code > 0) return failAtCursor(run, code);
    if (run.settings.midiOutput && !run.settings.midiWholePiece) {
      // A MIDI file of -m holds one i-block; nothing after the first is read. This comes
      // before the end-of-input test, so a run ends alike whether or not the last line has a
      // line break: without the global cumulative duration.
      if (sectionActive(run.settings.section)) reportSection(run);
      return finishRun(run);
    }
    if (source::inputEnded(run.cursor)) break;  // text after the last "}" is not read
    ErrorCode code = globals::readGlobalBlock(run.globalBlock);
    if (code > 0) return failAtCursor(run, code);
    // At the end of the input the reader leaves the last line in the buffer. When that line
    // held text after an i-block's "}", the closing i-block parse below would take that text
    // for a header; it is marked as used up, so the parse finds the end of the input.
    if (code < 0) run.cursor.pos += static_cast<int>(std::strlen(run.cursor.line + run.cursor.pos));
  }
  if (!preprocess::allIfsClosed(run.preprocessor)) return failAtCursor(run, preprocess::unclosedIf(run.preprocessor, kUnclosedIf));
  if (!run.settings.midiOutput) platform::putText(run.files.output, "\ne\n");
  // -M writes the file once the whole input has been read, so a run that stops at an error
  // leaves it empty rather than passing part of the piece for all of it.
  if (run.settings.midiWholePiece) {
    output::MidiPieceSettings piece{run.settings.programs, run.settings.meterBeats, run.settings.meterUnit,
                                    run.section.fromSeconds};
    if (ErrorCode code = output::writeMidiPiece(run.piece, piece, run.tempo, run.files.output, run.reporter);
        code > 0)
      return failAtCursor(run, code);
  }
  if (!run.reporter.quiet)
    diagnostics::printMessage(run.reporter, "\n\nGlobal cumulative duration of all i-blocks = %f (secs)\n",
                              {run.totals.cumulativeSeconds});
  if (sectionActive(run.settings.section)) reportSection(run);
  printDriftHint(run, run.drift);
  return finishRun(run);
}

int runSteps(RunContext& run, int argc, const char* const* argv) {
  preprocess::installReadHooks(run.reader.hooks, run.preprocessor);
  CommandLine line = parseOptions(run.settings, argc, argv, run.files.screen, run.files.standardOutput);
  if (line != CommandLine::Run) return line == CommandLine::Answered ? 0 : 1;
  run.reporter.silent = run.settings.silent != 0;
  run.reporter.quiet = run.settings.quiet != 0;
  run.reporter.gnuFormat = run.settings.gnuDiagnostics != 0;
  run.tempo.traced = run.settings.verboseTempo != 0;
  if (!checkFileNames(run.settings, run.reporter)) return 1;
  if (!defineOptionConstants(run)) return 1;
  if (!openRunFiles(run)) {
    // A run that fails at its setup replaces no output: each keeps its previous contents.
    cleanupRun(run, RunOutcome::Refused);
    return 1;
  }
  // -q: errors only, on the screen and in its copy, the log.
  if (!run.reporter.quiet) {
    printBanner(run.settings, run.files.screen);
    if (run.settings.logEnabled) printBanner(run.settings, run.files.log);
  }
  if (int status = preprocessInput(run); status) return status;
  return runBlocks(run);
}

ErrorCode runIBlock(RunContext& run) {
  ErrorCode code = iblock::parseIBlock(run.parser);
  if (code > 0) return code;
  IBlockState& block = run.iblock;
  noteBlockDrift(run.drift, run);
  BlockTotals whole;
  bool sectioned = false;
  if (sectionActive(run.settings.section)) {
    if (code = chooseSectionEvents(run, whole, sectioned); code > 0) return code;
  }
  if (sectioned && !run.events.last) {
    code = kNothingWritten;  // none of the block is in the section; its summary still counts it
  } else if (!run.settings.midiOutput && run.events.last) {
    platform::printTo(run.files.output, "\n;I-block #%d (i%d):", run.blockNumber, block.instrument);
    output::ScoreBlock score{block.instrument, output::blockFormats(block, std::max(block.pfieldCount, 3)),
                             run.globals.sampleRate};
    code = output::writeScoreBlock(run.events, score, run.files.output, run.reporter);
  } else if (run.settings.midiOutput) {
    output::MidiBlockSettings midi{run.blockNumber, block.instrument, block.pfieldCount,
                                   output::programOf(run.settings.programs, block.instrument)};
    // -M keeps the notes and leaves the list without its rests, so the summary counts notes
    // as the score's does.
    code = run.settings.midiWholePiece ? output::addBlockToPiece(run.piece, run.events, midi, run.reporter)
                                       : output::writeMidiBlock(run.events, midi, run.files.output, run.reporter);
  } else {
    code = kNothingWritten;  // an empty list of the score writes nothing
  }
  if (code > 0) return code;
  if (code == kNothingWritten && !sectioned) {
    if (run.blockNumber == 1 && !run.reporter.quiet)
      diagnostics::printMessage(run.reporter, "\n\n\t(N.B. No I-Block Data Written)");
  } else {
    // The picture takes the block as written, before its formats go.
    if (run.settings.pictureEnabled && code != kNothingWritten) {
      output::PictureBlockSettings picture{run.blockNumber, run.globals.sampleRate, run.settings.midiOutput != 0,
                                           run.settings.midiWholePiece != 0};
      output::addPictureBlock(run.picture, run.events, block, run.tempo, picture);
    }
    if (!run.settings.midiOutput) releasePfieldArrays(block);
    summariseBlock(run, sectioned ? &whole : nullptr);
  }
  // Nothing of this block is kept, so the next one starts from an empty list.
  engine::releaseEventList(run.events);
  return kOk;
}

bool cleanupRun(RunContext& run, RunOutcome outcome) {
  closePicture(run);  // still open when the run failed; its own failure is reported there
  engine::releaseEventList(run.events);
  output::releaseMidiPiece(run.piece);
  preprocess::releaseMacroTable(run.macros);
  preprocess::releaseConstTable(run.constants);
  return closeRunFiles(run, outcome);
}

}  // namespace

int runVelk(RunContext& run, int argc, const char* const* argv) {
  // Memory that cannot be had anywhere in the run is the out-of-memory error at the line being
  // read, with the usual cleanup, rather than an abort that leaves unfinished files behind.
  int status = 0;
  if (platform::withinMemory([&] { status = runSteps(run, argc, argv); })) return status;
  // The line may be the very thing that could not grow: it is not echoed.
  run.cursor.line[0] = '\0';
  run.cursor.pos = 0;
  return failAtCursor(run, kOutOfMemory);
}

}  // namespace velk::driver

#include "driver/watch_loop.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/report.h"
#include "driver/options.h"
#include "driver/player.h"
#include "driver/run.h"
#include "engine/event_list.h"
#include "platform/disk_files.h"
#include "platform/file_watch.h"

namespace velk::driver {
namespace {

// Most editors write a save in a few pieces within some milliseconds; a change is taken once
// the files have been still this long.
constexpr int kSettleMilliseconds = 150;

// The names that can't be watched or written again on every change: "-", the standard
// streams. False after the message.
bool watchableFiles(const RunSettings& s, platform::Stream& screen) {
  const std::pair<int, const std::string*> names[] = {{1, &s.inputPath},
                                                      {1, &s.outputPath},
                                                      {s.logEnabled, &s.logPath},
                                                      {s.expansionEnabled, &s.expansionPath},
                                                      {s.pictureEnabled, &s.picturePath}};
  for (const auto& [given, name] : names) {
    if (!given || *name != "-") continue;
    diagnostics::reportOnScreen(screen, diagnostics::MessageId::kMsgWatchNeedsFiles);
    return false;
  }
  return true;
}

// The one line that tells how a run ended.
void printStatus(platform::Stream& screen, int runNumber, int status, const RunContext& run) {
  if (status != 0) {
    platform::printTo(screen, "velk -w: run %d: 1 error, outputs kept. Waiting for a change (Ctrl-C ends).\n", runNumber);
  } else {
    int blocks = run.blockNumber - 1;
    platform::printTo(screen, "velk -w: run %d: wrote \"%s\": %d block%s, %llu events, %.2f secs. Waiting for a change "
                         "(Ctrl-C ends).\n",
                 runNumber, run.settings.outputPath.c_str(), blocks, blocks == 1 ? "" : "s",
                 static_cast<unsigned long long>(run.totals.eventCount), run.totals.cumulativeSeconds);
  }
  platform::flushStream(screen);
}

// The files the next wait watches: the input and the includes of this run, and after a failed
// run those of the runs before as well (a run that stopped early has not read them all).
void noteWatchedFiles(std::vector<platform::WatchRequest>& files, const RunContext& run, int status) {
  if (status == 0) files.clear();
  files.push_back({run.settings.inputPath, false, {}});
  files.insert(files.end(), run.files.includeFiles.begin(), run.files.includeFiles.end());
}

// The loop of watchVelk, writing its own text to `screen`.
int watchRuns(int argc, const char* const* argv, platform::Stream& screen, platform::Stream& standardOutput,
              FILE* screenFile, FILE* standardOutputFile) {
  RunSettings settings;
  CommandLine line = parseOptions(settings, argc, argv, screen, standardOutput);
  if (line != CommandLine::Run) return line == CommandLine::Answered ? 0 : 1;
  // A command line that no run could take ends the watch at once rather than on every save.
  diagnostics::Reporter reporter;
  reporter.screen = &screen;
  if (!watchableFiles(settings, screen) || !checkFileNames(settings, reporter)) return 1;
  platform::flushStream(screen);
  // A run that a signal interrupts finishes first (a run takes moments), so that its outputs
  // are whole; then the loop ends.
  platform::catchStopSignals();
  PlayerState player;
  platform::FileWatch watch;
  // The input is stamped before the first run, and every file keeps the stamp of before the
  // run that read it: a save while a run reads is seen once it is done.
  std::vector<platform::WatchRequest> files = {{settings.inputPath, false, {}}};
  platform::startWatch(watch, files);
  for (int runNumber = 1; !platform::stopRequested(); ++runNumber) {
    stopPlaying(player);
    // Every run starts from a fresh context: nothing of the last run's state carries over.
    auto run = std::make_unique<RunContext>();
    run->events.byteLimit = engine::eventBudgetBytes();
    run->files.system = platform::diskFileSystem();
    platform::openStandardStream(run->files.screen, screenFile);
    platform::openStandardStream(run->files.standardOutput, standardOutputFile);
    int status = runVelk(*run, argc, argv);
    platform::closeStream(run->files.standardOutput, true);
    platform::closeStream(run->files.screen, true);
    noteWatchedFiles(files, *run, status);
    if (status == 0 && run->settings.play) startPlaying(player, run->settings, screen);
    printStatus(screen, runNumber, status, *run);
    run.reset();
    platform::catchStopSignals();
    platform::startWatch(watch, files);
    if (!platform::waitForChange(watch, kSettleMilliseconds)) break;
  }
  platform::endWatch(watch);
  stopPlaying(player);
  platform::printTo(screen, "velk -w: stopped.\n");
  return 0;
}

}  // namespace

bool asksToWatch(int argc, const char* const* argv) {
  for (int k = 1; k < argc; ++k) {
    std::string a = argv[k];
    if (a == "--watch") return true;
    if (a.size() < 2 || a[0] != '-' || a[1] == '-') continue;
    // In a cluster, letters after one that takes a value are that value (-lw.log).
    for (char c : a.substr(1)) {
      if (c == 'w') return true;
      if (c == 'l' || c == 'x' || c == 'D' || c == 'p') break;
    }
  }
  return false;
}

int watchVelk(int argc, const char* const* argv, FILE* screenFile, FILE* standardOutputFile) {
  // The loop's own messages; each run has streams of its own on the same files, closed (and
  // so flushed) before the loop writes again, which keeps the order of the text.
  platform::Stream screen, standardOutput;
  platform::openStandardStream(screen, screenFile);
  platform::openStandardStream(standardOutput, standardOutputFile);
  int status = watchRuns(argc, argv, screen, standardOutput, screenFile, standardOutputFile);
  platform::closeStream(standardOutput, true);
  platform::closeStream(screen, true);
  return status;
}

}  // namespace velk::driver

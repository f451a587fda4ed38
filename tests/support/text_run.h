#pragma once
// A run of Velk on text in memory, for unit tests: the input is a reader of the text that
// becomes the cursor's source, and the screen, the score output, the standard output and (on
// request) the log and the expansions file write to texts that the test reads back.
// runWith() makes a whole run on the disk from a command line instead, its screen and
// standard output still in memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "driver/run_context.h"
#include "globals/global_block.h"
#include "platform/disk_files.h"
#include "platform/memory_files.h"
#include "preprocess/read_hooks.h"
#include "source/cursor.h"

namespace velk::testing {

class TextRun {
 public:
  explicit TextRun(std::string_view input = "") { reset(input); }
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;

  RunContext& run() { return *run_; }
  RunContext* operator->() { return run_.get(); }

  // Starts over with a fresh run reading `input`, its streams empty (for tables of cases).
  void reset(std::string_view input = "") {
    prepareRun();
    platform::openTextStream(run_->files.output, output_);
    feed(input);
  }

  // Makes `text` the rest of the input, counting its lines from 1.
  void feed(std::string_view text) {
    platform::openTextSource(run_->cursor.source, text);
    run_->cursor.lineNumber = 0;
  }

  // Reads the next line into the cursor, as the block readers do; readLine's result.
  int readNextLine() { return source::readLine(run_->reader); }

  // Reads the g-blocks of `text` to the end of the input; the last result (-1 at the end).
  int readGlobals(std::string_view text) {
    feed(text);
    return globals::readGlobalBlock(run_->globalBlock);
  }

  // A whole run with the command line `arguments` (after the program name), on a fresh run
  // whose screen and standard output are in memory; the run opens its own input and output
  // on the disk. Returns the exit status; the run is left as it ended.
  int runWith(const std::vector<std::string>& arguments) {
    prepareRun();
    std::vector<const char*> argv = {"velk"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return driver::runVelk(*run_, static_cast<int>(argv.size()), argv.data());
  }

  // Turns on -l with a log of its own.
  void enableLog() {
    run_->settings.logEnabled = 1;
    platform::openTextStream(run_->files.log, log_);
    run_->reporter.log = &run_->files.log;
  }
  // Turns on -x with an expansions file of its own.
  void enableExpansions() {
    run_->settings.expansionEnabled = 1;
    platform::openTextStream(run_->files.expansions, expansions_);
  }

  // Everything written so far to each stream ("" for one the run does not have).
  std::string screen() { return readBack(run_->files.screen, screen_); }
  std::string output() { return readBack(run_->files.output, output_); }
  std::string standardOutput() { return readBack(run_->files.standardOutput, standardOutput_); }
  std::string log() { return readBack(run_->files.log, log_); }
  std::string expansions() { return readBack(run_->files.expansions, expansions_); }

  // The cursor's line, whole and from its read position on.
  std::string line() const { return run_->cursor.line; }
  std::string rest() const { return std::string(run_->cursor.line + run_->cursor.pos); }

 private:
  // Where a fresh run is prepared: every run of the fixture, on text or from a command line,
  // starts from here, so setup that each new run needs is added here and only here.
  void prepareRun() {
    run_.reset();  // its streams write to the texts below, which are cleared next
    for (std::string* text : {&screen_, &output_, &standardOutput_, &log_, &expansions_}) text->clear();
    run_ = std::make_unique<RunContext>();
    preprocess::installReadHooks(run_->reader.hooks, run_->preprocessor);
    run_->files.system = platform::diskFileSystem();  // include files, and whole runs
    platform::openTextStream(run_->files.screen, screen_);
    platform::openTextStream(run_->files.standardOutput, standardOutput_);
  }

  // Everything written to `text` so far, its stream flushed when it is still open.
  static std::string readBack(platform::Stream& stream, const std::string& text) {
    platform::flushStream(stream);
    return text;
  }

  // The texts first: the run's streams write to them until the run goes.
  std::string screen_, output_, standardOutput_, log_, expansions_;
  std::unique_ptr<RunContext> run_;
};

// The same run as a gtest fixture, for test classes that add helpers of their own.
class TextRunTest : public ::testing::Test, public TextRun {};

}  // namespace velk::testing

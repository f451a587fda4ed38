#pragma once
// A run of Velk on text in memory, for unit tests: the input is written to a tmpfile() that
// becomes the cursor's stream, and the screen, the score output, the standard output and
// (on request) the log and the expansions file are further tmpfile()s whose contents the
// test reads back. runWith() makes a whole run from a command line instead.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "globals/global_block.h"
#include "preprocess/read_hooks.h"
#include "run/run_context.h"
#include "source/cursor.h"

namespace velk::testing {

class TextRun {
 public:
  explicit TextRun(std::string_view input = "") { reset(input); }
  ~TextRun() { closeStreams(); }
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;

  RunContext& run() { return *run_; }
  RunContext* operator->() { return run_.get(); }

  // Starts over with a fresh run reading `input`, its streams empty (for tables of cases).
  void reset(std::string_view input = "") {
    prepareRun();
    output_ = give(run_->files.output);
    feed(input);
  }

  // Makes `text` the rest of the input, counting its lines from 1.
  void feed(std::string_view text) {
    FILE* stream = streamWith(text);
    inputs_.push_back(stream);
    run_->cursor.stream = stream;
    run_->cursor.lineNumber = 0;
  }

  // Reads the next line into the cursor, as the block readers do; readLine's result.
  int readNextLine() { return source::readLine(*run_); }

  // Reads the g-blocks of `text` to the end of the input; the last result (-1 at the end).
  int readGlobals(std::string_view text) {
    feed(text);
    return globals::readGlobalBlock(*run_);
  }

  // A whole run with the command line `arguments` (after the program name), on a fresh run
  // whose screen and standard output are in memory; the run opens its own input and output.
  // Returns the exit status; the run is left as it ended.
  int runWith(const std::vector<std::string>& arguments) {
    prepareRun();
    std::vector<const char*> argv = {"velk"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return driver::runVelk(*run_, static_cast<int>(argv.size()), argv.data());
  }

  // Turns on -l with a log of its own.
  void enableLog() {
    run_->settings.logEnabled = 1;
    run_->reporter.log = log_ = give(run_->files.log);
  }
  // Turns on -x with an expansions file of its own.
  void enableExpansions() {
    run_->settings.expansionEnabled = 1;
    expansions_ = give(run_->files.expansions);
  }

  // Everything written so far to each stream ("" for one the run does not have).
  std::string screen() { return readBack(screen_); }
  std::string output() { return readBack(output_); }
  std::string standardOutput() { return readBack(standardOutput_); }
  std::string log() { return readBack(log_); }
  std::string expansions() { return readBack(expansions_); }

  // The cursor's line, whole and from its read position on.
  std::string line() const { return run_->cursor.line; }
  std::string rest() const { return std::string(run_->cursor.line + run_->cursor.pos); }

 private:
  // Where a fresh run is prepared: every run of the fixture, on text or from a command line,
  // starts from here, so setup that each new run needs is added here and only here.
  void prepareRun() {
    closeStreams();
    run_ = std::make_unique<RunContext>();
    preprocess::installReadHooks(run_->hooks);
    run_->reporter.screen = screen_ = std::tmpfile();
    run_->reporter.standardOutput = standardOutput_ = std::tmpfile();
  }

  // A fresh in-memory stream owned by the run (closed with it), kept here to be read back.
  static FILE* give(OwnedStream& owner) {
    owner.reset(std::tmpfile());
    return owner.get();
  }

  // Closes the streams the fixture owns; those the run owns close with it.
  void closeStreams() {
    for (FILE* stream : inputs_) std::fclose(stream);
    inputs_.clear();
    for (FILE** stream : {&screen_, &standardOutput_}) {
      if (*stream) std::fclose(*stream);
      *stream = nullptr;
    }
    output_ = log_ = expansions_ = nullptr;
  }

  // Everything written to `stream` so far ("" for no stream); it stays positioned at its end.
  static std::string readBack(FILE* stream) {
    if (!stream) return std::string();
    std::fflush(stream);
    long end = std::ftell(stream);
    std::string text(static_cast<size_t>(end), '\0');
    std::rewind(stream);
    size_t got = std::fread(text.data(), 1, text.size(), stream);
    text.resize(got);
    std::fseek(stream, 0, SEEK_END);
    return text;
  }

  // A stream holding `text`, positioned at its start.
  static FILE* streamWith(std::string_view text) {
    FILE* stream = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    return stream;
  }

  std::unique_ptr<RunContext> run_;
  std::vector<FILE*> inputs_;  // every text fed since the run was prepared
  FILE* screen_ = nullptr;
  FILE* output_ = nullptr;
  FILE* standardOutput_ = nullptr;
  FILE* log_ = nullptr;
  FILE* expansions_ = nullptr;
};

// The same run as a gtest fixture, for test classes that add helpers of their own.
class TextRunTest : public ::testing::Test, public TextRun {};

}  // namespace velk::testing

#pragma once
// A RunContext over in-memory text for unit tests: the input is written to a tmpfile() that
// becomes the cursor's stream, and the screen, the score output and (on request) the log are
// further tmpfile()s whose contents the test reads back.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "preprocess/read_hooks.h"
#include "run/run_context.h"
#include "support/streams.h"

namespace velk::testing {

class TextRun {
 public:
  explicit TextRun(std::string_view input = "") : run_(std::make_unique<RunContext>()) {
    input_ = streamWith(input);
    run_->cursor.stream = input_;
    preprocess::installReadHooks(run_->hooks);
    run_->files.screen = screen_ = std::tmpfile();
    run_->files.output = output_ = std::tmpfile();
    run_->files.standardOutput = standardOutput_ = std::tmpfile();
  }
  ~TextRun() {
    for (FILE* stream : {input_, screen_, output_, standardOutput_, log_, expansions_})
      if (stream) std::fclose(stream);
  }
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;

  RunContext& run() { return *run_; }
  RunContext* operator->() { return run_.get(); }

  // Turns on -l with a log of its own.
  void enableLog() {
    run_->settings.logEnabled = 1;
    run_->files.log = log_ = std::tmpfile();
  }
  // Turns on -x with an expansions file of its own.
  void enableExpansions() {
    run_->settings.expansionEnabled = 1;
    run_->files.expansions = expansions_ = std::tmpfile();
  }

  std::string screen() { return readAll(screen_); }
  std::string output() { return readAll(output_); }
  std::string standardOutput() { return readAll(standardOutput_); }
  std::string log() { return log_ ? readAll(log_) : std::string(); }
  std::string expansions() { return expansions_ ? readAll(expansions_) : std::string(); }

  // The cursor's line from its read position on.
  std::string rest() const { return std::string(run_->cursor.line + run_->cursor.pos); }

 private:
  std::unique_ptr<RunContext> run_;
  FILE* input_ = nullptr;
  FILE* screen_ = nullptr;
  FILE* output_ = nullptr;
  FILE* standardOutput_ = nullptr;
  FILE* log_ = nullptr;
  FILE* expansions_ = nullptr;
};

}  // namespace velk::testing

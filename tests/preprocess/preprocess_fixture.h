#pragma once
// A run context reading an in-memory input, with its screen captured, for the tests of the
// read-time preprocessor.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "globals/global_block.h"
#include "preprocess/read_hooks.h"
#include "run/run_context.h"
#include "source/cursor.h"
#include "support/streams.h"

namespace velk::testing {

class PreprocessTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { closeStreams(); }

  // Starts over with a fresh run context and an empty screen (for tables of cases).
  void reset() {
    closeStreams();
    run_ = std::make_unique<RunContext>();
    preprocess::installReadHooks(run_->hooks);
    screen_ = std::tmpfile();
    run().files.screen = screen_;
  }

  RunContext& run() { return *run_; }

  // Makes `text` the rest of the input, counting its lines from 1.
  void feed(std::string_view text) {
    run().cursor.stream = tmpfileWith(text);
    run().cursor.lineNumber = 0;
  }

  // A fresh scratch stream (e.g. the score or the expansions file).
  FILE* scratch() { return tmpfileWith(""); }

  // Reads the g-blocks of `text` to the end of the input; the last result (-1 at the end).
  int readGlobals(std::string_view text) {
    feed(text);
    if (!run().files.output) run().files.output = scratch();
    return globals::readGlobalBlock(run());
  }

  // Everything written to `stream` so far.
  static std::string contents(FILE* stream) { return readAll(stream); }

  std::string screen() { return contents(screen_); }
  std::string line() { return run().cursor.line; }

 private:
  FILE* tmpfileWith(std::string_view text) {
    FILE* stream = streamWith(text);
    streams_.push_back(stream);
    return stream;
  }

  void closeStreams() {
    for (FILE* stream : streams_) std::fclose(stream);
    streams_.clear();
    if (screen_) std::fclose(screen_);
    screen_ = nullptr;
  }

  std::unique_ptr<RunContext> run_;
  FILE* screen_ = nullptr;
  std::vector<FILE*> streams_;
};

}  // namespace velk::testing

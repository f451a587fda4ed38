#pragma once
// A run context over an in-memory input for unit tests: the text is written to a tmpfile()
// that becomes the cursor's stream, and the screen is another tmpfile() whose content the
// test can read back.

#include <cstdio>
#include <memory>
#include <string>

#include "preprocess/read_hooks.h"
#include "run/run_context.h"
#include "source/cursor.h"
#include "support/streams.h"

namespace velk::testing {

class RunFixture {
 public:
  explicit RunFixture(const std::string& text = "") : run_(std::make_unique<RunContext>()) {
    input_ = streamWith(text);
    screen_ = std::tmpfile();
    run_->cursor.stream = input_;
    preprocess::installReadHooks(run_->hooks);
    run_->files.screen = screen_;
  }
  ~RunFixture() {
    std::fclose(input_);
    std::fclose(screen_);
  }
  RunFixture(const RunFixture&) = delete;
  RunFixture& operator=(const RunFixture&) = delete;

  RunContext& run() { return *run_; }

  // Reads the first line into the cursor, as the block reader leaves it; readLine's result.
  int readFirstLine() { return source::readLine(*run_); }

  // Everything printed on the screen so far.
  std::string screen() { return readAll(screen_); }

 private:
  std::unique_ptr<RunContext> run_;
  FILE* input_ = nullptr;
  FILE* screen_ = nullptr;
};

}  // namespace velk::testing

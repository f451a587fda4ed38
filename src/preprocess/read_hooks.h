#pragma once
// The preprocessor's side of the read-time hooks: conditionals, macro calls and constant
// references, handed to the line reader.

namespace velk::source {
struct ReadHooks;
}

namespace velk::preprocess {

struct Preprocessor;

// Fills every hook of `hooks` with the preprocessor's step on the records of `run`. A run
// calls it once, before its first line is read.
void installReadHooks(source::ReadHooks& hooks, Preprocessor& run);

}  // namespace velk::preprocess

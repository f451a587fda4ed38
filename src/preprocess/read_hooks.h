#pragma once
// The preprocessor's side of the read-time hooks: conditionals, macro calls and constant
// references, handed to the line reader.

namespace velk::source {
struct ReadHooks;
}

namespace velk::preprocess {

// Fills every hook of `hooks` with the preprocessor's step. A run calls it once, before its
// first line is read.
void installReadHooks(source::ReadHooks& hooks);

}  // namespace velk::preprocess

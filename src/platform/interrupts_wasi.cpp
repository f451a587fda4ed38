// The WebAssembly (WASI) form of interrupts.h; CMake builds this file instead of
// interrupts.cpp for WASI. A WASI program receives no signals: its host stops it from outside
// (a browser tab closing, a worker terminated), and the unfinished files then live only in
// the host's memory or are the host's to remove. So there is nothing to watch.

#include "platform/interrupts.h"

namespace velk::platform {

bool watchFile(const char*) { return true; }

void forgetFile(const char*) {}

}  // namespace velk::platform

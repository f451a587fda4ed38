// The WebAssembly (WASI) form of file_watch.h; CMake builds this file instead of
// file_watch.cpp for WASI. A WASI program has no file events and receives no signals, and its
// host (the playground) runs Velk again itself on every change: a watch there ends after its
// first run, as if stopped.

#include "platform/file_watch.h"

namespace velk::platform {

FileStamp stampOfPath(const std::string&) { return {}; }

bool catchStopSignals() { return false; }

bool stopRequested() { return false; }

void startWatch(FileWatch& watch, const std::vector<WatchRequest>& requests) {
  watch.names = keepStamps(watch.names, requests, [](const std::string&) { return FileStamp{}; });
}

bool waitForChange(FileWatch&, int) { return false; }

void endWatch(FileWatch& watch) { watch.names.clear(); }

}  // namespace velk::platform

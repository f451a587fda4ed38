// The WebAssembly (WASI) form of process.h; CMake builds this file instead of process.cpp for
// WASI, which starts no other program: --play finds no synthesizer there and says so (the
// playground plays the score with Csound of its own).

#include "platform/process.h"

namespace velk::platform {

bool programOnPath(const std::string&) { return false; }

bool startProcess(ChildProcess& child, const std::vector<std::string>&) {
  child.id = -1;
  return false;
}

int waitProcess(ChildProcess& child) {
  child.id = -1;
  return -1;
}

void stopProcess(ChildProcess& child) { child.id = -1; }

}  // namespace velk::platform

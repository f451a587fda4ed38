#include <cstdio>
#include <memory>

#include "driver/run.h"
#include "engine/event_list.h"

int main(int argc, char** argv) {
  // The context holds the line buffers; it lives on the heap to keep the stack small.
  auto run = std::make_unique<velk::RunContext>();
  // The events of one block may take the smaller of 4 GiB and half the machine's memory.
  run->events.byteLimit = velk::engine::eventBudgetBytes();
  // Messages are many small pieces; an unbuffered screen would cost a system call for each.
  // The run flushes the screen after every block, and exit flushes the rest.
  std::setvbuf(stderr, nullptr, _IOFBF, size_t(1) << 16);
  return velk::driver::runVelk(*run, argc, argv);
}

#include <memory>

#include "driver/run.h"

int main(int argc, char** argv) {
  // The context holds the line buffers; it lives on the heap to keep the stack small.
  auto run = std::make_unique<velk::RunContext>();
  return velk::driver::runVelk(*run, argc, argv);
}

#include <cstdio>
#include <memory>

#include "driver/player.h"
#include "driver/run.h"
#include "driver/watch_loop.h"
#include "engine/event_list.h"
#include "platform/disk_files.h"

// The command line's edge: a run on the disk, its screen the standard error stream.
int main(int argc, char** argv) {
  // -w runs again on every change, each run on a fresh context of its own.
  if (velk::driver::asksToWatch(argc, argv)) return velk::driver::watchVelk(argc, argv, stderr, stdout);
  // The context holds the line buffers; it lives on the heap to keep the stack small.
  auto run = std::make_unique<velk::RunContext>();
  // The events of one block may take the smaller of 4 GiB and half the machine's memory.
  run->events.byteLimit = velk::engine::eventBudgetBytes();
  run->files.system = velk::platform::diskFileSystem();
  // Messages are many small pieces; the screen's stream hands them on in large ones. The run
  // flushes it after every block on a terminal, and at its end.
  velk::platform::openStandardStream(run->files.screen, stderr);
  velk::platform::openStandardStream(run->files.standardOutput, stdout);
  int status = velk::driver::runVelk(*run, argc, argv);
  if (status == 0 && run->settings.play) {
    // A single run plays its output to the end before Velk ends.
    velk::driver::PlayerState player;
    if (velk::driver::startPlaying(player, run->settings, run->files.screen)) {
      velk::platform::flushStream(run->files.screen);
      velk::driver::finishPlaying(player, run->files.screen);
    }
  }
  velk::platform::closeStream(run->files.standardOutput, true);
  velk::platform::closeStream(run->files.screen, true);
  return status;
}

// The library's edge (include/velk.h): a run on files in memory, its screen and standard
// output kept as the files "<stderr>" and "<stdout>".

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "diagnostics/report.h"
#include "driver/run.h"
#include "engine/event_list.h"
#include "platform/memory.h"
#include "platform/memory_files.h"
#include "velk.h"

struct velk_run {
  velk::platform::MemoryFiles files;  // what the run may read, and what it wrote
  bool ran = false;                   // velk_main has been called: a run is made once
};

namespace {

constexpr char kScreenName[] = "<stderr>";
constexpr char kStandardOutputName[] = "<stdout>";

// A bad call: its message on the run's screen, and the failing status.
int refuse(velk_run& run, velk::diagnostics::MessageId message) {
  velk::platform::Stream screen;
  velk::platform::openTextStream(screen, run.files.screen);
  velk::diagnostics::reportOnScreen(screen, message);
  velk::platform::closeStream(screen, true);
  return 1;
}

int runOnMemory(velk_run& files, int argc, const char* const* argv) {
  // The context holds the line buffers; it lives on the heap to keep the stack small.
  auto run = std::make_unique<velk::RunContext>();
  run->events.byteLimit = velk::engine::eventBudgetBytes();
  run->files.system = velk::platform::memoryFileSystem(files.files);
  velk::platform::openTextStream(run->files.screen, files.files.screen);
  velk::platform::openTextStream(run->files.standardOutput, files.files.standardOutput);
  int status = velk::driver::runVelk(*run, argc, argv);
  velk::platform::closeStream(run->files.standardOutput, true);
  velk::platform::closeStream(run->files.screen, true);
  return status;
}

}  // namespace

extern "C" {

velk_run* velk_new(void) { return new (std::nothrow) velk_run; }

int velk_add_file(velk_run* run, const char* name, const char* data, size_t size) {
  if (!run) return 1;
  if (!name) return refuse(*run, velk::diagnostics::MessageId::kMsgCallWithoutName);
  if (!data) return refuse(*run, velk::diagnostics::MessageId::kMsgCallWithoutData);
  if (!velk::platform::withinMemory([&] { run->files.files[velk::platform::memoryName(name)].assign(data, size); }))
    return refuse(*run, velk::diagnostics::MessageId::kMsgAddFileOutOfMemory);
  return 0;
}

int velk_main(velk_run* run, int argc, const char* const* argv) {
  if (!run) return 1;
  if (run->ran) return refuse(*run, velk::diagnostics::MessageId::kMsgRunMadeAlready);
  run->ran = true;
  if (argc < 1 || !argv) return refuse(*run, velk::diagnostics::MessageId::kMsgRunWithoutArguments);
  for (int i = 0; i < argc; ++i)
    if (!argv[i]) return refuse(*run, velk::diagnostics::MessageId::kMsgNullArgument);
  // Out of memory (or another failure of the C++ library) where the run could not report it
  // itself: nothing may be thrown into a C caller.
  int status = 0;
  if (!velk::platform::withinMemory<std::exception>([&] { status = runOnMemory(*run, argc, argv); }))
    return refuse(*run, velk::diagnostics::MessageId::kMsgRunOutOfMemory);
  return status;
}

const char* velk_file(const velk_run* run, const char* name, size_t* size) {
  if (size) *size = 0;
  if (!run || !name) return nullptr;
  const std::string* text = nullptr;
  std::string_view wanted = name;
  if (wanted == kScreenName) {
    text = &run->files.screen;
  } else if (wanted == kStandardOutputName) {
    text = &run->files.standardOutput;
  } else {
    bool looked = velk::platform::withinMemory([&] {
      auto found = run->files.written.find(velk::platform::memoryName(wanted));
      if (found != run->files.written.end()) text = &found->second;
    });
    if (!looked || !text) return nullptr;
  }
  if (size) *size = text->size();
  return text->data();
}

void velk_free(velk_run* run) { delete run; }

}  // extern "C"

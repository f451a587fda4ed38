#include "output/score_writer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "output/field_format.h"
#include "output/rest_walk.h"
#include "run/run_context.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

// Collects the text of many statements and hands it to the stream in large pieces.
struct LineBuffer {
  static constexpr size_t kCapacity = 1 << 16;
  FILE* out;
  size_t used = 0;
  char text[kCapacity];

  void flush() {
    if (used) std::fwrite(text, 1, used, out);
    used = 0;
  }
  // Room for one more value at the end of the text.
  char* reserve() {
    if (kCapacity - used < static_cast<size_t>(kRoomPerValue)) flush();
    return text + used;
  }
  void commit(int written) { used += static_cast<size_t>(written); }
  void put(const char* s) {
    size_t n = std::strlen(s);
    std::memcpy(reserve(), s, n);
    used += n;
  }
};

}  // namespace

ErrorCode writeScoreBlock(RunContext& run, EventList& list, int pfieldCount) {
  if (!list.last) return kNothingWritten;
  std::vector<FieldFormat> formats = blockFormats(run.iblock, pfieldCount < 3 ? 3 : pfieldCount);
  // Default-initialised: the text needs no clearing, only `used`.
  std::unique_ptr<LineBuffer> buffer(new LineBuffer);
  buffer->out = run.files.output.get();
  const int32_t instrument = run.iblock.instrument;
  const uint64_t sampleRate = run.globals.sampleRate;
  auto write = [&](const Event& e) {
    writeStatement(*buffer, instrument, formats, e.start, e.duration, e.values(), sampleRate);
  };
  if (dropRests(list, write)) {
    buffer->put("\n");
    buffer->flush();
    return kOk;
  }
  if (!run.reporter.quiet)
    diagnostics::printMessage(run.reporter,
                              "\n\nOops i-block %d is all rests (check p2=0 and p3 != 400+n OR 1000+n?)! ",
                              {run.iblock.instrument});
  return kNothingWritten;
}

}  // namespace velk::output

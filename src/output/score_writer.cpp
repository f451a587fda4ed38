#include "output/score_writer.h"

#include <vector>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "output/field_format.h"
#include "output/rest_walk.h"
#include "platform/stream.h"
#include "run/run_context.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

// The statements are formatted straight into the output stream's buffer.
struct StatementText {
  platform::Stream& out;
  char* reserve() { return platform::reserveBytes(out, kRoomPerValue); }
  void commit(int written) { platform::commitBytes(out, static_cast<size_t>(written)); }
};

}  // namespace

ErrorCode writeScoreBlock(RunContext& run, EventList& list, int pfieldCount) {
  if (!list.last) return kNothingWritten;
  std::vector<FieldFormat> formats = blockFormats(run.iblock, pfieldCount < 3 ? 3 : pfieldCount);
  StatementText text{run.files.output};
  const int32_t instrument = run.iblock.instrument;
  const uint64_t sampleRate = run.globals.sampleRate;
  auto write = [&](const Event& e) {
    writeStatement(text, instrument, formats, e.start, e.duration, e.values(), sampleRate);
  };
  if (dropRests(list, write)) {
    platform::putChar(run.files.output, '\n');
    return kOk;
  }
  if (!run.reporter.quiet)
    diagnostics::printMessage(run.reporter,
                              "\n\nOops i-block %d is all rests (check p2=0 and p3 != 400+n OR 1000+n?)! ",
                              {run.iblock.instrument});
  return kNothingWritten;
}

}  // namespace velk::output

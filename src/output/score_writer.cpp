/*
 * Writes one i-block as score text in a single walk: dropRests unlinks the rests and hands each
 * sounding event to a callback that formats it into the output stream.
 */
#include "output/score_writer.h"

#include <vector>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "output/field_format.h"
#include "output/rest_walk.h"
#include "platform/stream.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

// The statements are formatted straight into the output stream's buffer.
struct StatementText {
  platform::Stream& out;
  // Room for one value is reserved first; commit then takes just the bytes written, which must not
  // exceed kRoomPerValue.
  char* reserve() { return platform::reserveBytes(out, kRoomPerValue); }
  void commit(int written) { platform::commitBytes(out, static_cast<size_t>(written)); }
};

}  // namespace

ErrorCode writeScoreBlock(EventList& list, const ScoreBlock& block, platform::Stream& out,
                          diagnostics::Reporter& reporter) {
  // dropRests dereferences list.last at once, so an empty list must leave here.
  if (!list.last) return kNothingWritten;
  StatementText text{out};
  auto write = [&](const Event& e) {
    writeStatement(text, block.instrument, block.formats, e.start, e.duration, e.values(), block.sampleRate);
  };
  // The statements are already written when this returns; false means the callback never ran and
  // list.last is now null.
  if (dropRests(list, write)) {
    platform::putChar(out, '\n');
    return kOk;
  }
  if (!reporter.quiet)
    diagnostics::printMessage(reporter,
                              "\n\nOops i-block %d is all rests (check p2=0 and p3 != 400+n OR 1000+n?)! ",
                              {block.instrument});
  return kNothingWritten;
}

}  // namespace velk::output

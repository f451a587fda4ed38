#include "output/score_writer.h"

#include <cstring>
#include <memory>

#include "diagnostics/report.h"
#include "driver/run_context.h"
#include "engine/event_list.h"
#include "globals/command_names.h"
#include "output/conversions.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

constexpr int kDefaultDecimals = 3;
constexpr int kDefaultTableIndex = 4;

// How one p-field is written: its specifier and the digits that go with it.
struct FieldFormat {
  int32_t code;        // the output specifier's command code
  int32_t decimals;    // decimals of "re"
  int32_t tableIndex;  // table index of "bn"
};

// The format of p-field p. Entries the block never set read as plain "re" with the default
// digits, so a short array can never be read past its end.
FieldFormat fieldFormat(const iblock::IBlockState& state, int p) {
  size_t k = static_cast<size_t>(p - 2);
  FieldFormat f{globals::kRe, kDefaultDecimals, kDefaultTableIndex};
  if (k < state.outputFormat.size()) f.code = state.outputFormat[k];
  if (k < state.decimalPlaces.size()) f.decimals = state.decimalPlaces[k];
  if (k < state.tableSizeIndex.size()) f.tableIndex = state.tableSizeIndex[k];
  return f;
}

// Collects the text of many statements and hands it to the stream in large pieces.
struct LineBuffer {
  static constexpr size_t kCapacity = 1 << 16;
  static constexpr size_t kRoomPerValue = 128;  // more than any single formatted value
  FILE* out;
  size_t used = 0;
  char text[kCapacity];

  void flush() {
    if (used) std::fwrite(text, 1, used, out);
    used = 0;
  }
  // Room for one more value at the end of the text.
  char* reserve() {
    if (kCapacity - used < kRoomPerValue) flush();
    return text + used;
  }
  void commit(int written) {
    if (written <= 0) return;
    // A value longer than the room reserved is cut by snprintf, never written past it.
    used += static_cast<size_t>(written) < kRoomPerValue ? static_cast<size_t>(written) : kRoomPerValue - 1;
  }
  void put(const char* s) {
    size_t n = std::strlen(s);
    std::memcpy(reserve(), s, n);
    used += n;
  }
};

// Writes one value of p4..pN, converted and formatted by its specifier and followed by a
// space, into `out` (at least kRoomPerValue bytes); returns the characters written. A
// "xx" field writes nothing at all.
int formatValue(char* out, size_t room, const FieldFormat& f, float v, uint64_t sampleRate) {
  switch (f.code) {
    case globals::kXx: return 0;
    case globals::kIn: return std::snprintf(out, room, "%5d ", nearestInteger(v));
    case globals::kDb: return std::snprintf(out, room, "%4.1f ", double(amplitudeToDb(nearestInteger(v))));
    case globals::kHz: return std::snprintf(out, room, "%11.5f ", double(pitchToHz(v)));
    case globals::kOp: return std::snprintf(out, room, "%6.3f ", double(pitchToPch(v)));
    case globals::kOd: return std::snprintf(out, room, "%4.2f ", double(pitchToOct(v)));
    case globals::kTr: return std::snprintf(out, room, "%8.6f ", double(semitonesToRatio(v)));
    case globals::kBn: return std::snprintf(out, room, "%5d ", pitchToBin(f.tableIndex, v, sampleRate));
    default:  // "re", and any code the statement parser does not store
      return std::snprintf(out, room, "%*.*f ", f.decimals + 6, f.decimals, double(v));
  }
}

// "\ni<instrument> p2 p3 p4 ... pN " for one event.
void writeStatement(RunContext& run, LineBuffer& buffer, const Event& e, int pfieldCount) {
  const iblock::IBlockState& state = run.iblock;
  int d2 = fieldFormat(state, 2).decimals;
  int d3 = fieldFormat(state, 3).decimals;
  char* out = buffer.reserve();
  buffer.commit(std::snprintf(out, LineBuffer::kRoomPerValue, "\ni%d %*.*f ", state.instrument, d2 + 5, d2,
                              double(e.start)));
  out = buffer.reserve();
  buffer.commit(std::snprintf(out, LineBuffer::kRoomPerValue, "%*.*f ", d3 + 3, d3, double(e.duration)));
  for (int p = 4; p <= pfieldCount; ++p) {
    out = buffer.reserve();
    buffer.commit(formatValue(out, LineBuffer::kRoomPerValue, fieldFormat(state, p), e.values[p - 4],
                              run.globals.sampleRate));
  }
}

// Zero or less is a rest; a duration that is not a number sounds.
bool isRest(const Event& e) { return e.duration <= 0; }

// Unlinks the leading rests, keeping at least one event.
void dropLeadingRests(EventList& list) {
  while (list.last->next != list.last && isRest(*list.last->next)) list.last->next = list.last->next->next;
}

}  // namespace

int writeScoreBlock(RunContext& run, EventList& list, int pfieldCount) {
  if (!list.last) return 0;
  dropLeadingRests(list);
  auto buffer = std::make_unique<LineBuffer>();
  buffer->out = run.files.output;
  Event* before = list.last;
  Event* e = list.last->next;
  for (;;) {
    Event* following = e->next;
    if (isRest(*e)) {
      if (e == list.last && e == list.last->next) break;  // nothing but this rest is left
      if (e == list.last) list.last = before;
      before->next = following;
    } else {
      writeStatement(run, *buffer, *e, pfieldCount);
      before = e;
    }
    if (following == list.last->next) {
      buffer->put("\n");
      buffer->flush();
      return 1;
    }
    e = following;
  }
  diagnostics::printMessage(run,
                            "\n\nOops i-block %d is all rests (check p2=0 and p3 != 400+n OR 1000+n?)! ",
                            {run.iblock.instrument});
  list.last = nullptr;
  return 0;
}

}  // namespace velk::output

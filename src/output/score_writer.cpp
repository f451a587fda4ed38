#include "output/score_writer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "numeric/rounding.h"
#include "output/conversions.h"
#include "output/number_format.h"
#include "output/rest_walk.h"
#include "run/run_context.h"
#include "source/command_table.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

// How one p-field is written: its specifier and the digits that go with it.
struct FieldFormat {
  int32_t code;        // the output specifier's command code
  int32_t decimals;    // decimals of "re"
  int32_t tableIndex;  // table index of "bn"
};

// The format of p-field p. Entries the block never set read as plain "re" with the default
// digits, so a short array can never be read past its end; decimals outside 0..7 (which
// the statement parser never stores) read as the default too.
FieldFormat fieldFormat(const IBlockState& state, int p) {
  size_t k = static_cast<size_t>(p - 2);
  FieldFormat f{source::kRe, source::kDefaultDecimals, source::kDefaultTableIndex};
  if (k < state.outputFormat.size()) f.code = state.outputFormat[k];
  if (k < state.decimalPlaces.size()) f.decimals = state.decimalPlaces[k];
  if (k < state.tableSizeIndex.size()) f.tableIndex = state.tableSizeIndex[k];
  if (f.decimals < 0 || f.decimals > source::kMaxDecimals) f.decimals = source::kDefaultDecimals;
  return f;
}

// The formats of p2..pN, entry p-2, looked up once per block.
std::vector<FieldFormat> blockFormats(const IBlockState& state, int pfieldCount) {
  std::vector<FieldFormat> formats;
  for (int p = 2; p <= pfieldCount; ++p) formats.push_back(fieldFormat(state, p));
  return formats;
}

// Collects the text of many statements and hands it to the stream in large pieces.
struct LineBuffer {
  static constexpr size_t kCapacity = 1 << 16;
  static constexpr size_t kRoomPerValue = kMaxFormattedLength + 8;  // one value and its space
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
  void commit(int written) { used += static_cast<size_t>(written); }
  void put(const char* s) {
    size_t n = std::strlen(s);
    std::memcpy(reserve(), s, n);
    used += n;
  }
};

// Writes one value of p4..pN, converted and formatted by its specifier and followed by a
// space, into `out` (room for kRoomPerValue characters); returns the characters written.
// A "xx" field writes nothing at all.
int formatValue(char* out, const FieldFormat& f, float v, uint64_t sampleRate) {
  int n = 0;
  switch (f.code) {
    case source::kXx: return 0;
    case source::kIn: n = formatInteger(out, numeric::nearestInteger(v), 5); break;
    case source::kDb: n = formatFixed(out, amplitudeToDb(numeric::nearestInteger(v)), 4, 1); break;
    case source::kHz: n = formatFixed(out, pitchToHz(v), 11, 5); break;
    case source::kOp: n = formatFixed(out, pitchToPch(v), 6, 3); break;
    case source::kOd: n = formatFixed(out, pitchToOct(v), 4, 2); break;
    case source::kTr: n = formatFixed(out, semitonesToRatio(v), 8, 6); break;
    case source::kBn: n = formatInteger(out, pitchToBin(f.tableIndex, v, sampleRate), 5); break;
    default:  // "re", and any code the statement parser does not store
      n = formatFixed(out, v, f.decimals + 6, f.decimals);
      break;
  }
  out[n] = ' ';
  return n + 1;
}

// "\ni<instrument> p2 p3 p4 ... pN " for one event.
void writeStatement(RunContext& run, LineBuffer& buffer, const std::vector<FieldFormat>& formats,
                    const Event& e) {
  const IBlockState& state = run.iblock;
  int d2 = formats[0].decimals;
  int d3 = formats[1].decimals;
  char* out = buffer.reserve();
  out[0] = '\n';
  out[1] = 'i';
  int n = 2 + formatInteger(out + 2, state.instrument, 0);
  out[n++] = ' ';
  buffer.commit(n);
  out = buffer.reserve();
  n = formatFixed(out, e.start, d2 + 5, d2);
  out[n++] = ' ';
  buffer.commit(n);
  out = buffer.reserve();
  n = formatFixed(out, e.duration, d3 + 3, d3);
  out[n++] = ' ';
  buffer.commit(n);
  for (size_t k = 2; k < formats.size(); ++k)
    buffer.commit(formatValue(buffer.reserve(), formats[k], e.values()[k - 2], run.globals.sampleRate));
}

}  // namespace

ErrorCode writeScoreBlock(RunContext& run, EventList& list, int pfieldCount) {
  if (!list.last) return kNothingWritten;
  std::vector<FieldFormat> formats = blockFormats(run.iblock, pfieldCount < 3 ? 3 : pfieldCount);
  // Default-initialised: the text needs no clearing, only `used`.
  std::unique_ptr<LineBuffer> buffer(new LineBuffer);
  buffer->out = run.files.output.get();
  if (dropRests(list, [&](const Event& e) { writeStatement(run, *buffer, formats, e); })) {
    buffer->put("\n");
    buffer->flush();
    return kOk;
  }
  diagnostics::printMessage(run,
                            "\n\nOops i-block %d is all rests (check p2=0 and p3 != 400+n OR 1000+n?)! ",
                            {run.iblock.instrument});
  return kNothingWritten;
}

}  // namespace velk::output

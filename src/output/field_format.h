#pragma once
// How the score writes one p-field: the output specifier of each p-field of a block, the
// value it writes and the text of it. Shared by the score writer and the picture writer, so
// that a picture's note shows its values exactly as the score holds them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/number_format.h"
#include "engine/block_state.h"

namespace velk::output {

// How one p-field is written: its specifier and the digits that go with it.
struct FieldFormat {
  int32_t code;        // the output specifier's command code
  int32_t decimals;    // decimals of "re"
  int32_t tableIndex;  // table index of "bn"
};

// The formats of p2..pN, entry p-2, looked up once per block. Entries the block never set
// read as plain "re" with the default digits; decimals outside 0..7 read as the default.
std::vector<FieldFormat> blockFormats(const IBlockState& state, int pfieldCount);

// The number the score writes for the value v of p4..pN under format f: the converted value
// ("hz", "op", "od", "tr"), the rounded one ("in", "bn", "db" from a rounded amplitude) or v
// itself. An "xx" field writes nothing; its value is v.
double writtenValue(const FieldFormat& f, float v, uint64_t sampleRate);

// Room one formatted value and its space need.
inline constexpr int kRoomPerValue = kMaxFormattedLength + 8;

// Writes one value of p4..pN, converted and formatted by its specifier and followed by a
// space, into `out` (room for kRoomPerValue characters); returns the characters written.
// A "xx" field writes nothing at all.
int formatValue(char* out, const FieldFormat& f, float v, uint64_t sampleRate);

// Writes "\ni<instrument> p2 p3 p4 ... pN " for one event to `sink`, which hands out room for
// one value at a time: char* reserve() gives room for kRoomPerValue characters at the end of
// its text, commit(n) keeps n of them. `values` holds p4..pN, one per entry of formats past
// the second.
template <typename Sink>
void writeStatement(Sink& sink, int32_t instrument, const std::vector<FieldFormat>& formats, float start,
                    float duration, const float* values, uint64_t sampleRate) {
  int d2 = formats[0].decimals;
  int d3 = formats[1].decimals;
  char* out = sink.reserve();
  out[0] = '\n';
  out[1] = 'i';
  int n = 2 + formatInteger(out + 2, instrument, 0);
  out[n++] = ' ';
  sink.commit(n);
  out = sink.reserve();
  n = formatFixed(out, start, d2 + 5, d2);
  out[n++] = ' ';
  sink.commit(n);
  out = sink.reserve();
  n = formatFixed(out, duration, d3 + 3, d3);
  out[n++] = ' ';
  sink.commit(n);
  for (size_t k = 2; k < formats.size(); ++k)
    sink.commit(formatValue(sink.reserve(), formats[k], values[k - 2], sampleRate));
}

}  // namespace velk::output

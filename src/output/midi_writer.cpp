#include "output/midi_writer.h"

#include "driver/run_context.h"
#include "engine/event_list.h"

namespace velk::output {
namespace {

constexpr float kTicksPerSecond = 480.0f;

void writeBytes(FILE* out, std::initializer_list<unsigned char> bytes) {
  for (unsigned char b : bytes) std::fputc(b, out);
}

void writeBigEndian32(FILE* out, uint32_t value) {
  writeBytes(out, {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                   static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)});
}

}  // namespace

int varLenSize(uint64_t value) {
  int size = 1;
  while (value >>= 7) ++size;
  return size;
}

void writeVarLen(FILE* out, uint64_t value) {
  unsigned char groups[10];
  int count = 0;
  do {
    groups[count++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value);
  while (count > 1) std::fputc(groups[--count] | 0x80, out);
  std::fputc(groups[0], out);
}

uint64_t ticksForSeconds(float seconds) {
  float ticks = seconds * kTicksPerSecond;
  // Negative times cannot occur in a sorted track; a non-number or a negative product is 0.
  if (!(ticks > 0)) return 0;
  if (ticks >= 18446744073709551616.0f) return UINT64_MAX;
  return static_cast<uint64_t>(ticks);
}

void writeMidiHeader(FILE* out, int trackCount) {
  writeBytes(out, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
  writeBytes(out, {static_cast<unsigned char>(trackCount >> 8), static_cast<unsigned char>(trackCount)});
  writeBytes(out, {0x01, 0xE0});
}

void writeConductorTrack(FILE* out, float endSeconds) {
  uint64_t end = ticksForSeconds(endSeconds);
  writeBytes(out, {'M', 'T', 'r', 'k'});
  writeBigEndian32(out, static_cast<uint32_t>(18 + varLenSize(end)));
  writeBytes(out, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  writeBytes(out, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40});
  writeVarLen(out, end);
  writeBytes(out, {0xFF, 0x2F, 0x00});
}

}  // namespace velk::output

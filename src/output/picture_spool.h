#pragma once
// The picture's scratch stream of notes: every note of every written block as its start,
// duration and p4..pN, block after block, written in chunks and read back in chunks.

#include <cstddef>
#include <vector>

#include "output/picture_state.h"
#include "platform/stream.h"

namespace velk::output {

// Hands the notes waiting in the buffer to the stream; a failed write is remembered.
void flushSpool(PictureState& pic);

// Adds a note with its start, duration and `valueCount` values (p4..pN) to the stream.
void spoolNote(PictureState& pic, float start, float duration, const float* values, int valueCount);

// One note read back: its start, duration and p4..pN.
struct SpooledNote {
  float start;
  float duration;
  const float* values;
};

// Reads the notes back in chunks.
class SpoolReader {
 public:
  explicit SpoolReader(platform::Source& in) : in_(in) {}
  // The next n floats, or nullptr when the stream ended early or failed.
  const float* next(size_t n);

 private:
  void refill(size_t n);
  platform::Source& in_;
  std::vector<float> chunk_;
  size_t pos_ = 0, end_ = 0;
};

// Calls visit(block index, note) for every note of the stream, block by block, and
// endBlock(block index) after each block. False when the stream could not be read back.
template <typename Visit, typename EndBlock>
bool visitNotes(PictureState& pic, Visit&& visit, EndBlock&& endBlock) {
  platform::Stream& spool = pic.spool;
  platform::Source in;
  if (!platform::isOpen(spool) || platform::flushStream(spool) != 0 || !spool.sink.reread ||
      spool.sink.reread(spool.sink.place, in) != 0)
    return false;
  SpoolReader reader(in);
  for (size_t b = 0; b < pic.blocks.size(); ++b) {
    const PictureBlock& block = pic.blocks[b];
    size_t width = 2 + static_cast<size_t>(block.pfieldCount > 3 ? block.pfieldCount - 3 : 0);
    for (uint64_t i = 0; i < block.noteCount; ++i) {
      const float* record = reader.next(width);
      if (!record) return false;
      visit(b, SpooledNote{record[0], record[1], record + 2});
    }
    endBlock(b);
  }
  return true;
}

}  // namespace velk::output

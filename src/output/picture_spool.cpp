/*
 * Collects notes as plain floats in a buffer, passes them to the scratch stream in batches, and
 * reads them back through a chunk that is refilled when it runs short. Records carry no length or
 * marker, so a reader must ask for the same widths in the same order as they were written.
 */
#include "output/picture_spool.h"

#include <algorithm>
#include <cstring>

namespace velk::output {
namespace {

constexpr size_t kSpoolChunk = size_t(1) << 15;  // floats written or read at once

}  // namespace

void flushSpool(PictureState& pic) {
  if (pic.spoolBuffer.empty()) return;
  size_t n = pic.spoolBuffer.size();
  if (!platform::isOpen(pic.spool)) {
    pic.spoolFailed = true;
  } else {
    platform::putBytes(pic.spool, reinterpret_cast<const char*>(pic.spoolBuffer.data()), n * sizeof(float));
    if (pic.spool.error) pic.spoolFailed = true;
  }
  // Emptied after a failure too, so the buffer does not keep growing; spoolFailed keeps the loss
  // known.
  pic.spoolBuffer.clear();
}

void spoolNote(PictureState& pic, float start, float duration, const float* values, int valueCount) {
  pic.spoolBuffer.push_back(start);
  pic.spoolBuffer.push_back(duration);
  pic.spoolBuffer.insert(pic.spoolBuffer.end(), values, values + valueCount);
  if (pic.spoolBuffer.size() >= kSpoolChunk) flushSpool(pic);
}

// The pointer leads into the chunk, so the next call may overwrite or move what it points to.
const float* SpoolReader::next(size_t n) {
  if (end_ - pos_ < n) refill(n);
  if (end_ - pos_ < n) return nullptr;
  const float* at = chunk_.data() + pos_;
  pos_ += n;
  return at;
}

void SpoolReader::refill(size_t n) {
  size_t left = end_ - pos_;
  // A record can straddle two reads: its first floats move to the front and the new bytes follow
  // them.
  if (left > 0) std::memmove(chunk_.data(), chunk_.data() + pos_, left * sizeof(float));
  if (chunk_.size() < std::max(n, kSpoolChunk)) chunk_.resize(std::max(n, kSpoolChunk));
  pos_ = 0;
  // A source hands out whole floats unless it ends or fails, which ends the notes.
  size_t want = (chunk_.size() - left) * sizeof(float);
  char* into = reinterpret_cast<char*>(chunk_.data() + left);
  size_t got = 0;
  while (got < want) {
    size_t n = platform::readBytes(in_, into + got, want - got);
    if (n == 0) break;
    got += n;
  }
  end_ = left + got / sizeof(float);
}

}  // namespace velk::output

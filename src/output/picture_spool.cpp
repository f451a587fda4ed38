/*
 * Gathers notes as bare floats, writes them to a scratch stream in chunks and hands them back by
 * width, so reads must repeat the written widths and follow a last flushSpool.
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
  if (!pic.spool || std::fwrite(pic.spoolBuffer.data(), sizeof(float), n, pic.spool.get()) != n)
    pic.spoolFailed = true;
  // Cleared even after a failed write, so the buffer cannot keep growing; spoolFailed records the
  // loss.
  pic.spoolBuffer.clear();
}

void spoolNote(PictureState& pic, float start, float duration, const float* values, int valueCount) {
  pic.spoolBuffer.push_back(start);
  pic.spoolBuffer.push_back(duration);
  pic.spoolBuffer.insert(pic.spoolBuffer.end(), values, values + valueCount);
  if (pic.spoolBuffer.size() >= kSpoolChunk) flushSpool(pic);
}

// The pointer lasts only until the next call, since refill may move or reallocate the chunk.
const float* SpoolReader::next(size_t n) {
  if (end_ - pos_ < n) refill(n);
  if (end_ - pos_ < n) return nullptr;
  const float* at = chunk_.data() + pos_;
  pos_ += n;
  return at;
}

void SpoolReader::refill(size_t n) {
  size_t left = end_ - pos_;
  if (left > 0) std::memmove(chunk_.data(), chunk_.data() + pos_, left * sizeof(float));
  if (chunk_.size() < std::max(n, kSpoolChunk)) chunk_.resize(std::max(n, kSpoolChunk));
  pos_ = 0;
  end_ = left + std::fread(chunk_.data() + left, sizeof(float), chunk_.size() - left, in_);
}

}  // namespace velk::output

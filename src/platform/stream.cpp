/*
 * Carries bytes between a run and whatever holds them, through the function pointers of Sink and
 * Source. Written bytes gather in the stream's buffer, flushStream passes them to the sink, and
 * closeStream flushes before it finishes the sink. A move leaves the other object not open, so
 * each place is closed or finished once. The first write error stays until the stream is closed,
 * which clears it, so a caller reads it before that.
 */
#include "platform/stream.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace velk::platform {

Source::~Source() { closeSource(*this); }

Source::Source(Source&& other) noexcept
    : read(std::exchange(other.read, nullptr)),
      close(std::exchange(other.close, nullptr)),
      place(std::exchange(other.place, nullptr)),
      size(std::exchange(other.size, -1)) {}

Source& Source::operator=(Source&& other) noexcept {
  if (this != &other) {
    closeSource(*this);
    read = std::exchange(other.read, nullptr);
    close = std::exchange(other.close, nullptr);
    place = std::exchange(other.place, nullptr);
    size = std::exchange(other.size, -1);
  }
  return *this;
}

void closeSource(Source& source) {
  // With close set to null below, a second call does nothing, as when the destructor follows an
  // explicit close.
  if (source.close) source.close(source.place);
  source.read = nullptr;
  source.close = nullptr;
  source.place = nullptr;
  source.size = -1;
}

// Only an explicit closeStream with keep makes the file, so a run left early leaves no
// half-written one.
Stream::~Stream() { closeStream(*this, false); }

Stream::Stream(Stream&& other) noexcept
    : sink(std::exchange(other.sink, Sink{})),
      buffer(std::move(other.buffer)),
      capacity(std::exchange(other.capacity, 0)),
      used(std::exchange(other.used, 0)),
      error(std::exchange(other.error, 0)) {}

Stream& Stream::operator=(Stream&& other) noexcept {
  if (this != &other) {
    closeStream(*this, false);
    sink = std::exchange(other.sink, Sink{});
    buffer = std::move(other.buffer);
    capacity = std::exchange(other.capacity, 0);
    used = std::exchange(other.used, 0);
    error = std::exchange(other.error, 0);
  }
  return *this;
}

void openStream(Stream& stream, const Sink& sink, size_t capacity) {
  closeStream(stream, false);
  stream.sink = sink;
  stream.buffer.reset(new char[capacity]);
  stream.capacity = capacity;
  stream.used = 0;
  stream.error = 0;
}

namespace {

// Hands `size` bytes to the sink; the first failure is kept, and nothing more is written
// after it, as a stdio stream's error flag stays set.
void handOn(Stream& stream, const char* data, size_t size) {
  if (!stream.sink.write || stream.error || size == 0) return;
  stream.error = stream.sink.write(stream.sink.place, data, size);
}

}  // namespace

int flushStream(Stream& stream) {
  handOn(stream, stream.buffer.get(), stream.used);
  // Emptied even after a failure, so writers find room again and need no check of their own; the
  // bytes are dropped.
  stream.used = 0;
  return stream.error;
}

int closeStream(Stream& stream, bool keep) {
  if (!isOpen(stream)) return 0;
  flushStream(stream);
  // Taken out only after the flush, which needs it, and before finish, so the stream already
  // counts as not open while that runs.
  Sink sink = std::exchange(stream.sink, Sink{});
  int finished = sink.finish ? sink.finish(sink.place, keep) : 0;
  stream.buffer.reset();
  stream.capacity = 0;
  stream.used = 0;
  stream.error = 0;
  return finished;
}

void putLarge(Stream& stream, const char* data, size_t size) {
  // Earlier bytes go first to keep the order. With a capacity of 8 and 6 used, 5 new bytes are
  // buffered after the flush, while 20 go straight to the sink. Without a sink the capacity is 0
  // and handOn drops them.
  flushStream(stream);
  if (size <= stream.capacity) {
    std::memcpy(stream.buffer.get(), data, size);
    stream.used = size;
  } else {
    handOn(stream, data, size);
  }
}

void printTo(Stream& stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // The first vsnprintf uses up its argument list, so a second pass needs its own.
  va_copy(again, arguments);
  size_t room = stream.capacity - stream.used;
  int length = std::vsnprintf(room ? stream.buffer.get() + stream.used : nullptr, room, format, arguments);
  va_end(arguments);
  // Strictly less, as vsnprintf also writes a closing null: a room of 10 holds 9 characters. On a
  // longer text used has not moved, so the cut-off piece is written over or ignored.
  if (length >= 0 && static_cast<size_t>(length) < room) {
    stream.used += static_cast<size_t>(length);
  } else if (length > 0) {
    // Too long for what is left of the buffer: made apart, then written.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    putBytes(stream, text.data(), static_cast<size_t>(length));
  }
  va_end(again);
}

}  // namespace velk::platform

#pragma once
// The streams a run writes and reads through, whatever holds the bytes: a buffered writer
// (Stream) that hands its text to a sink in large pieces, and a reader (Source). The disk
// (disk_files.h) and memory (memory_files.h) make the sinks and the sources; the rest of the
// core meets no file but through these.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace velk::platform {

struct Source;

// Where a stream's bytes go. Each function takes the sink's `place` first.
struct Sink {
  // Takes `size` bytes: 0, or the system's error number for why it could not (-1 for none).
  int (*write)(void* place, const char* data, size_t size) = nullptr;
  // Done with the place, which it frees: with `keep` what was written becomes the file (the
  // disk moves a new file onto its target), without it the new file is dropped. 0 or an
  // error number; a failure to keep drops the new file.
  int (*finish)(void* place, bool keep) = nullptr;
  // A scratch file's reader of everything written to it, from its start, as often as asked
  // (nullptr for every other sink). 0 or an error number.
  int (*reread)(void* place, Source& source) = nullptr;
  void* place = nullptr;
  bool interactive = false;  // it shows what it is given at once (a terminal)
};

// Where a reader's bytes come from.
struct Source {
  Source() = default;
  ~Source();
  Source(Source&& other) noexcept;
  Source& operator=(Source&& other) noexcept;

  // Reads up to `size` bytes into `data`: the count, 0 at the end or after a failure.
  size_t (*read)(void* place, char* data, size_t size) = nullptr;
  void (*close)(void* place) = nullptr;
  void* place = nullptr;
  int64_t size = -1;  // the bytes it holds, where that is known before reading; -1 otherwise
};

// Reads up to `size` bytes from `source` (0 at its end, and for a source not open).
inline size_t readBytes(Source& source, char* data, size_t size) {
  return source.read ? source.read(source.place, data, size) : 0;
}

// Closes `source`; it is then not open.
void closeSource(Source& source);

// A buffered writer. A stream that has no sink takes every byte and keeps none.
struct Stream {
  Stream() = default;
  ~Stream();  // drops what was written, as closeStream(stream, false)
  Stream(Stream&& other) noexcept;
  Stream& operator=(Stream&& other) noexcept;

  Sink sink;
  std::unique_ptr<char[]> buffer;  // bytes on their way to the sink
  size_t capacity = 0;             // size of buffer
  size_t used = 0;                 // bytes of buffer in use
  int error = 0;                   // the first failed write's error number; 0 while none failed
};

inline constexpr size_t kStreamBufferSize = size_t(1) << 16;

// Makes `stream` write to `sink` through a buffer of `capacity` bytes (a stream already open
// is dropped first).
void openStream(Stream& stream, const Sink& sink, size_t capacity = kStreamBufferSize);

inline bool isOpen(const Stream& stream) { return stream.sink.write != nullptr; }

// Hands the buffered bytes to the sink. 0, or the stream's first error number.
int flushStream(Stream& stream);

// flushStream, then the sink's finish with `keep` (see Sink): 0 or the error number of the
// finish (a failed write before it is the caller's to see in `error` first). The stream is
// then not open. Nothing happens to a stream not open.
int closeStream(Stream& stream, bool keep);

// Room for at least `room` bytes (at most the buffer's capacity) at the end of the buffer;
// commitBytes then keeps those of them that were written.
inline char* reserveBytes(Stream& stream, size_t room) {
  if (stream.capacity - stream.used < room) flushStream(stream);
  return stream.buffer.get() + stream.used;
}
inline void commitBytes(Stream& stream, size_t count) { stream.used += count; }

// Writes bytes that do not fit the buffer.
void putLarge(Stream& stream, const char* data, size_t size);

inline void putBytes(Stream& stream, const char* data, size_t size) {
  if (stream.capacity - stream.used >= size) {
    if (size) std::memcpy(stream.buffer.get() + stream.used, data, size);
    stream.used += size;
  } else {
    putLarge(stream, data, size);
  }
}
inline void putText(Stream& stream, std::string_view text) { putBytes(stream, text.data(), text.size()); }
inline void putChar(Stream& stream, char c) {
  if (stream.used < stream.capacity)
    stream.buffer[stream.used++] = c;
  else
    putLarge(stream, &c, 1);
}

// printf's text for `format` and its arguments, written to `stream`.
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 2, 3)))
#elif defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void printTo(Stream& stream, const char* format, ...);

}  // namespace velk::platform

#pragma once
// In-memory streams for unit tests: a tmpfile() holding a given text, and the text a stream
// has received.

#include <cstdio>
#include <string>
#include <string_view>

namespace velk::testing {

// Everything written to `stream` so far; the stream stays positioned at its end.
inline std::string readAll(FILE* stream) {
  std::fflush(stream);
  long end = std::ftell(stream);
  std::string text(static_cast<size_t>(end), '\0');
  std::rewind(stream);
  size_t got = std::fread(text.data(), 1, text.size(), stream);
  text.resize(got);
  std::fseek(stream, 0, SEEK_END);
  return text;
}

// A stream holding `text`, positioned at its start.
inline FILE* streamWith(std::string_view text) {
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  return stream;
}

}  // namespace velk::testing

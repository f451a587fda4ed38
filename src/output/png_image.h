#pragma once
// PNG files of small RGBA images, for pictures that embed an image: each row is filtered by
// the row above when it repeats it, else by the pixel on the left, and deflated with fixed
// codes and runs of equal bytes, which keeps the large empty, even or repeated areas of a
// density image small without a compression library.

#include <cstdint>
#include <string>
#include <vector>

namespace velk::output {

// The bytes of a PNG file of `width` x `height` pixels (both at least 1), `rgba` holding four
// bytes a pixel, row by row from the top (width * height * 4 bytes).
std::string encodePng(const std::vector<uint8_t>& rgba, int width, int height);

// `bytes` in base64 (RFC 4648, with "=" padding), as a data: URI needs it.
std::string base64(const std::string& bytes);

}  // namespace velk::output

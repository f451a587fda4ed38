#include "output/png_image.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace velk::output {
namespace {

// The CRC-32 of PNG chunks (polynomial 0xEDB88320), table made once.
uint32_t crc32(const std::string& bytes, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void putBigEndian(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Bits of a deflate stream, least significant first.
struct BitWriter {
  std::string bytes;
  uint32_t pending = 0;  // bits not yet in a byte
  int count = 0;         // how many

  void put(uint32_t value, int bits) {
    pending |= value << count;
    count += bits;
    while (count >= 8) {
      bytes.push_back(static_cast<char>(pending & 0xFF));
      pending >>= 8;
      count -= 8;
    }
  }
  // A Huffman code goes most significant bit first.
  void putCode(uint32_t code, int bits) {
    uint32_t reversed = 0;
    for (int i = 0; i < bits; ++i) reversed |= ((code >> i) & 1) << (bits - 1 - i);
    put(reversed, bits);
  }
  void finish() {
    if (count > 0) bytes.push_back(static_cast<char>(pending & 0xFF));
    pending = 0;
    count = 0;
  }
};

// A literal or length symbol 0..287 in the fixed code of deflate.
void putSymbol(BitWriter& w, int symbol) {
  if (symbol < 144) w.putCode(0x30 + symbol, 8);
  else if (symbol < 256) w.putCode(0x190 + symbol - 144, 9);
  else if (symbol < 280) w.putCode(symbol - 256, 7);
  else w.putCode(0xC0 + symbol - 280, 8);
}

// A copy of the byte before, `length` 3..258 times over (distance 1).
void putRun(BitWriter& w, int length) {
  static constexpr int kBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  int code = 28;
  while (kBase[code] > length) --code;
  putSymbol(w, 257 + code);
  if (kExtra[code]) w.put(static_cast<uint32_t>(length - kBase[code]), kExtra[code]);
  w.putCode(0, 5);  // distance code 0: one byte back
}

// One final deflate block with the fixed codes: runs of a repeated byte as copies.
std::string deflateRuns(const std::vector<uint8_t>& data) {
  BitWriter w;
  w.put(1, 1);  // the last block
  w.put(1, 2);  // fixed codes
  size_t i = 0;
  while (i < data.size()) {
    putSymbol(w, data[i]);
    size_t run = 0;
    while (i + 1 + run < data.size() && run < 258 && data[i + 1 + run] == data[i]) ++run;
    ++i;
    if (run >= 3) {
      putRun(w, static_cast<int>(run));
      i += run;
    }
  }
  putSymbol(w, 256);
  w.finish();
  return w.bytes;
}

void putChunk(std::string& png, const char* type, const std::string& data) {
  putBigEndian(png, static_cast<uint32_t>(data.size()));
  size_t from = png.size();
  png += type;
  png += data;
  putBigEndian(png, crc32(png, from));
}

}  // namespace

std::string encodePng(const std::vector<uint8_t>& rgba, int width, int height) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // A row like the one above it is filtered by that row (type 2), which leaves nothing but
  // zeros; any other row by the pixel on its left (type 1).
  std::vector<uint8_t> filtered;
  filtered.reserve((rowBytes + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba.data() + static_cast<size_t>(y) * rowBytes;
    if (y > 0 && std::equal(row, row + rowBytes, row - rowBytes)) {
      filtered.push_back(2);
      filtered.insert(filtered.end(), rowBytes, 0);
      continue;
    }
    filtered.push_back(1);
    for (size_t i = 0; i < rowBytes; ++i) filtered.push_back(static_cast<uint8_t>(row[i] - (i >= 4 ? row[i - 4] : 0)));
  }
  std::string header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, filtered, not interlaced
  std::string zlib("\x78\x01", 2);
  zlib += deflateRuns(filtered);
  putBigEndian(zlib, adler32(filtered));
  std::string png("\x89PNG\r\n\x1a\n", 8);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlib);
  putChunk(png, "IEND", "");
  return png;
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out.push_back(kDigits[(n >> 18) & 63]);
    out.push_back(kDigits[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? kDigits[n & 63] : '=');
  }
  return out;
}

}  // namespace velk::output

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/event_list.h"
#include "output/midi_piece.h"

namespace velk::platform {
namespace {

// The limits are worked out for the width of size_t, so that a 32-bit build (i386, armhf,
// WebAssembly) gets a limit it can hold rather than 4 GiB wrapped to 0.
TEST(MemoryTest, StoreLimitsFitEverySizeWidth) {
  constexpr uint64_t kGiB = uint64_t(1) << 30;
  const struct {
    int sizeBits;
    uint64_t limit;
  } cases[] = {
      {64, 4 * kGiB},
      {32, kGiB},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(storeLimitFor(c.sizeBits), c.limit) << c.sizeBits;
    // It is a size such a size_t holds, and leaves room beside it.
    uint64_t widest = c.sizeBits >= 64 ? UINT64_MAX : (uint64_t(1) << c.sizeBits) - 1;
    EXPECT_LE(storeLimitFor(c.sizeBits), widest / 2) << c.sizeBits;
  }
  const int bits = std::numeric_limits<size_t>::digits;
  EXPECT_EQ(engine::kMaxEventBytes, storeLimitFor(bits));
  EXPECT_EQ(output::kMaxPieceBytes, storeLimitFor(bits));
}

}  // namespace
}  // namespace velk::platform

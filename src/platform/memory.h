#pragma once
// The size of the machine's memory, for the budgets that keep a run from exhausting it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace velk::platform {

// The most one store of a run (its events, a piece's MIDI notes) may take where size_t has
// `sizeBits` bits: 4 GiB, or a quarter of the address space where that is less (1 GiB with
// 32 bits), so that the limit is never 0 and one store never claims the whole space.
constexpr uint64_t storeLimitFor(int sizeBits) {
  constexpr uint64_t kFourGiB = uint64_t(4) << 30;
  if (sizeBits >= 64) return kFourGiB;
  uint64_t quarter = uint64_t(1) << (sizeBits - 2);
  return quarter < kFourGiB ? quarter : kFourGiB;
}

// storeLimitFor this build's size_t.
inline constexpr size_t kStoreLimitBytes =
    static_cast<size_t>(storeLimitFor(std::numeric_limits<size_t>::digits));

// Calls `step()` and gives true, or false when memory it asked for could not be had
// (std::bad_alloc, or any `Failure` the caller names, such as std::exception). Where the build
// has no exceptions (WebAssembly) such a failure ends the program instead, so this is a plain
// call and gives true.
template <typename Failure = std::bad_alloc, typename Step>
bool withinMemory(Step&& step) {
#if defined(__cpp_exceptions)
  try {
    step();
  } catch (const Failure&) {
    return false;
  }
#else
  step();
#endif
  return true;
}

// The machine's physical memory in bytes; 0 when the system does not tell.
uint64_t physicalMemoryBytes();

}  // namespace velk::platform

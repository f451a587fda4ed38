#pragma once
// The size of the machine's memory, for the budgets that keep a run from exhausting it.

#include <cstdint>

namespace velk::platform {

// The machine's physical memory in bytes; 0 when the system does not tell.
uint64_t physicalMemoryBytes();

}  // namespace velk::platform

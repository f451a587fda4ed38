#pragma once
// What the score will write for a value, and the checks that keep a value no reader can take
// (inf, nan) out of it. The checks run where a value is stored, so that a refusal names the
// line the value came from.

#include <cstdint>

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}

namespace velk::engine {

struct Event;

// The number the score writes for the value v under output specifier `code`: the converted
// value ("hz", "op", "od", "tr"), the rounded one ("in", "bn", "db" from a rounded amplitude)
// or v itself ("re", "xx" and any code the statement parser does not store). `tableIndex`
// is that of "bn".
double writtenValue(int32_t code, int32_t tableIndex, float v, uint64_t sampleRate);

// Checks the value v just stored as p-field k (4..N) against the p-field's output specifier,
// when the run writes a score: a result that is not finite is refused (the message names the
// block, the p-field, the specifier and the value; kSelfReportedLine); a result held to the
// 32-bit range by "in", "db" or "bn" gives a warning, once per block and p-field. 0 otherwise.
ErrorCode checkStoredValue(RunContext& run, int k, float v);

// Checks the start (p2) and duration (p3, or p2's interval before it) of event e, which are
// written as they are: either not finite is refused with a message naming the block and the
// p-field (kSelfReportedLine). `pfield` is the statement that set them, 2 or 3.
ErrorCode checkEventTimes(RunContext& run, const Event& e, int pfield);

}  // namespace velk::engine

#pragma once
// What the score will write for a value, and the checks that keep a value no reader can take
// (inf, nan) out of it. The checks run where a value is stored, so that a refusal names the
// line the value came from.

#include <cmath>
#include <cstdint>

#include "diagnostics/codes.h"
#include "engine/block_run.h"
#include "source/command_table.h"

namespace velk::engine {

// The number the score writes for the value v under output specifier `code`: the converted
// value ("hz", "op", "od", "tr"), the rounded one ("in", "bn", "db" from a rounded amplitude)
// or v itself ("re", "xx" and any code the statement parser does not store). `tableIndex`
// is that of "bn".
double writtenValue(int32_t code, int32_t tableIndex, float v, uint64_t sampleRate);

// Checks the value v just stored as p-field k (4..N) against the p-field's output specifier,
// when the run writes a score: a result that is not finite is refused (the message names the
// block, the p-field, the specifier and the value; kSelfReportedLine); a result held to the
// 32-bit range by "in", "db" or "bn" gives a warning, once per block and p-field. 0 otherwise.
// `code` is the p-field's specifier (source::kRe where the block set none): the common cases,
// a finite "re" value and a value below 1000 under any specifier but "bn", are settled inline
// without the run.
ErrorCode checkStoredValueFully(BlockRun& run, int k, int32_t code, float v);
inline ErrorCode checkStoredValue(BlockRun& run, int k, int32_t code, float v) {
  // fabs of not-a-number is no number below 1000: such a value takes the full check.
  if (code == source::kRe ? std::isfinite(v) : code != source::kBn && std::fabs(v) < 1000.0f) return kOk;
  return checkStoredValueFully(run, k, code, v);
}

// Checks the start (p2) and duration (p3, or p2's interval before it) of an event, which are
// written as they are: either not finite is refused with a message naming the block and the
// p-field (kSelfReportedLine). `pfield` is the statement that set them, 2 or 3.
// refuseEventTimes is the refusal alone, for times already found not both finite.
ErrorCode refuseEventTimes(BlockRun& run, float start, float duration, int pfield);
inline ErrorCode checkEventTimes(BlockRun& run, float start, float duration, int pfield) {
  if (std::isfinite(start) && std::isfinite(duration)) return kOk;
  return refuseEventTimes(run, start, duration, pfield);
}

}  // namespace velk::engine

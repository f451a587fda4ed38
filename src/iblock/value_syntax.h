#pragma once
// One value written in the statement's current input mode (re, in, db, rh, no, op, or z for
// the last value), read at the cursor and turned into a number.

namespace velk {
struct RunContext;
}

namespace velk::iblock {

// Reads the value at the cursor in run.iblock.inputMode into `value` and moves past it.
// False on a syntax or range error (the cursor is then unspecified); the caller picks the code.
bool parseValue(RunContext& run, float& value);

// Whether `c` may begin a value of the current input mode.
bool canStartValue(const RunContext& run, char c);

}  // namespace velk::iblock

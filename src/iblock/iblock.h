#pragma once
// Reading one i-block, from its "i" to its closing "}".

namespace velk {
struct RunContext;
}

namespace velk::iblock {

// Reads the i-block at the cursor into run.iblock and run.events. 0 when the block was read
// through its "}"; -1 when it was skipped (negative instrument, warning 2) or the input ended
// before a header; above 0 an ErrorCode.
int parseIBlock(RunContext& run);

// Reads the header from its "i" through its "{" and creates the per-p-field arrays. 0; -1 for
// a negative instrument (the block is passed over through its "}"); above 0 an ErrorCode
// (1000 after printing its own message).
int parseIBlockHeader(RunContext& run);

// Resets the statement settings for run.iblock.pfield (for P2 also the start time and beat)
// and clears the fuse marks of the events.
void resetStatementState(RunContext& run);

// Whether the two characters may begin a command word inside an i-block (case-insensitive).
bool isCommandStart(char first, char second);

}  // namespace velk::iblock

#pragma once
// The value items of a statement (values and the operators , : ' / x) and the end fill that
// completes the block with the statement's loop or its last value.

#include "diagnostics/codes.h"
#include "engine/generator_records.h"

namespace velk::iblock {

struct BlockParser;

using engine::StatementContext;

// Reads one value item at the cursor (white space already skipped). 0 or an ErrorCode; sets
// statement.stopped, leaving a value unread, when the block is already full.
ErrorCode readValueItem(BlockParser& run, StatementContext& statement);

// Replays the loop, or else repeats the last value, until the block is full. 0 or an ErrorCode
// (in P2 of a block in beats, 1000 at once for a last value too small to reach the end).
ErrorCode fillToEnd(BlockParser& run, StatementContext& statement);

// Hands one value to the block by run.iblock.pfield: a P2 start interval in beats (makes an
// event; ErrorCode 54 for an interval of 0 seconds in a block given in beats, 1000 after
// the kIntervalTooSmall message for one too small to move its beat position on), a P3
// duration code, or the value of the next event (deviated, rounded under no/op, a rest
// under no). Does not count it in filledCount. With -T a start interval goes on the one beat
// grid in double precision. 0, ErrorCode 32 when memory ran out, 54 or 1000.
ErrorCode deliverValue(BlockParser& run, StatementContext& statement, double value);

}  // namespace velk::iblock

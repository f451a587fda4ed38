#pragma once
// Reading one i-block, from its "i" to its closing "}".

#include "diagnostics/codes.h"

namespace velk::source {
struct CommandWord;
}

namespace velk::iblock {

struct BlockParser;

// Reads the i-block at the cursor into run.iblock and run.events. 0 when the block was read
// through its "}"; kBlockSkipped when it was passed over (negative instrument, warning 2);
// kEndOfInput when the input ended before a header; above 0 an ErrorCode.
ErrorCode parseIBlock(BlockParser& run);

// Reads the header from its "i" through its "{" and creates the per-p-field arrays. 0;
// kBlockSkipped for a negative instrument (the block is passed over through its "}"); above
// 0 an ErrorCode
// (1000 after printing its own message).
ErrorCode parseIBlockHeader(BlockParser& run);

// Called as a statement closes, before its values fill the rest of the block: with the cursor
// on what follows (the next statement's "p" or the block's "}"), the error that the block
// will certainly meet there (a refused p-field number, or p-fields never given), as it would
// be reported then, so that a block that fails fails before it makes its events; 0 when
// there is none.
ErrorCode refuseWhatFollows(BlockParser& run);

// Resets the statement settings for run.iblock.pfield (for P2 also the start time and beat)
// and clears the fuse marks of the events.
void resetStatementState(BlockParser& run);

// ErrorCode 5, the input having ended inside the block, with the hint that names the line
// where the block opened.
ErrorCode endBeforeBrace(BlockParser& run);

// Reads the command word at the cursor (see source::recogniseCommand) and applies what its
// suffix sets for the current p-field: the decimals of "re" and the table index of "bn" (when
// the p-field has an entry), the quarter tones of "no" and "op". False, with nothing applied,
// when no word is recognised or a suffix is out of range. `word`, when given, gets the
// word's table entry (nullptr for "#").
bool recogniseAtCursor(BlockParser& run, int& code, const source::CommandWord** word = nullptr);

}  // namespace velk::iblock

#pragma once
// One p-field statement: its output specifier, its items and its closing work.

#include <cstdint>

#include "diagnostics/codes.h"
#include "engine/generator_records.h"

namespace velk::iblock {

struct BlockParser;

using engine::StatementContext;

// True when a p-field statement ("p" and a digit) starts at `pos`.
inline bool isStatementStart(const char* line, int pos) {
  return line[pos] == 'p' && line[pos + 1] >= '0' && line[pos + 1] <= '9';
}

// Whether `text` begins as an i-block header does: "i", a number and "=". A line of the
// next block read as part of this one means this one lacks its "}".
bool looksLikeHeader(const char* text);

// Reads the statement whose "p" and number were read (pfield set, statement state reset).
// 0 with the cursor on the next statement's "p" or on the block's "}", or an ErrorCode
// (999 after printing the blank-statement message).
ErrorCode parsePfieldStatement(BlockParser& run);

// Opens ("<") or closes (">") the statement's loop. False when refused: ">" without an open
// loop, "<" inside an open one or right after a fuse mark.
bool applyLoopBracket(BlockParser& run, char bracket);

}  // namespace velk::iblock

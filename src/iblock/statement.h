#pragma once
// One p-field statement: its output specifier, its items and its closing work, and the state
// the value producers (plain values, generator commands) share while it is read.

#include <cstdint>

#include "engine/event_list.h"

namespace velk {
struct RunContext;
}

namespace velk::iblock {

struct StatementContext {
  engine::Event* fillCursor = nullptr;  // p3 and above: the next value goes to its successor
  engine::LoopList loopList;            // values recorded between "<" and ">"
  bool awaitingFirstValue = true;       // no plain value yet: operators are refused
  bool stopped = false;                 // the block is full: the rest is passed over
  uint64_t eventsAtStart = 0;           // eventCount when the statement began
};

// True when a p-field statement ("p" and a digit) starts at `pos`.
inline bool isStatementStart(const char* line, int pos) {
  return line[pos] == 'p' && line[pos + 1] >= '0' && line[pos + 1] <= '9';
}

// Reads the statement whose "p" and number were read (pfield set, statement state reset).
// 0 with the cursor on the next statement's "p" or on the block's "}", or an ErrorCode
// (999 after printing the blank-statement message).
int parsePfieldStatement(RunContext& run);

// Opens ("<") or closes (">") the statement's loop. False when refused: ">" without an open
// loop, "<" inside an open one or right after a fuse mark.
bool applyLoopBracket(RunContext& run, char bracket);

}  // namespace velk::iblock

#pragma once
// The generator command s2: choices among groups of values (chords), each group stored into
// one event and fused copies of it.

namespace velk {
struct RunContext;
}

namespace velk::iblock {
struct StatementContext;
}

namespace velk::engine {

// Reads the arguments of s2 (cursor after its word) and stores one chosen group per event
// of its span in the current statement (p4 and above). 0, the parser's ErrorCode, 42 (shares
// not adding up to 1) or 32 (memory).
int executeGroupSequence(RunContext& run, iblock::StatementContext& statement);

}  // namespace velk::engine

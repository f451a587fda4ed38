#pragma once
// The command words of a statement that are neither input modes nor values: the setting
// commands and the generator commands.

namespace velk {
struct RunContext;
}

namespace velk::iblock {

struct StatementContext;

// Runs the command whose word (CommandCode `code`) was just read, with the cursor after the
// word. 0 or an ErrorCode: 23 for a "#" word, which a statement may not hold.
int dispatchStatementCommand(RunContext& run, StatementContext& statement, int code);

}  // namespace velk::iblock

#include "preprocess/macros.h"

#include "driver/run_context.h"

namespace velk::preprocess {

// The definitions and their expansion arrive with the preprocessor; until then a macro
// statement or call is refused with "Not implemented yet...".
int macroCommand(RunContext&) { return 200; }

int expandMacroCall(RunContext&, int&) { return 200; }

void releaseMacroTable(MacroTable& table) { table.macros.clear(); }

}  // namespace velk::preprocess

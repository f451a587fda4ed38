#pragma once
// Macros: "#define name(params) #body#", "#undef name", and "$name(args)" calls expanded at
// read time.

#include <string>
#include <vector>

namespace velk {
struct RunContext;
}

namespace velk::preprocess {

struct Macro {
  std::string name;                   // the macro's name
  std::vector<std::string> argNames;  // its parameter names, in the order of the definition
  std::string body;                   // the replacement text
};

// Every macro defined so far, newest first; names are unique.
struct MacroTable {
  std::vector<Macro> macros;
};

// The g-block command after a "#" that is not followed by "c" (cursor on the character after
// the "#"): #define, #undef, or the rest of an #if/#endif line. 0 or an ErrorCode.
int macroCommand(RunContext& run);

// Replaces the call whose "$" stands just before `pos` in the cursor's line by the macro's
// text; `pos` is left where scanning goes on. 0 or an ErrorCode.
int expandMacroCall(RunContext& run, int& pos);

// Releases every definition.
void releaseMacroTable(MacroTable& table);

}  // namespace velk::preprocess

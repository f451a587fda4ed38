#pragma once
// Macros: "#define name(params) #body#", "#undef name", and "$name(args)" calls expanded at
// read time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/codes.h"
#include "preprocess/name_map.h"
#include "source/read_hooks.h"


namespace velk::preprocess {

struct Preprocessor;

inline constexpr int kMaxMacroNameLength = 4095;  // longest macro or parameter name
inline constexpr int kMaxMacroBodyLength = 4095;  // longest replacement text
inline constexpr int kMaxMacroParams = 128;       // most parameters of one macro

// One definition.
struct Macro {
  std::string name;                   // the macro's name
  std::vector<std::string> argNames;  // its parameter names, in the order of the definition
  std::string body;                   // the replacement text
  uint64_t order = 0;                 // its place among the definitions (set by addMacro)
};

// Every macro defined and not undefined, by name; names are unique (exact comparison).
struct MacroTable {
  NameMap<Macro> macros;  // the definitions
  uint64_t defined = 0;   // definitions made so far: numbers each one, newest highest
};

// One parameter of a call bound to its argument text. Both are views: the name into the
// macro's definition, the text into the buffer holding the call, which stays unchanged until
// the call has been replaced.
struct MacroBinding {
  std::string_view name;  // the parameter's name
  std::string_view text;  // the argument text of the call
};

// The parameters of one call, bound to their argument texts.
using MacroBindings = std::vector<MacroBinding>;

// The g-block command after a "#" that is not followed by "c" (cursor on the character after
// the "#"): #define, #undef, or the rest of an #if/#else/#endif line. 0 or an ErrorCode.
ErrorCode macroCommand(Preprocessor& run);

// Replaces the call whose "$" stands just before `pos` in `buffer` (the cursor's line, which
// may grow to its lineLimit, or a work buffer of kLineBufferSize bytes) by the macro's text and leaves `pos` on the first character
// of the replacement. `bindings` (argument mode) are searched before the MacroTable; nullptr
// at top level. Every expansion counts in `nesting.expansions`. 0, or an ErrorCode (1000
// after its own message for an unknown macro, a runaway self-expansion, a line that would
// overflow or one that needs more than kMaxExpansionsPerLine expansions).
ErrorCode expandMacroCall(Preprocessor& run, char* buffer, int& pos, const MacroBindings* bindings,
                    source::ExpansionNesting& nesting);

// Moves `pos` from a "$" past the name and, when "(" follows the name directly, past the
// balanced group (to the end of the buffer when it is not closed).
void skipMacroCall(const char* buffer, int& pos);

// The macro named `name`, or nullptr.
const Macro* findMacro(const MacroTable& table, std::string_view name);

// Adds `macro` as the newest definition. False, with the table unchanged, when a macro of
// that name is already defined.
bool addMacro(MacroTable& table, Macro macro);

// One line per macro, newest first: name(param,param) #body# (a test aid).
std::string dumpMacroTable(const MacroTable& table);

// Releases every definition.
void releaseMacroTable(MacroTable& table);

// A name starts with an ASCII letter and goes on with letters, digits and "_".
inline bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '_'; }

// The end of the run of name characters at `pos` in `text` (`pos` itself when there is none).
// The caller checks isNameStart where the name must begin with a letter.
inline int nameEnd(const char* text, int pos) {
  while (isNameChar(text[pos])) ++pos;
  return pos;
}

// Whether `text` starts with the directive word `word` followed by a white-space character.
bool isDirective(const char* text, const char* word);

// Replaces buffer[start, end) by `text`, moving what follows along. False, with the buffer
// unchanged, when the result would hold more than `limit` characters.
bool spliceText(char* buffer, int start, int end, std::string_view text, int limit);

// Reports a `kind` ("macro", "constant") name longer than `longest` characters on the cursor's
// line; returns kSelfReportedLine.
ErrorCode nameTooLong(Preprocessor& run, std::string_view kind, int longest);

}  // namespace velk::preprocess

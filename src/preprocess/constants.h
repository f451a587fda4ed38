#pragma once
// Named constants: "#const name value" in a g-block, "~name" references expanded at read time,
// with one-line equations "~[...]" and the time variables "~@1" to "~@4".

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/codes.h"
#include "preprocess/name_map.h"


namespace velk::preprocess {

struct Preprocessor;

inline constexpr int kMaxConstNameLength = 4095;  // longest constant name

struct Constant {
  std::string name;    // the constant's name
  double value = 0;    // its value
  uint64_t order = 0;  // its place among the definitions (set by addConstant)
};

// Every constant defined so far, by name; names are unique (exact comparison).
struct ConstTable {
  NameMap<Constant> constants;  // the definitions
  uint64_t defined = 0;         // definitions made so far: numbers each one, newest highest
};

// The g-block command "#const name value", the cursor on the "c" after the "#". 0 or an
// ErrorCode (100 a second definition, 101 not "const", 103 a "$" value, 109 a bad name, 500
// no number, 1000 after its own message for a name that is too long).
ErrorCode defineConstant(Preprocessor& run);

// "name=value" of the command line (-D), defined before the input is read as "#const name
// value" would define it. 0 or an ErrorCode (104 not a name, "=" and a number, 100 a name
// defined already).
ErrorCode defineConstantOption(Preprocessor& run, std::string_view definition);

// Replaces the reference whose "~" stands just before `pos` in the cursor's line by its value
// text, leaving `pos` on the first character of that text (the "~"'s old place). 0 or an
// ErrorCode of the reference (106, the equation's, 1000 for an unknown constant, a value too
// large to write, or a line that would overflow).
ErrorCode expandConstantRef(Preprocessor& run, int& pos);

// Reads "[" ( term | operation )* "]" at `pos` and computes it strictly from left to right.
// `pos` is left after the "]". 0 or an ErrorCode (105 no "]" on the line, 106, 107 an illegal
// character, 108 terms and operations that do not match, 500, 1000 an unknown constant).
ErrorCode evaluateConstEquation(Preprocessor& run, const char* line, int& pos, double& value);

// Adds the constant `name` with `value` as the newest definition. False, with the table
// unchanged, when a constant of that name is already defined.
bool addConstant(ConstTable& table, std::string name, double value);

// Looks a constant up; when it is missing prints the no-constant message and returns 1000.
ErrorCode findConstant(Preprocessor& run, std::string_view name, double& value);

// Writes `value` with a "-" when it is below zero, at least one digit before the point and
// exactly three after it, rounded to the nearest thousandth (halves upward). False, with
// `text` untouched, when the integer part does not fit a signed 64-bit number (or not a number).
bool formatConstantValue(double value, std::string& text);

// One line per constant, newest first: "name = value" (a test aid).
std::string dumpConstTable(const ConstTable& table);

// Releases every constant.
void releaseConstTable(ConstTable& table);

}  // namespace velk::preprocess

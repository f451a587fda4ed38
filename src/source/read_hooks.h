#pragma once
// The read-time hooks: the steps of the line reader that belong to the preprocessor. The
// reader declares them here and the preprocessor fills them in (preprocess::installReadHooks),
// so that the reader depends on nothing above it. A hook left empty is a step not taken: the
// reader then returns lines as they were written.

#include "diagnostics/codes.h"

namespace velk::source {

struct LineReader;

inline constexpr int kMaxExpansionDepth = 64;  // most expansions nested inside each other
// Most macro expansions made for one line, those inside the bodies of other macros counted
// too: a line far beyond any real use, which still takes only a moment to refuse.
inline constexpr int kMaxExpansionsPerLine = 100000;

// How deeply the text being scanned lies inside earlier expansions. A scan of a line (or of a
// macro body) owns one; each expansion records where its replacement ends, so a call found
// before that end is nested inside it.
struct ExpansionNesting {
  int outerDepth = 0;            // expansions enclosing the whole buffer being scanned
  int ends[kMaxExpansionDepth];  // ends of the replacements still being rescanned
  int count = 0;                 // entries of ends in use, innermost last
  int expansions = 0;            // expansions made for the line so far, in bodies too
};

struct ReadHooks {
  // An "#if(" line, the cursor just after its "#": 0 or an ErrorCode.
  ErrorCode (*startIf)(LineReader& reader) = nullptr;
  // An "#endif" line, the cursor after the word: 0 or an ErrorCode.
  ErrorCode (*endIf)(LineReader& reader) = nullptr;
  // An "#else" line, the cursor after the word: 0 or an ErrorCode.
  ErrorCode (*elseIf)(LineReader& reader) = nullptr;
  // Replaces the macro call whose "$" stands just before `pos` in `buffer` (a line-sized
  // buffer) by its text, leaving `pos` on the replacement's first character. 0 or an ErrorCode.
  ErrorCode (*expandMacroCall)(LineReader& reader, char* buffer, int& pos, ExpansionNesting& nesting) = nullptr;
  // Replaces the constant reference whose "~" stands just before `pos` in the cursor's line
  // by its value text, leaving `pos` on the text's first character. 0 or an ErrorCode.
  ErrorCode (*expandConstantRef)(LineReader& reader, int& pos) = nullptr;
  // What the hooks work on, as their installer gave it; the reader only hands it back.
  void* owner = nullptr;
};

}  // namespace velk::source

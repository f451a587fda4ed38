#include "source/expansion_hooks.h"

#include <cstring>

#include "run/run_context.h"
#include "source/read_hooks.h"

namespace velk::source {
namespace {

// Per-line state of the macro walk.
struct MacroWalk {
  bool allow = true;   // a "#" may still open a macro definition on this line
  bool block = false;  // the comment being tracked is a block comment
};

// Follows ";" and "/*" comments; a ">" ends the chance of a definition on this line. The
// ">" counts wherever it stands: no column is treated differently, so text after a
// pass-through mark is never taken for a definition.
void trackComment(ExpansionScanState& scan, MacroWalk& walk, const char* line, int i) {
  char c = line[i];
  char next = c ? line[i + 1] : '\0';
  if (c == '*' && next == '/') {
    scan.inComment = false;
    walk.block = false;
  } else if (c == ';') {
    scan.inComment = true;
  } else if (c == '/' && next == '*') {
    scan.inComment = true;
    walk.block = true;
  } else if (c == '\n' && !walk.block) {
    scan.inComment = false;
  } else if (c == '>') {
    walk.allow = false;
  }
}

// Walks the characters of an open macro definition from `i`, marking them, until the line
// ends or the definition's third "#" outside comments is met. Returns the index at which the
// main walk resumes. A "#" between parameter names in the definition's parentheses is a
// separator, not one of the three marks.
int scanDefinition(ExpansionScanState& scan, MacroWalk& walk, const char* line, int i) {
  bool quiet = scan.inComment;
  for (; line[i] != '\0'; ++i) {
    char d = line[i];
    char next = line[i + 1];
    bool inParameters = scan.definitionHashes == 1 && !quiet;
    if (d == '*' && next == '/') {
      scan.inComment = quiet = walk.block = false;
    } else if (d == '/' && next == '*') {
      scan.inComment = quiet = walk.block = true;
    } else if (d == ';') {
      scan.inComment = quiet = true;
    } else if (inParameters && d == '(') {
      ++scan.definitionParens;
    } else if (inParameters && d == ')' && scan.definitionParens > 0) {
      --scan.definitionParens;
    } else if (d == '#' && !quiet && scan.definitionParens == 0 &&
               ++scan.definitionHashes == 3) {
      scan.definitionHashes = 0;
      if (!walk.block) scan.inComment = false;
      return i + 1;
    }
    scan.definitionMarks[i] = scan.marksSet = true;
  }
  if (!walk.block) scan.inComment = false;
  return i;
}

bool endsMacroScan(char next) { return next == 'c' || next == 'e' || next == 'i' || next == 'u'; }

// A reference at `at` was replaced by text `delta` characters longer (or shorter): the marks
// of the characters after it move with them, so that a definition later on the line stays
// marked where it now stands. The reference itself is never marked.
void shiftMarks(ExpansionScanState& scan, int at, int oldLength, int delta) {
  if (!scan.marksSet || delta == 0) return;
  unsigned char* marks = scan.definitionMarks.data();
  int from = at + 1;
  if (delta > 0) {
    std::memmove(marks + from + delta, marks + from, oldLength - from);
    std::memset(marks + from, 0, delta);
  } else {
    std::memmove(marks + from, marks + from - delta, oldLength - from + delta);
    std::memset(marks + oldLength + delta, 0, -delta);
  }
}

}  // namespace

ErrorCode expandMacroCalls(RunContext& run) {
  SourceCursor& cursor = run.cursor;
  ExpansionScanState& scan = run.scan;
  char* line = cursor.line;
  scan.lineStartedInComment = scan.inComment;
  MacroWalk walk;
  walk.block = scan.inComment;
  ExpansionNesting nesting;  // how deep the walk is inside replacements
  int i = cursor.pos;
  while (line[i] != '\0') {
    // Outside a definition only these characters change anything: jump to the next one.
    if (scan.definitionHashes == 0) {
      i += static_cast<int>(std::strcspn(line + i, "$#*/;\n>"));
      if (line[i] == '\0') break;
    }
    char c = line[i];
    if (scan.inComment) {
      if (walk.allow && scan.definitionHashes > 0) {
        i = scanDefinition(scan, walk, line, i);
      } else {
        trackComment(scan, walk, line, i);
        ++i;
      }
    } else if (walk.allow && (c == '#' || scan.definitionHashes > 0)) {
      if (scan.definitionHashes > 0) {
        i = scanDefinition(scan, walk, line, i);
      } else if (endsMacroScan(line[i + 1])) {
        scan.definitionHashes = 0;
        cursor.pos = 0;
        return kOk;
      } else {
        scan.definitionHashes = 1;
        scan.definitionParens = 0;
        scan.definitionMarks[i] = scan.marksSet = true;
        i = scanDefinition(scan, walk, line, i + 1);
      }
    } else if (c == '$' && scan.definitionHashes == 0) {
      int pos = i + 1;
      ErrorCode code = run.hooks.expandMacroCall ? run.hooks.expandMacroCall(run, line, pos, nesting) : kOk;
      if (code > 0) {
        cursor.pos = pos;
        return code;
      }
      i = pos;
    } else {
      trackComment(scan, walk, line, i);
      ++i;
    }
  }
  if (!walk.block) scan.inComment = false;
  cursor.pos = 0;
  return kOk;
}

ErrorCode expandConstants(RunContext& run) {
  SourceCursor& cursor = run.cursor;
  ExpansionScanState& scan = run.scan;
  char* line = cursor.line;
  bool inComment = scan.lineStartedInComment;
  bool block = inComment;
  int i = cursor.pos;
  while (line[i] != '\0') {
    // Only references and comment marks matter here: jump to the next one.
    i += static_cast<int>(std::strcspn(line + i, "~*/;"));
    if (line[i] == '\0') break;
    char c = line[i];
    char next = line[i + 1];
    if (c == '~' && !inComment && !scan.definitionMarks[i]) {
      int pos = i + 1;
      int oldLength = static_cast<int>(std::strlen(line));
      ErrorCode code = run.hooks.expandConstantRef ? run.hooks.expandConstantRef(run, pos) : kOk;
      if (code > 0) {
        cursor.pos = pos;
        return code;
      }
      shiftMarks(scan, i, oldLength, static_cast<int>(std::strlen(line)) - oldLength);
      i = pos;
      continue;
    }
    if (c == '*' && next == '/') {
      inComment = block = false;
    } else if (c == '/' && next == '*') {
      inComment = block = true;
    } else if (c == ';') {
      inComment = true;
    }
    ++i;
  }
  scan.inComment = block ? inComment : false;
  cursor.pos = 0;
  return kOk;
}

}  // namespace velk::source

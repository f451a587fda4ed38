#include "source/expansion_hooks.h"

#include <algorithm>
#include <cstring>

#include "source/comment_lexer.h"
#include "source/cursor.h"
#include "source/read_hooks.h"

namespace velk::source {
namespace {

// Per-line state of the macro walk.
struct MacroWalk {
  bool allow = true;  // a "#" may still open a macro definition on this line
};

// Steps over the character at line[i] (a comment mark whole): returns the characters taken. A
// ">" ends the chance of a definition on this line. The ">" counts wherever it stands: no
// column is treated differently, so text after a pass-through mark is never taken for a
// definition.
int trackComment(ExpansionScanState& scan, MacroWalk& walk, const char* line, int i) {
  if (line[i] == '>') walk.allow = false;
  return source::stepComment(scan.comments, line, i);
}

// The marks before `end` may be set.
void markedUpTo(ExpansionScanState& scan, int end) {
  scan.marksEnd = std::max(scan.marksEnd, static_cast<size_t>(end));
}

// Walks the characters of an open macro definition from `i`, marking them, until the line
// ends or the definition's third "#" outside comments is met. Returns the index at which the
// main walk resumes. A "#" between parameter names in the definition's parentheses is a
// separator, not one of the three marks.
int scanDefinition(ExpansionScanState& scan, const char* line, int i) {
  // Every character walked is marked, the third "#" excepted: one run, marked at the end.
  int start = i;
  int resume = -1;
  while (line[i] != '\0') {
    char d = line[i];
    bool quiet = inComment(scan.comments);
    bool inParameters = scan.definitionHashes == 1 && !quiet;
    if (quiet || isCommentStart(line, i)) {
      i += stepComment(scan.comments, line, i);
      continue;
    }
    if (inParameters && d == '(') {
      ++scan.definitionParens;
    } else if (inParameters && d == ')' && scan.definitionParens > 0) {
      --scan.definitionParens;
    } else if (d == '#' && scan.definitionParens == 0 && ++scan.definitionHashes == 3) {
      scan.definitionHashes = 0;
      resume = i + 1;
      break;
    }
    ++i;
  }
  if (i > start) {
    std::memset(scan.definitionMarks.data() + start, 1, static_cast<size_t>(i - start));
    markedUpTo(scan, i);
  }
  return resume < 0 ? i : resume;
}

bool endsMacroScan(char next) { return next == 'c' || next == 'e' || next == 'i' || next == 'u'; }

// A reference at `at` was replaced by text `delta` characters longer (or shorter): the marks
// of the characters after it move with them, so that a definition later on the line stays
// marked where it now stands. The reference itself is never marked.
void shiftMarks(ExpansionScanState& scan, int at, int oldLength, int delta) {
  if (scan.marksEnd == 0 || delta == 0) return;
  unsigned char* marks = scan.definitionMarks.data();
  int from = at + 1;
  if (delta > 0) {
    std::memmove(marks + from + delta, marks + from, oldLength - from);
    std::memset(marks + from, 0, delta);
    scan.marksEnd += static_cast<size_t>(delta);
  } else {
    std::memmove(marks + from, marks + from - delta, oldLength - from + delta);
    std::memset(marks + oldLength + delta, 0, -delta);
  }
}

}  // namespace

ErrorCode expandMacroCalls(LineReader& reader) {
  SourceCursor& cursor = reader.cursor;
  ExpansionScanState& scan = reader.scan;
  char* line = cursor.line;
  scan.lineStart = scan.comments;
  MacroWalk walk;
  ExpansionNesting nesting;  // how deep the walk is inside replacements
  int i = cursor.pos;
  while (line[i] != '\0') {
    // Outside a definition only these characters change anything: jump to the next one.
    if (scan.definitionHashes == 0) {
      i += static_cast<int>(std::strcspn(line + i, "$#*/;\n>"));
      if (line[i] == '\0') break;
    }
    char c = line[i];
    if (inComment(scan.comments)) {
      if (walk.allow && scan.definitionHashes > 0)
        i = scanDefinition(scan, line, i);
      else
        i += trackComment(scan, walk, line, i);
    } else if (walk.allow && (c == '#' || scan.definitionHashes > 0)) {
      if (scan.definitionHashes > 0) {
        i = scanDefinition(scan, line, i);
      } else if (endsMacroScan(line[i + 1])) {
        scan.definitionHashes = 0;
        cursor.pos = 0;
        return kOk;
      } else {
        scan.definitionHashes = 1;
        scan.definitionParens = 0;
        scan.definitionMarks[i] = true;
        markedUpTo(scan, i + 1);
        i = scanDefinition(scan, line, i + 1);
      }
    } else if (c == '$' && scan.definitionHashes == 0) {
      int pos = i + 1;
      ErrorCode code = reader.hooks.expandMacroCall ? reader.hooks.expandMacroCall(reader, line, pos, nesting) : kOk;
      if (code > 0) {
        cursor.pos = pos;
        return code;
      }
      i = pos;
    } else {
      i += trackComment(scan, walk, line, i);
    }
  }
  endCommentLine(scan.comments);
  cursor.pos = 0;
  return kOk;
}

ErrorCode expandConstants(LineReader& reader) {
  SourceCursor& cursor = reader.cursor;
  ExpansionScanState& scan = reader.scan;
  char* line = cursor.line;
  CommentLexer comments = scan.lineStart;
  int i = cursor.pos;
  while (line[i] != '\0') {
    // Only references and comment marks matter here: jump to the next one.
    i += static_cast<int>(std::strcspn(line + i, "~*/;\n"));
    if (line[i] == '\0') break;
    if (line[i] == '~' && !inComment(comments) && !scan.definitionMarks[i]) {
      int pos = i + 1;
      // Only marks of a definition on the line move; the hook leaves them alone, and a line
      // without any is not measured.
      bool marked = scan.marksEnd > 0;
      int oldLength = marked ? static_cast<int>(std::strlen(line)) : 0;
      ErrorCode code = reader.hooks.expandConstantRef ? reader.hooks.expandConstantRef(reader, pos) : kOk;
      if (code > 0) {
        cursor.pos = pos;
        return code;
      }
      if (marked) shiftMarks(scan, i, oldLength, static_cast<int>(std::strlen(line)) - oldLength);
      i = pos;
      continue;
    }
    i += stepComment(comments, line, i);
  }
  endCommentLine(comments);
  scan.comments = comments;
  cursor.pos = 0;
  return kOk;
}

}  // namespace velk::source

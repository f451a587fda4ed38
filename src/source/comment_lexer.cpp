#include "source/comment_lexer.h"

namespace velk::source {
namespace {

enum class Mark { None, OpenBlock, CloseBlock, OpenLine };

// What the pair (c, next) begins for a walk in `lexer`'s state. Inside a ";" comment nothing
// but the line's end counts; inside a block comment only "/*" (one level deeper) and "*/".
Mark markAt(const CommentLexer& lexer, char c, char next) {
  if (lexer.lineComment) return Mark::None;
  if (c == '/' && next == '*') return Mark::OpenBlock;
  if (lexer.blockDepth > 0) return c == '*' && next == '/' ? Mark::CloseBlock : Mark::None;
  return c == ';' ? Mark::OpenLine : Mark::None;
}

bool endsLine(char c) { return c == '\n' || c == '\r'; }

// Takes the mark or the plain character `c`: true when it was a block mark (two characters).
bool take(CommentLexer& lexer, char c, char next) {
  switch (markAt(lexer, c, next)) {
    case Mark::OpenBlock:
      ++lexer.blockDepth;
      return true;
    case Mark::CloseBlock:
      --lexer.blockDepth;
      return true;
    case Mark::OpenLine:
      lexer.lineComment = true;
      return false;
    case Mark::None:
      if (endsLine(c)) lexer.lineComment = false;
      return false;
  }
  return false;
}

}  // namespace

int stepCommentByte(CommentLexer& lexer, const char* text, int i) {
  char c = text[i];
  lexer.pending = 0;
  if (c == '\0') return 1;
  return take(lexer, c, text[i + 1]) ? 2 : 1;
}

void feedCommentByte(CommentLexer& lexer, char c) {
  char pending = lexer.pending;
  lexer.pending = 0;
  // A "/" or "*" held back is taken with this byte when the two make a mark; taken alone it
  // changed nothing, as neither is a mark by itself.
  if (pending && take(lexer, pending, c)) return;
  take(lexer, c, '\0');
  if (c == '/' || c == '*') lexer.pending = c;
}

bool isCommentStart(const char* text, int i, int& kind) {
  CommentLexer outside;
  Mark mark = markAt(outside, text[i], text[i] ? text[i + 1] : '\0');
  if (mark == Mark::None) return false;
  kind = mark == Mark::OpenLine ? 0 : 1;
  return true;
}

}  // namespace velk::source

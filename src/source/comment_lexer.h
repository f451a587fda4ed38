#pragma once
// The one lexer of comments: ";" comments to the end of their line (or to a line feed of an
// expanded macro body) and "/*" ... "*/" comments, which nest and may span lines. Every pass
// that must know whether a place is inside a comment walks its text through it: the reader,
// the macro and constant hooks, #define bodies, false #if sections, the include pass and the
// value reader.

namespace velk::source {

// Where a walk through a text stands among comments, carried from character to character and
// from line to line.
struct CommentLexer {
  int blockDepth = 0;        // "/*" comments open, nested
  bool lineComment = false;  // inside a ";" comment, up to the end of its line
  char pending = 0;          // feedComment: a "/" or "*" that may begin a mark with the next byte
};

// Whether the walk is inside a comment: the next character, unless it is one of a mark's, is
// comment text.
inline bool inComment(const CommentLexer& lexer) { return lexer.blockDepth > 0 || lexer.lineComment; }

// The bytes that can change where a walk stands: those of the marks, and the line ends.
inline bool isCommentByte(char c) { return c == '/' || c == '*' || c == ';' || c == '\n' || c == '\r'; }

// Steps over the character at text[i] of a zero-terminated text, a comment mark ("/*", "*/")
// taken whole: returns the number of characters taken, 2 for a mark, else 1 (also at the end).
int stepCommentByte(CommentLexer& lexer, const char* text, int i);
inline int stepComment(CommentLexer& lexer, const char* text, int i) {
  if (isCommentByte(text[i])) return stepCommentByte(lexer, text, i);
  // Any other character, and the end, is one character of whatever the walk is in.
  lexer.pending = 0;
  return 1;
}

// feedComment for one of the bytes isCommentByte names.
void feedCommentByte(CommentLexer& lexer, char c);

// The same walk one byte at a time, for a pass that reads a stream: a mark is recognised at
// its second byte. A line feed or a carriage return ends the line. Any other byte only
// settles a "/" or "*" held back as a plain character; the passes feed most of their text
// here, so that case stays inline.
inline void feedComment(CommentLexer& lexer, char c) {
  if (c == '\n' || c == '\r') {
    // Neither makes a mark with a "/" or "*" held back; the line's end ends a ";" comment.
    lexer.lineComment = false;
    lexer.pending = 0;
  } else if (isCommentByte(c)) {
    feedCommentByte(lexer, c);
  } else {
    lexer.pending = 0;
  }
}

// The line has ended: a ";" comment ends with it; a block comment goes on.
inline void endCommentLine(CommentLexer& lexer) {
  lexer.lineComment = false;
  lexer.pending = 0;
}

// Whether a comment starts at text[i], outside any comment: kind 0 for ";", 1 for "/*".
bool isCommentStart(const char* text, int i, int& kind);
inline bool isCommentStart(const char* text, int i) {
  char c = text[i];
  return c == ';' || (c == '/' && text[i + 1] == '*');
}

}  // namespace velk::source

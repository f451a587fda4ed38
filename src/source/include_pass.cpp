#include "source/include_pass.h"

#include <sys/stat.h>

#include <string>

#include "diagnostics/report.h"
#include "driver/run_context.h"
#include "source/cursor.h"

namespace velk::source {
namespace {

// The pass copies the whole input byte by byte; the streams belong to this thread alone, so
// the unlocked forms spare a lock per byte.
int readByte(FILE* in) { return getc_unlocked(in); }
void writeByte(int c, FILE* out) { putc_unlocked(c, out); }

// Comment state of one file being copied; each included file starts afresh.
struct CopyState {
  int previous = ' ';        // the previous character copied
  bool lineComment = false;  // inside a ";" comment or a pass-through line
  int blockDepth = 0;        // depth of nested block comments
};

void noteCopied(CopyState& state, int c) {
  if (c == ';' || c == '>') {
    state.lineComment = state.previous != '/';
  } else if (c == '*' && state.previous == '/') {
    ++state.blockDepth;
  } else if (c == '/' && state.previous == '*' && state.blockDepth > 0) {
    --state.blockDepth;
  } else if (c == '\n') {
    state.lineComment = false;
  }
  state.previous = c;
}

// Reads the name between the two "|" marks; line feeds count towards the limit but are dropped.
// Returns 0, or 999 after the too-long message.
int readIncludeName(RunContext& run, FILE* in, std::string& name) {
  int count = 0;
  for (int c = readByte(in); c != EOF && c != '|'; c = readByte(in)) {
    if (++count >= kMaxIncludeNameLength + 1) {
      diagnostics::printMessage(run, "\nERROR: Include filename has exceeded maximum");
      diagnostics::printMessage(run, "\nlength of %d characters.\n\n", {kMaxIncludeNameLength});
      return 999;
    }
    if (c != '\n') name.push_back(static_cast<char>(c));
  }
  return 0;
}

// A folder can be opened on some systems but yields no text; it counts as a file that cannot
// be opened, so that the user hears about the wrong name.
FILE* openForReading(const std::string& name) {
  FILE* stream = std::fopen(name.c_str(), "r");
  struct stat status;
  if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

// After "#include": white space, "|name|", then the named file copied in place.
int includeFile(RunContext& run, FILE* in, FILE* out, int& includeCount) {
  int c = readByte(in);
  while (c != EOF && isWhite(static_cast<char>(c))) c = readByte(in);
  if (c != '|') {
    diagnostics::printMessage(run, "\n\nInclude filename must be preceeded by a |.\n");
    return 1;
  }
  std::string name;
  if (int code = readIncludeName(run, in, name); code) return code;
  FILE* included = openForReading(name);
  if (!included) {
    diagnostics::printMessage(run, "\nBad include file name: \"%s\"\n\n", {name});
    return 999;
  }
  diagnostics::printMessage(run, "\n\tOpening include file \"%s\"...", {name});
  int code = copyWithIncludes(run, included, out, includeCount);
  std::fclose(included);
  return code;
}

}  // namespace

int copyWithIncludes(RunContext& run, FILE* in, FILE* out, int& includeCount) {
  int earlier = includeCount++;
  if (earlier >= kMaxIncludeFiles) {
    diagnostics::printMessage(run, "\n\nToo many embedded include files! (Max = %d)\n", {kMaxIncludeFiles});
    return 1;
  }
  static constexpr char kDirective[] = "include";
  CopyState state;
  for (int c = readByte(in); c != EOF; c = readByte(in)) {
    if (c != '#' || state.lineComment || state.blockDepth > 0) {
      writeByte(c, out);
      noteCopied(state, c);
      continue;
    }
    // A "#" outside comments: match "include" character by character.
    int matched = 0;
    int next = 0;
    while (kDirective[matched] && (next = readByte(in)) == kDirective[matched]) ++matched;
    if (kDirective[matched]) {
      writeByte('#', out);
      std::fwrite(kDirective, 1, matched, out);
      if (next == EOF) return 0;
      writeByte(next, out);
      state.previous = next;
      continue;
    }
    if (int code = includeFile(run, in, out, includeCount); code) return code;
    state.previous = '|';
  }
  return 0;
}

}  // namespace velk::source

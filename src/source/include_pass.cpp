#include "source/include_pass.h"

#include <array>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "platform/files.h"
#include "run/run_context.h"
#include "source/cursor.h"

namespace velk::source {
namespace {

// The input of one file, read in large pieces: most of a score is text the pass only copies,
// and that is written out a run at a time instead of a byte at a time.
struct ByteSource {
  FILE* in;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(size_t(1) << 16);
  size_t pos = 0;
  size_t length = 0;
};

int readByte(ByteSource& source) {
  if (source.pos == source.length) {
    source.length = std::fread(source.buffer.data(), 1, source.buffer.size(), source.in);
    source.pos = 0;
    if (source.length == 0) return EOF;
  }
  return source.buffer[source.pos++];
}

void writeByte(int c, FILE* out) { putc_unlocked(c, out); }

// Characters that change the pass's comment state or may open a directive.
constexpr auto kMarkers = [] {
  std::array<bool, 256> markers{};
  for (unsigned char c : {'#', ';', '>', '*', '/', '\n'}) markers[c] = true;
  return markers;
}();

bool isMarker(unsigned char c) { return kMarkers[c]; }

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
ErrorCode readIncludeName(RunContext& run, ByteSource& in, std::string& name) {
  int count = 0;
  for (int c = readByte(in); c != EOF && c != '|'; c = readByte(in)) {
    if (++count >= kMaxIncludeNameLength + 1) {
      diagnostics::printMessage(run, "\nERROR: Include filename has exceeded maximum");
      diagnostics::printMessage(run, "\nlength of %d characters.\n\n", {kMaxIncludeNameLength});
      return kSelfReported;
    }
    if (c != '\n') name.push_back(static_cast<char>(c));
  }
  return kOk;
}

// After "#include": white space, "|name|", then the named file copied in place.
ErrorCode includeFile(RunContext& run, ByteSource& in, FILE* out, int& includeCount) {
  int c = readByte(in);
  while (c != EOF && isWhite(static_cast<char>(c))) c = readByte(in);
  if (c != '|') {
    diagnostics::printMessage(run, "\n\nInclude filename must be preceeded by a |.\n");
    return kSelfReported;
  }
  std::string name;
  if (ErrorCode code = readIncludeName(run, in, name); code) return code;
  // A folder counts as a file that cannot be opened, so that the user hears about the wrong name.
  FILE* included = platform::openFile(name, "r");
  if (!included) {
    diagnostics::printMessage(run, "\nBad include file name: \"%s\"\n\n", {name});
    return kSelfReported;
  }
  // An informational note, which -s silences for MIDI output; the score's screen text keeps it.
  if (!(run.settings.silent && run.settings.midiOutput))
    diagnostics::printMessage(run, "\n\tOpening include file \"%s\"...", {name});
  ErrorCode code = copyWithIncludes(run, included, out, includeCount);
  std::fclose(included);
  return code;
}

}  // namespace

ErrorCode copyWithIncludes(RunContext& run, FILE* file, FILE* out, int& includeCount) {
  int earlier = includeCount++;
  if (earlier >= kMaxIncludeFiles) {
    diagnostics::printMessage(run, "\n\nToo many embedded include files! (Max = %d)\n", {kMaxIncludeFiles});
    return kSelfReported;
  }
  static constexpr char kDirective[] = "include";
  CopyState state;
  ByteSource in{file};
  for (;;) {
    // A run of plain characters is copied as it stands; only its last one is remembered.
    size_t plainStart = in.pos;
    while (in.pos < in.length && !isMarker(in.buffer[in.pos])) ++in.pos;
    if (in.pos > plainStart) {
      std::fwrite(in.buffer.data() + plainStart, 1, in.pos - plainStart, out);
      state.previous = in.buffer[in.pos - 1];
    }
    int c = readByte(in);
    if (c == EOF) break;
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
      if (next == EOF) return kOk;
      writeByte(next, out);
      state.previous = next;
      continue;
    }
    if (ErrorCode code = includeFile(run, in, out, includeCount); code) return code;
    state.previous = '|';
  }
  return kOk;
}

}  // namespace velk::source

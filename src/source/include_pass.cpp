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

// Bytes written to the combined text, counted against its limit.
void writeBytes(RunContext& run, FILE* out, const void* bytes, size_t count) {
  std::fwrite(bytes, 1, count, out);
  run.combinedBytes += count;
}

void writeByte(RunContext& run, int c, FILE* out) {
  std::putc(c, out);
  ++run.combinedBytes;
}

bool overLimit(const RunContext& run) { return run.combinedBytes > kMaxCombinedBytes; }

ErrorCode combinedTextTooLong(RunContext& run) {
  diagnostics::printMessage(run, "\nERROR: The input with its include files exceeds %d bytes.\n\n",
                            {kMaxCombinedBytes});
  return kSelfReported;
}

// The start of a file's text: a UTF-8 byte-order mark is passed over; UTF-16 text (which
// would read as spaces and NUL bytes) is refused.
ErrorCode readTextStart(RunContext& run, ByteSource& in, const std::string& name) {
  in.length = std::fread(in.buffer.data(), 1, 3, in.in);
  const unsigned char* b = in.buffer.data();
  if (in.length == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) in.pos = 3;
  if (in.length >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    diagnostics::printMessage(run, "\nERROR: \"%s\" is UTF-16 text: save it as UTF-8 and run again.\n\n",
                              {name});
    return kSelfReported;
  }
  return kOk;
}

// Characters that change the pass's comment state or may open a directive.
constexpr auto kMarkers = [] {
  std::array<bool, 256> markers{};
  for (unsigned char c : {'#', ';', '>', '*', '/', '\n', '\r'}) markers[c] = true;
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
  } else if (c == '\n' || c == '\r') {  // a lone CR ends a line too
    state.lineComment = false;
  }
  state.previous = c;
}

// Reads the name between the two "|" marks; line feeds count towards the limit but are dropped.
// Returns 0, or 999 after the too-long message.
ErrorCode readIncludeName(RunContext& run, ByteSource& in, std::string& name) {
  int count = 0;
  const int longest = kMaxIncludeNameLength;
  for (int c = readByte(in); c != EOF && c != '|'; c = readByte(in)) {
    if (++count >= longest + 1) {
      diagnostics::printMessage(run, "\nERROR: Include filename has exceeded maximum");
      diagnostics::printMessage(run, "\nlength of %d characters.\n\n", {longest});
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
  FILE* included = platform::openFile(name, "rb");
  if (!included) {
    diagnostics::printMessage(run, "\nBad include file name: \"%s\"\n\n", {name});
    return kSelfReported;
  }
  // A device never ends (/dev/zero) or waits for a keyboard: it is no file to include.
  if (platform::kindOfStream(included) == platform::FileKind::Device) {
    std::fclose(included);
    diagnostics::printMessage(run, "\nERROR: Include file \"%s\" is a device, not a file.\n\n", {name});
    return kSelfReported;
  }
  run.files.readFiles.push_back(platform::identifyStream(included));
  diagnostics::printMessage(run, "\n\tOpening include file \"%s\"...", {name});
  ErrorCode code = copyWithIncludes(run, included, name, out, includeCount);
  std::fclose(included);
  return code;
}

}  // namespace

ErrorCode copyWithIncludes(RunContext& run, FILE* file, const std::string& name, FILE* out,
                           int& includeCount) {
  int earlier = includeCount++;
  if (earlier >= kMaxIncludeFiles) {
    diagnostics::printMessage(run, "\n\nToo many embedded include files! (Max = %d)\n", {kMaxIncludeFiles});
    return kSelfReported;
  }
  static constexpr char kDirective[] = "include";
  CopyState state;
  ByteSource in{file};
  if (ErrorCode code = readTextStart(run, in, name); code) return code;
  for (;;) {
    if (overLimit(run)) return combinedTextTooLong(run);
    // A run of plain characters is copied as it stands; only its last one is remembered.
    size_t plainStart = in.pos;
    while (in.pos < in.length && !isMarker(in.buffer[in.pos])) ++in.pos;
    if (in.pos > plainStart) {
      writeBytes(run, out, in.buffer.data() + plainStart, in.pos - plainStart);
      state.previous = in.buffer[in.pos - 1];
    }
    int c = readByte(in);
    if (c == EOF) break;
    if (c != '#' || state.lineComment || state.blockDepth > 0) {
      writeByte(run, c, out);
      noteCopied(state, c);
      continue;
    }
    // A "#" outside comments: match "include" character by character.
    int matched = 0;
    int next = 0;
    while (kDirective[matched] && (next = readByte(in)) == kDirective[matched]) ++matched;
    if (kDirective[matched]) {
      writeByte(run, '#', out);
      writeBytes(run, out, kDirective, matched);
      if (next == EOF) return kOk;
      writeByte(run, next, out);
      state.previous = next;
      continue;
    }
    if (ErrorCode code = includeFile(run, in, out, includeCount); code) return code;
    state.previous = '|';
  }
  return kOk;
}

}  // namespace velk::source

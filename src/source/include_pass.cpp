#include "source/include_pass.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "platform/file_system.h"
#include "platform/file_watch.h"
#include "platform/stream.h"
#include "source/comment_lexer.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::source {
namespace {

// The records of one include pass.
struct IncludeWalk {
  const IncludeSources& sources;    // where files are opened, and what is noted of them
  diagnostics::Reporter& reporter;  // its messages and the line map it fills
};

// The input of one file, read in large pieces: most of a score is text the pass only copies,
// and that is written out a run at a time instead of a byte at a time.
// buffer[length] is always a line feed, which ends the scan of a plain run without a test of
// the length at every byte.
struct ByteSource {
  platform::Source& in;
  std::vector<unsigned char> buffer = std::vector<unsigned char>((size_t(1) << 16) + 1, '\n');
  size_t pos = 0;
  size_t length = 0;
};

// readByte at the end of the buffer: reads the next piece and gives its first byte.
int readPiece(ByteSource& source) {
  source.length = platform::readBytes(source.in, reinterpret_cast<char*>(source.buffer.data()), source.buffer.size() - 1);
  source.buffer[source.length] = '\n';
  source.pos = 0;
  if (source.length == 0) return EOF;
  return source.buffer[source.pos++];
}

inline int readByte(ByteSource& source) {
  if (source.pos == source.length) return readPiece(source);
  return source.buffer[source.pos++];
}

// What the pass can know of the #if sections around the text it copies, so that an include
// in a section the reader will leave out is not looked up (a missing file there is no
// error). Only a condition that is a plain number is known this early: a macro or a constant
// gets its value when the reader reaches it, so the includes of such a section are looked up
// as they always were. The pass follows the reader's rules: #if(, #else and #endif count at
// the start of a line (after white space), and inside a section left out wherever they stand
// outside the comments the reader sees there.
struct KnownSections {
  enum Kind : char { kTrue, kUnknown, kFalse, kElse };
  std::vector<Kind> open;         // each #if open around the text: its condition, or kElse
  bool skipping = false;          // in a section the reader leaves out
  bool skippingIfBranch = false;  // ... the #if branch of a 0, which its #else ends
  int nested = 0;                 // #if's opened inside the section left out
  CommentLexer comments;          // the reader's comments there
};

void startSkipping(KnownSections& sections, bool ifBranch) {
  sections.skipping = true;
  sections.skippingIfBranch = ifBranch;
  sections.nested = 0;
  sections.comments = {};
}

// One byte of a section left out, for the comments the reader sees there.
void noteSkipped(KnownSections& sections, int c) { feedComment(sections.comments, static_cast<char>(c)); }

// White space as the reader skips it before a conditional and inside its "()": byte 0xFF
// reads as a space there.
bool blankInLine(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0xFF; }

// Where the combined text stands: its current line, and whether that line has had a byte.
struct CombinedText {
  platform::Stream& out;
  int64_t line = 1;         // the combined line being written, as the line reader counts them
  bool atLineStart = true;  // the line has no byte yet
  bool afterCR = false;     // the last byte was a carriage return (a line feed joins its end)
  int64_t bytes = 0;        // bytes written so far, against kMaxCombinedBytes
  bool lineBlank = true;    // the line has only white space so far, as the reader sees it
  KnownSections sections{};  // the #if sections around the text being written
};

// One file being copied: its place in the line map and the line it is on.
struct SourceFile {
  int index;            // in pass.reporter.lineMap.files
  int64_t line = 1;     // its own line being copied
  std::string folder;   // where it was found, for the include files it names
};

// The first byte of a combined line names the file the line belongs to; a new run of the map
// begins where that does not continue the run before.
void startLine(IncludeWalk& pass, CombinedText& text, const SourceFile& file) {
  std::vector<diagnostics::LineRun>& runs = pass.reporter.lineMap.runs;
  bool continues = !runs.empty() && runs.back().file == file.index &&
                   runs.back().firstOwn + (text.line - runs.back().firstCombined) == file.line;
  if (!continues) runs.push_back({text.line, file.index, file.line});
  text.atLineStart = false;
}

// Bytes without a line end, counted against the limit of the combined text.
void writeBytes(IncludeWalk& pass, CombinedText& text, const SourceFile& file, const void* bytes,
                size_t count) {
  if (count == 0) return;
  if (text.atLineStart) startLine(pass, text, file);
  const unsigned char* data = static_cast<const unsigned char*>(bytes);
  platform::putBytes(text.out, reinterpret_cast<const char*>(data), count);
  text.bytes += static_cast<int64_t>(count);
  text.afterCR = false;
  // Only white space is looked at: a line seldom starts with much of it.
  for (size_t k = 0; text.lineBlank && k < count; ++k) text.lineBlank = blankInLine(data[k]);
  // A run of plain characters holds none that opens or closes a comment; its last one ends
  // a "/" or "*" before it.
  if (text.sections.skipping) noteSkipped(text.sections, data[count - 1]);
}

// Whether byte `c` ends a line: a line feed, a lone carriage return or a CR LF (whose line
// feed joins the end the carriage return made). `afterCR` follows the bytes seen.
bool endsLine(bool& afterCR, int c) {
  bool ends = c == '\r' || (c == '\n' && !afterCR);
  afterCR = c == '\r';
  return ends;
}

// One byte, which may end a line.
inline void writeByte(IncludeWalk& pass, CombinedText& text, SourceFile& file, int c) {
  bool joinsEnd = c == '\n' && text.afterCR;
  if (text.atLineStart && !joinsEnd) startLine(pass, text, file);
  platform::putChar(text.out, static_cast<char>(c));
  ++text.bytes;
  if (text.sections.skipping) noteSkipped(text.sections, c);
  if (endsLine(text.afterCR, c)) {
    ++text.line;
    ++file.line;
    text.atLineStart = true;
    text.lineBlank = true;
  } else if (c != '\n' && !blankInLine(c)) {
    text.lineBlank = false;
  }
}

// Counts the line ends of a file's text that the pass reads but does not copy (inside a
// directive), so that the file's own line numbers stay right.
struct SkippedLines {
  bool afterCR = false;
  void note(SourceFile& file, int c) {
    if (endsLine(afterCR, c)) ++file.line;
  }
};

bool overLimit(const CombinedText& text) { return text.bytes > kMaxCombinedBytes; }

ErrorCode combinedTextTooLong(IncludeWalk& pass) {
  diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgCombinedTextTooLong, {}, {kMaxCombinedBytes});
  return kSelfReported;
}

// The start of a file's text: a UTF-8 byte-order mark is passed over; UTF-16 text (which
// would read as spaces and NUL bytes) is refused.
ErrorCode readTextStart(IncludeWalk& pass, ByteSource& in, const std::string& name) {
  // The first three bytes, which a source may hand out in more than one piece.
  char* start = reinterpret_cast<char*>(in.buffer.data());
  in.length = 0;
  while (in.length < 3) {
    size_t n = platform::readBytes(in.in, start + in.length, 3 - in.length);
    if (n == 0) break;
    in.length += n;
  }
  in.buffer[in.length] = '\n';
  const unsigned char* b = in.buffer.data();
  if (in.length == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) in.pos = 3;
  if (in.length >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgUtf16Text, {}, {name});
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
  int previous = ' ';         // the previous character copied
  CommentLexer comments;      // where the copied text stands among comments
  bool passThrough = false;   // on a pass-through line (from a ">"), up to its end
};

// Whether a "#" read now may open a directive: not in a comment or on a pass-through line.
bool directivesRead(const CopyState& state) { return !inComment(state.comments) && !state.passThrough; }

inline void noteCopied(CopyState& state, int c) {
  feedComment(state.comments, static_cast<char>(c));
  if (c == '>' && state.previous != '/') {
    state.passThrough = true;
  } else if (c == '\n' || c == '\r') {  // a lone CR ends a line too
    state.passThrough = false;
  }
  state.previous = c;
}

// noteCopied for a byte that is no marker: it only ends a "/" or "*" before it.
void notePlain(CopyState& state, int c) {
  state.comments.pending = 0;
  state.previous = c;
}

// Reads the name between the two "|" marks; line feeds count towards the limit but are dropped.
// Returns 0, or 999 after the too-long message.
ErrorCode readIncludeName(IncludeWalk& pass, ByteSource& in, SourceFile& file, SkippedLines& skipped,
                          std::string& name) {
  int count = 0;
  for (int c = readByte(in); c != EOF && c != '|'; c = readByte(in)) {
    if (++count > kMaxIncludeNameLength) {
      diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgIncludeNameTooLong, {}, {kMaxIncludeNameLength});
      return kSelfReported;
    }
    skipped.note(file, c);
    if (c != '\n') name.push_back(static_cast<char>(c));
  }
  return kOk;
}

ErrorCode copyFile(IncludeWalk& pass, CombinedText& text, platform::Source& stream, SourceFile& file,
                   const std::string& name, int& includeCount);

// The folder part of `path`, with its "/", or "" for a name without one.
std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Adds file `name`, found as `path`, to the line map: the record for copying it.
SourceFile addSourceFile(IncludeWalk& pass, const std::string& name, const std::string& path) {
  int index = diagnostics::addFile(pass.reporter.lineMap, name, path);
  return SourceFile{index, 1, folderOf(path)};
}

// Opens include file `name`: as given, and for a relative name that is not found there, next
// to the file that names it. `tried` lists the names tried. 0 when one opened, kNotAFile for a
// device, a FIFO or a socket (never opened), another value when none opened.
int openInclude(platform::FileSystem& system, const std::string& name, const SourceFile& from,
                std::string& path, std::vector<std::string>& tried, platform::Source& source,
                platform::FileIdentity& identity, platform::FileKind& kind) {
  path = name;
  tried.push_back(name);
  int result = system.openInput(system.state, name, source, identity, kind);
  if (result == 0 || result == platform::kNotAFile) return result;
  bool relative = !name.empty() && name[0] != '/';
  if (!relative || from.folder.empty()) return result;
  path = from.folder + name;
  tried.push_back(path);
  return system.openInput(system.state, path, source, identity, kind);
}

// The place of an error about the include directive on the current line of `file`, which
// names that line as every error does. The line is entered in the line map first, in case
// nothing of it has been copied yet.
diagnostics::MessagePlace includeErrorPlace(IncludeWalk& pass, CombinedText& text, const SourceFile& file) {
  if (text.atLineStart) startLine(pass, text, file);
  return diagnostics::echoedLater(text.line);
}

ErrorCode badIncludeName(IncludeWalk& pass, CombinedText& text, const SourceFile& from, const std::string& name,
                         const std::vector<std::string>& tried) {
  diagnostics::MessagePlace place = includeErrorPlace(pass, text, from);
  if (tried.size() < 2) {
    diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgBadIncludeName, place, {name});
    return kSelfReported;
  }
  std::string places;
  for (size_t k = 0; k < tried.size(); ++k) places += (k ? " and \"" : "\"") + tried[k] + "\"";
  diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgBadIncludeNameTried, place, {name, places});
  return kSelfReported;
}

// After "#include": white space, "|name|", then the named file copied in place.
ErrorCode includeFile(IncludeWalk& pass, CombinedText& text, ByteSource& in, SourceFile& from,
                      int& includeCount) {
  SkippedLines skipped;
  int c = readByte(in);
  while (c != EOF && isWhite(static_cast<char>(c))) {
    skipped.note(from, c);
    c = readByte(in);
  }
  if (c != '|') {
    diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgIncludeNameWithoutBar,
                               includeErrorPlace(pass, text, from));
    return kSelfReported;
  }
  std::string name;
  if (ErrorCode code = readIncludeName(pass, in, from, skipped, name); code) return code;
  // A folder counts as a file that cannot be opened, so that the user hears about the wrong name.
  std::string path;
  std::vector<std::string> tried;
  platform::Source included;
  platform::FileIdentity identity;
  platform::FileKind kind = platform::FileKind::Missing;
  int opened = openInclude(pass.sources.system, name, from, path, tried, included, identity, kind);
  if (opened != 0 && opened != platform::kNotAFile) {
    // -w waits for a missing file under every name tried.
    if (pass.sources.watched)
      for (const std::string& t : tried) pass.sources.watched->push_back({t, true, {}});
    return badIncludeName(pass, text, from, name, tried);
  }
  // -w watches the file from the version opened here, so that a save while the run reads it
  // is seen once the run is done.
  if (pass.sources.watched) pass.sources.watched->push_back({path, true, platform::stampOfPath(path)});
  // A device never ends (/dev/zero) or waits for a keyboard, and a FIFO waits for a writer:
  // neither is a file to include, and neither is opened.
  if (kind == platform::FileKind::Device) {
    diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgIncludeIsDevice, {}, {name});
    return kSelfReported;
  }
  if (opened == platform::kNotAFile) {
    diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgIncludeIsFifo, {}, {name});
    return kSelfReported;
  }
  pass.sources.readFiles.push_back(identity);
  // An informational note, which -s silences for MIDI output; the score's screen text keeps it.
  if (!(pass.reporter.silent && pass.sources.midiOutput) && !pass.reporter.quiet)
    diagnostics::printMessage(pass.reporter, "\n\tOpening include file \"%s\"...", {name});
  SourceFile file = addSourceFile(pass, name, path);
  ErrorCode code = copyFile(pass, text, included, file, name, includeCount);
  // An include whose last line ends in a lone carriage return: a line feed completes that
  // line end, so that the parent's next byte (the line feed after the directive) is not read
  // as its second half, which would join the parent's line to the include's.
  if (code == kOk && text.afterCR) {
    platform::putChar(text.out, '\n');
    ++text.bytes;
    text.afterCR = false;
  }
  return code;
}

constexpr char kInclude[] = "include";

// The words after a "#" that the pass tells apart; none is the start of another.
constexpr const char* kDirectiveWords[] = {kInclude, "if(", "else", "endif"};

// The bytes that begin one of kDirectiveWords.
constexpr auto kWordStarts = [] {
  std::array<bool, 256> starts{};
  for (const char* word : kDirectiveWords) starts[static_cast<unsigned char>(word[0])] = true;
  return starts;
}();

// Reads the bytes after a "#" while they may still make one of kDirectiveWords, into `word`.
// True when `word` is one of them in full; otherwise `next` is the byte read after `word`
// that fits none (EOF at the end of the input).
bool readDirectiveWord(ByteSource& in, std::string& word, int& next) {
  // Most "#" begin no word at all (a definition, a macro body): its next byte settles that.
  next = readByte(in);
  if (next == EOF || !kWordStarts[static_cast<unsigned char>(next)]) return false;
  --in.pos;  // the byte just read is still in the buffer
  // The words that the bytes read so far still begin, looked at one byte further each time.
  constexpr size_t kWords = std::size(kDirectiveWords);
  std::array<bool, kWords> fits;
  fits.fill(true);
  for (size_t n = 0;; ++n) {
    next = readByte(in);
    if (next == EOF) return false;
    bool any = false;
    bool whole = false;
    for (size_t k = 0; k < kWords; ++k) {
      const char* candidate = kDirectiveWords[k];
      fits[k] = fits[k] && candidate[n] != '\0' && candidate[n] == static_cast<char>(next);
      any = any || fits[k];
      whole = whole || (fits[k] && candidate[n + 1] == '\0');
    }
    if (!any) return false;
    word.push_back(static_cast<char>(next));
    if (whole) return true;
  }
}

// Whether a "#" here may open a directive the pass acts on: an include outside comments, a
// conditional at the start of a line, or any of them inside a section left out where the
// reader sees no comment.
bool mayOpenDirective(const CombinedText& text, bool inComment) {
  const KnownSections& sections = text.sections;
  return !inComment || text.lineBlank ||
         (sections.skipping && !source::inComment(sections.comments));
}

// Copies the "#" and the `word` after it that the pass does not act on as an include, as
// the pass copied them before it knew conditionals, and gives `next` back to the input.
// False when the input ended there. Every byte copied counts for the comments around it.
bool writeWordBack(IncludeWalk& pass, CombinedText& text, SourceFile& file, CopyState& state, ByteSource& in,
                   const std::string& word, bool whole, int next, bool inComment) {
  writeByte(pass, text, file, '#');
  noteCopied(state, '#');
  size_t matched = 0;
  while (!inComment && matched < word.size() && word[matched] == kInclude[matched]) ++matched;
  writeBytes(pass, text, file, word.data(), matched);
  if (!inComment && matched == word.size() && !whole) {
    if (next == EOF) return false;
    writeByte(pass, text, file, next);
    for (char c : word) noteCopied(state, static_cast<unsigned char>(c));
    noteCopied(state, next);
    return true;
  }
  if (matched < word.size()) {
    writeByte(pass, text, file, static_cast<unsigned char>(word[matched]));
    writeBytes(pass, text, file, word.data() + matched + 1, word.size() - matched - 1);
  }
  for (char c : word) noteCopied(state, static_cast<unsigned char>(c));
  if (whole) return true;
  if (next == EOF) return false;
  --in.pos;  // the byte just read is still in the buffer
  return true;
}

bool isNumberByte(int c) {
  return isDigit(static_cast<char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// After "#if(" at the start of a line: copies white space and a number, and gives whether
// the condition is that number alone, 0 (kFalse) or another (kTrue), or something else
// (kUnknown: a macro, a constant, or what the reader will refuse). The byte after them is
// left to the input.
KnownSections::Kind readKnownCondition(IncludeWalk& pass, CombinedText& text, ByteSource& in, SourceFile& file,
                                       CopyState& state) {
  auto copy = [&](int c) {
    writeByte(pass, text, file, c);
    noteCopied(state, c);
  };
  std::string number;
  int c = readByte(in);
  for (; c != EOF && blankInLine(c); c = readByte(in)) copy(c);
  for (; c != EOF && isNumberByte(c); c = readByte(in)) {
    number.push_back(static_cast<char>(c));
    copy(c);
  }
  for (; c != EOF && blankInLine(c); c = readByte(in)) copy(c);
  if (c == EOF) return KnownSections::kUnknown;
  --in.pos;
  float value = 0;
  int pos = 0;
  if (c != ')' || number.empty() || !isDigit(number[0]) || !scanFloat(value, number.c_str(), pos) ||
      pos != static_cast<int>(number.size()))
    return KnownSections::kUnknown;
  return value == 0 ? KnownSections::kFalse : KnownSections::kTrue;
}

// A conditional word inside a section left out: the reader's rules for where it ends.
void noteSkippedWord(KnownSections& sections, const std::string& word) {
  if (word == "if(") {
    ++sections.nested;
  } else if (word == "endif") {
    if (sections.nested > 0) {
      --sections.nested;
      return;
    }
    sections.skipping = false;
    if (!sections.open.empty()) sections.open.pop_back();
  } else if (word == "else" && sections.nested == 0) {
    // The #else of a 0 starts the branch the reader reads; a second #else is refused there.
    sections.skipping = false;
    if (!sections.open.empty())
      sections.open.back() = sections.skippingIfBranch ? KnownSections::kElse : KnownSections::kUnknown;
  }
}

// What a conditional word just copied tells of the sections around the text.
void noteConditional(IncludeWalk& pass, CombinedText& text, ByteSource& in, SourceFile& file, CopyState& state,
                     const std::string& word, bool lineStart) {
  KnownSections& sections = text.sections;
  if (sections.skipping) {
    if (!inComment(sections.comments)) noteSkippedWord(sections, word);
    return;
  }
  if (!lineStart) return;
  if (word == "if(") {
    KnownSections::Kind kind = readKnownCondition(pass, text, in, file, state);
    sections.open.push_back(kind);
    if (kind == KnownSections::kFalse) startSkipping(sections, true);
  } else if (word == "else" && !sections.open.empty()) {
    KnownSections::Kind& kind = sections.open.back();
    if (kind == KnownSections::kTrue) startSkipping(sections, false);
    kind = kind == KnownSections::kTrue ? KnownSections::kFalse : KnownSections::kUnknown;
  } else if (word == "endif" && !sections.open.empty()) {
    sections.open.pop_back();
  }
}

// Copies `stream` (file `file`, named `name`) into the combined text, its include files in place.
ErrorCode copyFile(IncludeWalk& pass, CombinedText& text, platform::Source& stream, SourceFile& file,
                   const std::string& name, int& includeCount) {
  int earlier = includeCount++;
  if (earlier >= kMaxIncludeFiles) {
    diagnostics::reportMessage(pass.reporter, diagnostics::MessageId::kMsgTooManyIncludes, {}, {kMaxIncludeFiles});
    return kSelfReported;
  }
  CopyState state;
  ByteSource in{stream};
  // A file larger than the whole combined text may be is refused before a byte of it is read.
  if (stream.size > kMaxCombinedBytes - text.bytes) return combinedTextTooLong(pass);
  if (ErrorCode code = readTextStart(pass, in, name); code) return code;
  std::string word;  // the word after a "#", one string for the whole file
  for (;;) {
    if (overLimit(text)) return combinedTextTooLong(pass);
    // A run of plain characters is copied as it stands; only its last one is remembered.
    size_t plainStart = in.pos;
    const unsigned char* bytes = in.buffer.data();
    size_t end = in.pos;
    while (!isMarker(bytes[end])) ++end;  // the line feed at in.length stops it there
    in.pos = end;
    if (in.pos > plainStart) {
      writeBytes(pass, text, file, in.buffer.data() + plainStart, in.pos - plainStart);
      notePlain(state, in.buffer[in.pos - 1]);
    }
    int c = readByte(in);
    if (c == EOF) break;
    bool inComment = !directivesRead(state);
    if (c != '#' || !mayOpenDirective(text, inComment)) {
      writeByte(pass, text, file, c);
      noteCopied(state, c);
      continue;
    }
    bool lineStart = text.lineBlank;
    word.clear();
    int next = EOF;
    bool whole = readDirectiveWord(in, word, next);
    if (whole && word == kInclude && !inComment && !text.sections.skipping) {
      if (ErrorCode code = includeFile(pass, text, in, file, includeCount); code) return code;
      noteCopied(state, '|');
      continue;
    }
    if (!writeWordBack(pass, text, file, state, in, word, whole, next, inComment)) return kOk;
    if (whole) noteConditional(pass, text, in, file, state, word, lineStart);
  }
  return kOk;
}

}  // namespace

ErrorCode copyWithIncludes(const IncludeSources& sources, diagnostics::Reporter& reporter, platform::Source& in,
                           const std::string& name, platform::Stream& out, int& includeCount,
                           int64_t firstLine) {
  IncludeWalk pass{sources, reporter};
  CombinedText text{out};
  SourceFile file = addSourceFile(pass, name, name);
  file.line = firstLine;
  return copyFile(pass, text, in, file, name, includeCount);
}

}  // namespace velk::source

#include "preprocess/macros.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/report.h"
#include "preprocess/conditionals.h"
#include "preprocess/preprocessor.h"
#include "source/comment_lexer.h"
#include "source/cursor.h"
#include "source/expansion_budget.h"

namespace velk::preprocess {
namespace {

// Appends the name characters at `pos` to `name` and moves past them.
void readNameChars(const char* text, int& pos, std::string& name) {
  int end = nameEnd(text, pos);
  name.append(text + pos, end - pos);
  pos = end;
}

ErrorCode noSuchMacro(Preprocessor& run, std::string_view name) {
  std::string nearest = nearestNames(run.macros.macros, name);
  if (!nearest.empty())
    diagnostics::setHint(run.reporter, 0, diagnostics::HintId::kHintUnknownWord, {name, "macro", nearest});
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgNoSuchMacro, diagnostics::echoedLater(run.cursor.lineNumber), {name});
  return kSelfReportedLine;
}

// name -> letter ( letter | digit | "_" )*, after white space and one comment
ErrorCode readMacroName(Preprocessor& run, std::string& name) {
  source::SourceCursor& cursor = run.cursor;
  if (ErrorCode code = source::skipSpaceAndComment(run.reader); code > 0) return code;
  if (!isNameStart(cursor.line[cursor.pos])) return kBadMacroName;
  readNameChars(cursor.line, cursor.pos, name);
  return static_cast<int>(name.size()) > kMaxMacroNameLength ? nameTooLong(run, "macro", kMaxMacroNameLength) : kOk;
}

// parameter -> name, which may go on across a line break
ErrorCode readParameterName(Preprocessor& run, std::string& name) {
  source::SourceCursor& cursor = run.cursor;
  if (ErrorCode code = source::skipSpaceAndComment(run.reader); code > 0) return code;
  if (!isNameStart(cursor.line[cursor.pos])) return kBadMacroName;
  for (;;) {
    readNameChars(cursor.line, cursor.pos, name);
    if (cursor.line[cursor.pos] != '\0') break;
    ErrorCode code = source::readLine(run.reader);
    if (code > 0) return code;
    if (code < 0) break;
  }
  return static_cast<int>(name.size()) > kMaxMacroNameLength ? nameTooLong(run, "macro", kMaxMacroNameLength) : kOk;
}

ErrorCode tooManyParameters(Preprocessor& run) {
  // More parameters than a call can bind: refused rather than silently truncated.
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgTooManyParameters, diagnostics::echoedLater(run.cursor.lineNumber), {kMaxMacroParams});
  return kSelfReportedLine;
}

// parameters -> parameter ( ( "," | "'" | "#" )? parameter )* ")", after the "("
ErrorCode readParameters(Preprocessor& run, std::vector<std::string>& argNames) {
  source::SourceCursor& cursor = run.cursor;
  for (;;) {
    std::string name;
    if (ErrorCode code = readParameterName(run, name); code > 0) return code;
    if (static_cast<int>(argNames.size()) == kMaxMacroParams) return tooManyParameters(run);
    argNames.push_back(std::move(name));
    if (ErrorCode code = source::skipSpaceAndComment(run.reader); code > 0) return code;
    char c = cursor.line[cursor.pos];
    if (c == ',' || c == '\'' || c == '#') ++cursor.pos;
    if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
    if (cursor.line[cursor.pos] == ')') {
      ++cursor.pos;
      return kOk;
    }
  }
}

ErrorCode bodyTooLong(Preprocessor& run) {
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgMacroBodyTooLong, diagnostics::echoedLater(run.cursor.lineNumber), {kMaxMacroBodyLength + 1});
  return kSelfReportedLine;
}

// Copies body text up to the next "#" outside comments, across lines; comments are kept.
ErrorCode readBodyText(Preprocessor& run, std::string& body) {
  source::SourceCursor& cursor = run.cursor;
  source::CommentLexer comments;
  int64_t opened = cursor.lineNumber;
  for (;;) {
    char c = cursor.line[cursor.pos];
    if (c == '\0') {
      body.push_back('\n');
      if (static_cast<int>(body.size()) > kMaxMacroBodyLength) return bodyTooLong(run);
      ErrorCode code = source::readLine(run.reader);
      if (code < 0) {
        diagnostics::setHint(run.reporter, kMissingBodyEnd, diagnostics::HintId::kHintBodyNotClosed, {opened});
        return kMissingBodyEnd;
      }
      if (code > 0) return code;
      source::endCommentLine(comments);
      continue;
    }
    if (c == '#' && !source::inComment(comments)) {
      ++cursor.pos;
      return kOk;
    }
    int taken = source::stepComment(comments, cursor.line, cursor.pos);
    body.append(cursor.line + cursor.pos, static_cast<size_t>(taken));
    cursor.pos += taken;
    if (static_cast<int>(body.size()) > kMaxMacroBodyLength) return bodyTooLong(run);
  }
}

// body -> "#" text "#", after white space and one comment
ErrorCode readBody(Preprocessor& run, std::string& body) {
  source::SourceCursor& cursor = run.cursor;
  if (ErrorCode code = source::skipSpaceAndComment(run.reader); code > 0) return code;
  if (cursor.line[cursor.pos] != '#') return kBodyNotEnclosed;
  ++cursor.pos;
  if (cursor.line[cursor.pos] == '#') {
    ++cursor.pos;
    return kOk;
  }
  return readBodyText(run, body);
}

// #define name ( "(" parameters )? body
ErrorCode defineMacro(Preprocessor& run) {
  source::SourceCursor& cursor = run.cursor;
  if (!isDirective(cursor.line + cursor.pos, "define")) return kBadDirective;
  cursor.pos += 6;
  Macro macro;
  if (ErrorCode code = readMacroName(run, macro.name); code > 0) return code;
  if (cursor.line[cursor.pos] == '(') {
    ++cursor.pos;
    if (ErrorCode code = readParameters(run, macro.argNames); code > 0) return code;
  }
  if (ErrorCode code = readBody(run, macro.body); code > 0) return code;
  return addMacro(run.macros, std::move(macro)) ? kOk : kMacroAlreadyDefined;
}

// #undef name, the name running to the next white space
ErrorCode undefineMacro(Preprocessor& run) {
  source::SourceCursor& cursor = run.cursor;
  if (!isDirective(cursor.line + cursor.pos, "undef")) return kBadDirective;
  cursor.pos += 5;
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  int start = cursor.pos;
  while (cursor.line[cursor.pos] != '\0' && !source::isWhite(cursor.line[cursor.pos])) ++cursor.pos;
  std::string_view name(cursor.line + start, cursor.pos - start);
  NameMap<Macro>& macros = run.macros.macros;
  if (macros.empty()) return kNothingToUndefine;
  auto found = macros.find(name);
  if (found == macros.end()) return noSuchMacro(run, name);
  macros.erase(found);
  return kOk;
}

const MacroBinding* findBinding(const MacroBindings& bindings, std::string_view name) {
  for (const MacroBinding& binding : bindings)
    if (binding.name == name) return &binding;
  return nullptr;
}

// arguments -> "(" text ( ( "'" | "#" ) text )* ")", one text per parameter
ErrorCode readArguments(const char* buffer, int& pos, const Macro& macro, MacroBindings& bindings) {
  source::skipSpaceInLine(buffer, pos);
  if (buffer[pos] != '(') return kMissingArgumentParen;
  ++pos;
  size_t count = macro.argNames.size();
  bindings.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    bool last = k + 1 == count;
    int start = pos;
    for (;; ++pos) {
      char c = buffer[pos];
      if (c == '\0') return kUnclosedArguments;
      if (last && c == ')') break;
      if (last && c == '\'') return kTooManyArguments;
      if (!last && (c == '\'' || c == '#')) break;
    }
    if (findBinding(bindings, macro.argNames[k])) return kMacroAlreadyDefined;
    bindings.push_back({macro.argNames[k], std::string_view(buffer + start, static_cast<size_t>(pos - start))});
    ++pos;
  }
  return kOk;
}

// The arguments a call gives from its "(" on: the texts its "'"s and "#"s part, up to the
// ")" that closes it or the end of the line.
int argumentsGiven(const char* buffer, int pos) {
  source::skipSpaceInLine(buffer, pos);
  if (buffer[pos] != '(') return 0;
  int depth = 0;
  int given = 1;
  for (++pos; buffer[pos] != '\0'; ++pos) {
    char c = buffer[pos];
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) break;
    if (depth == 0 && (c == '\'' || c == '#')) ++given;
  }
  return given;
}

// The hint of a call with the wrong number of arguments: how many the macro takes and the
// call gives.
void hintArgumentCount(Preprocessor& run, const char* buffer, int open, const Macro& macro, ErrorCode code) {
  int takes = static_cast<int>(macro.argNames.size());
  diagnostics::setHint(run.reporter, code, diagnostics::HintId::kHintMacroArguments,
                       {macro.name, takes, takes == 1 ? "" : "s", argumentsGiven(buffer, open)});
}

ErrorCode selfExpanding(Preprocessor& run, std::string_view name) {
  // A replacement that (directly or through other macros) calls itself again would be
  // expanded without end; the nesting limit turns that into an error naming the macro.
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgMacroSelfExpanding, diagnostics::echoedLater(run.cursor.lineNumber), {name, source::kMaxExpansionDepth});
  return kSelfReportedLine;
}

ErrorCode tooManyExpansions(Preprocessor& run, std::string_view name) {
  // Each level of a macro that calls the one below it twice doubles the work while the text
  // stays short; neither the nesting limit nor the line length would stop it in time.
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgMacroExpansionsPerLine, diagnostics::echoedLater(run.cursor.lineNumber), {name, source::kMaxExpansionsPerLine});
  return kSelfReportedLine;
}

ErrorCode lineTooLong(Preprocessor& run, std::string_view name, int limit) {
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgMacroLineTooLong, diagnostics::echoedLater(run.cursor.lineNumber), {name, limit});
  return kSelfReportedLine;
}

// Expands the calls in a copy of `body` made in `work` (kLineBufferSize bytes): parameter
// references become their argument texts, other macros their expansions. The expansions
// count towards those of the line, kept in `outer`.
ErrorCode expandBody(Preprocessor& run, std::string_view body, const MacroBindings& bindings,
                     source::ExpansionNesting& outer, int depth, char* work) {
  size_t length = std::min(body.size(), static_cast<size_t>(source::kLineBufferSize - 1));
  std::memcpy(work, body.data(), length);
  work[length] = '\0';
  source::ExpansionNesting nesting;
  nesting.outerDepth = depth;
  nesting.expansions = outer.expansions;
  int i = 0;
  ErrorCode code = kOk;
  for (;;) {
    const char* call = std::strchr(work + i, '$');
    if (!call) break;
    i = static_cast<int>(call - work) + 1;
    if (code = expandMacroCall(run, work, i, &bindings, nesting); code > 0) break;
    // An argument text that begins with a call is left for the rescan of the line.
    if (work[i] == '$') skipMacroCall(work, i);
  }
  outer.expansions = nesting.expansions;
  return code > 0 ? code : kOk;
}

// Forgets the replacements that end at or before `pos`: text there is outside them.
void leaveFinished(source::ExpansionNesting& nesting, int pos) {
  while (nesting.count > 0 && nesting.ends[nesting.count - 1] <= pos) --nesting.count;
}

// Puts `text` in place of buffer[start, end) and records the replacement in `nesting`.
ErrorCode spliceMacro(Preprocessor& run, char* buffer, int start, int end, std::string_view name,
                std::string_view text, source::ExpansionNesting& nesting) {
  int textLength = static_cast<int>(text.size());
  // The cursor's line may grow to its own limit; a work buffer holds a macro body's length.
  int limit = buffer == run.cursor.line ? run.cursor.lineLimit : source::kMaxLineLength;
  if (!spliceText(buffer, start, end, text, limit)) return lineTooLong(run, name, limit);
  if (!source::countExpansion(run.reader.expansionTotals, text.size()))
    return source::refuseExpansion(run.reader, "Macro", name);
  if (!run.reporter.silent && source::showExpansionMessage(run.reader))
    diagnostics::printMessage(run.reporter, "\n\tExpanding macro \"%s\" into line %L...",
                              {name, run.cursor.lineNumber});
  int shift = textLength - (end - start);
  for (int k = 0; k < nesting.count; ++k)
    nesting.ends[k] = nesting.ends[k] >= end ? nesting.ends[k] + shift : start + textLength;
  nesting.ends[nesting.count++] = start + textLength;
  return kOk;
}

}  // namespace

bool isDirective(const char* text, const char* word) {
  // A byte at a time: the comparison ends at the first byte that differs.
  for (; *word != '\0'; ++word, ++text)
    if (*text != *word) return false;
  return source::isWhite(*text);
}

bool spliceText(char* buffer, int start, int end, std::string_view text, int limit) {
  int length = static_cast<int>(std::strlen(buffer));
  int textLength = static_cast<int>(text.size());
  if (start + textLength + (length - end) > limit) return false;
  std::memmove(buffer + start + textLength, buffer + end, length - end + 1);
  std::memcpy(buffer + start, text.data(), text.size());
  return true;
}

ErrorCode nameTooLong(Preprocessor& run, std::string_view kind, int longest) {
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgNameTooLong, diagnostics::echoedLater(run.cursor.lineNumber), {kind, longest + 1});
  return kSelfReportedLine;
}

ErrorCode macroCommand(Preprocessor& run) {
  source::SourceCursor& cursor = run.cursor;
  const char* at = cursor.line + cursor.pos;
  switch (at[0]) {
    case 'i': {
      // An #if met here is only consumed: the line reader acts on the #if lines.
      float ignored = 0;
      return readIfCondition(run, ignored);
    }
    case 'e':
      if (std::strncmp(at + 1, "ndif", 4) == 0) cursor.pos += 5;
      if (std::strncmp(at + 1, "lse", 3) == 0) cursor.pos += 4;
      return kOk;
    case 'd':
      return defineMacro(run);
    default:
      return undefineMacro(run);
  }
}

void skipMacroCall(const char* buffer, int& pos) {
  pos = nameEnd(buffer, pos + 1);
  if (buffer[pos] != '(') return;
  int depth = 0;
  for (; buffer[pos] != '\0'; ++pos) {
    if (buffer[pos] == '(') ++depth;
    if (buffer[pos] == ')' && --depth == 0) {
      ++pos;
      return;
    }
  }
}

ErrorCode expandMacroCall(Preprocessor& run, char* buffer, int& pos, const MacroBindings* bindings,
                    source::ExpansionNesting& nesting) {
  int start = pos - 1;
  leaveFinished(nesting, start);
  int nameStart = pos;
  if (isNameStart(buffer[pos])) pos = nameEnd(buffer, pos);
  std::string_view called(buffer + nameStart, static_cast<size_t>(pos - nameStart));
  // A parameter of the enclosing call is found first, then a macro of the table.
  std::string_view name;
  std::string_view text;
  const Macro* macro = nullptr;
  if (const MacroBinding* binding = bindings ? findBinding(*bindings, called) : nullptr) {
    name = binding->name;
    text = binding->text;
  } else if ((macro = findMacro(run.macros, called))) {
    name = macro->name;
    text = macro->body;
  } else {
    return noSuchMacro(run, called);
  }
  int depth = nesting.outerDepth + nesting.count;
  if (depth >= source::kMaxExpansionDepth) return selfExpanding(run, name);
  if (++nesting.expansions > source::kMaxExpansionsPerLine) return tooManyExpansions(run, name);

  // A line-sized buffer on the stack for an expanded body: a body never exceeds a line, and
  // a buffer per call on the heap would cost an allocation for every expansion.
  char work[source::kLineBufferSize];
  int end = pos;
  if (!macro || macro->argNames.empty()) {
    end = start;
    skipMacroCall(buffer, end);
  } else {
    // The call ends with the ")" that closes its last argument.
    MacroBindings arguments;
    int open = pos;
    if (ErrorCode code = readArguments(buffer, pos, *macro, arguments); code > 0) {
      if (code == kTooManyArguments || code == kUnclosedArguments) hintArgumentCount(run, buffer, open, *macro, code);
      return code;
    }
    end = pos;
    if (ErrorCode code = expandBody(run, text, arguments, nesting, depth + 1, work); code > 0) return code;
    text = work;
  }
  if (ErrorCode code = spliceMacro(run, buffer, start, end, name, text, nesting); code > 0) return code;
  pos = start;
  return kOk;
}

const Macro* findMacro(const MacroTable& table, std::string_view name) {
  auto found = table.macros.find(name);
  return found == table.macros.end() ? nullptr : &found->second;
}

bool addMacro(MacroTable& table, Macro macro) {
  return addNamed(table.macros, table.defined, std::move(macro));
}

std::string dumpMacroTable(const MacroTable& table) {
  std::string out;
  for (const Macro* m : newestFirst(table.macros)) {
    out += m->name;
    if (!m->argNames.empty()) {
      out += '(';
      for (size_t k = 0; k < m->argNames.size(); ++k) out += (k ? "," : "") + m->argNames[k];
      out += ')';
    }
    out += " #" + m->body + "#\n";
  }
  return out;
}

void releaseMacroTable(MacroTable& table) { table = MacroTable{}; }

}  // namespace velk::preprocess

#include "preprocess/read_hooks.h"

#include "preprocess/conditionals.h"
#include "preprocess/constants.h"
#include "preprocess/macros.h"
#include "preprocess/preprocessor.h"
#include "source/cursor.h"
#include "source/read_hooks.h"

namespace velk::preprocess {
namespace {

// The run the hooks were installed for.
Preprocessor& runOf(source::LineReader& reader) { return *static_cast<Preprocessor*>(reader.hooks.owner); }

ErrorCode startIfHook(source::LineReader& reader) { return startIf(runOf(reader)); }
ErrorCode endIfHook(source::LineReader& reader) { return endIf(runOf(reader)); }
ErrorCode elseIfHook(source::LineReader& reader) { return elseIf(runOf(reader)); }

// A call on a line of the input binds no parameters: only the macro table is searched.
ErrorCode expandTopLevelCall(source::LineReader& reader, char* buffer, int& pos, source::ExpansionNesting& nesting) {
  return expandMacroCall(runOf(reader), buffer, pos, nullptr, nesting);
}

ErrorCode expandConstantHook(source::LineReader& reader, int& pos) { return expandConstantRef(runOf(reader), pos); }

}  // namespace

void installReadHooks(source::ReadHooks& hooks, Preprocessor& run) {
  hooks.owner = &run;
  hooks.startIf = startIfHook;
  hooks.endIf = endIfHook;
  hooks.elseIf = elseIfHook;
  hooks.expandMacroCall = expandTopLevelCall;
  hooks.expandConstantRef = expandConstantHook;
}

}  // namespace velk::preprocess

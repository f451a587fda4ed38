#include "preprocess/read_hooks.h"

#include "preprocess/conditionals.h"
#include "preprocess/constants.h"
#include "preprocess/macros.h"
#include "source/read_hooks.h"

namespace velk::preprocess {
namespace {

// A call on a line of the input binds no parameters: only the macro table is searched.
ErrorCode expandTopLevelCall(RunContext& run, char* buffer, int& pos, source::ExpansionNesting& nesting) {
  return expandMacroCall(run, buffer, pos, nullptr, nesting);
}

}  // namespace

void installReadHooks(source::ReadHooks& hooks) {
  hooks.startIf = startIf;
  hooks.endIf = endIf;
  hooks.elseIf = elseIf;
  hooks.expandMacroCall = expandTopLevelCall;
  hooks.expandConstantRef = expandConstantRef;
}

}  // namespace velk::preprocess

#pragma once
// Conditional sections: "#if(value)" lines open a section that is read when the value is not
// 0 and skipped through its matching "#endif" otherwise.

namespace velk {
struct RunContext;
}

namespace velk::preprocess {

struct ConditionalState {
  bool skipping = false;  // lines are being skipped under a false #if
  int ifDepth = 0;        // number of #if sections open
};

// Reads the condition of an "#if" line, the cursor just after its "#", and skips the section
// when the condition is false. 0 or an ErrorCode.
int startIf(RunContext& run);

// Closes the innermost open #if; ErrorCode 118 when none is open.
int endIf(RunContext& run);

// True when every #if has met its #endif.
bool allIfsClosed(const RunContext& run);

}  // namespace velk::preprocess

#pragma once
// Conditional sections: "#if(value)" lines open a section that is read when the value is not
// 0 and skipped through its matching "#endif" otherwise; an "#else" between them turns to the
// other branch.

#include <cstdint>
#include <vector>

#include "diagnostics/codes.h"


namespace velk::preprocess {

struct Preprocessor;

// An #if being read, whose #endif has not been.
struct OpenIf {
  int64_t line = 0;       // its combined line
  bool elseRead = false;  // its #else has been met
};

struct ConditionalState {
  int ifDepth = 0;        // number of #if sections whose #endif has not been read
  std::vector<OpenIf> open;  // the #ifs being read (not those of a skipped section), outermost first
};

// Reads "if(" value ")" with the cursor on the "i" after "#", leaving it after the ")". A "$"
// call or a "~" reference at the start of the value is expanded first. 0 or an ErrorCode
// (114 no "if(", 115 no value starting with a digit, 116 no ")", or an expansion's code).
ErrorCode readIfCondition(Preprocessor& run, float& value);

// An "#if(" line, the cursor just after its "#": reads the condition and, when it is 0,
// skips the lines through the matching "#else" or "#endif" (nested #if counted, comments
// respected), leaving the cursor after it. 0 or an ErrorCode (117 at end of input).
ErrorCode startIf(Preprocessor& run);

// An "#else" line, the cursor after it: the branch being read ends, so the lines through the
// matching "#endif" are skipped, leaving the cursor after it. ErrorCode 110 when no #if is
// open, 111 when this #if has had its #else, 117 at end of input.
ErrorCode elseIf(Preprocessor& run);

// An "#endif" line, the cursor after it: closes the innermost open #if; ErrorCode 118 when
// none is open.
ErrorCode endIf(Preprocessor& run);

// True when every #if has met its #endif.
bool allIfsClosed(const Preprocessor& run);

// ErrorCode `code` (117 or 119: the input ended in an #if), with the hint that names the
// line of the innermost #if left open.
ErrorCode unclosedIf(Preprocessor& run, ErrorCode code);

}  // namespace velk::preprocess

#pragma once
// The result codes of Velk and their messages, one vocabulary for every folder (namespace velk). A step that can fail returns an ErrorCode:
// kOk, a code above 0 with a message of its own, or one of the named outcomes below 0 that
// are no errors. The enumerations come from the one list in diagnostics/code_list.h.

#include <span>

#include "diagnostics/code_list.h"

namespace velk {

// [[nodiscard]] on the type: no caller can drop a code by accident.
enum [[nodiscard]] ErrorCode : int {
  kOk = 0,
  // Outcomes that are no errors.
  kEndOfInput = -1,      // the input ended
  kFoundIBlock = -2,     // the g-block reader stopped at the "i" of an i-block
  kNothingWritten = -3,  // a writer had nothing to write (an empty block, or all rests)
  kBlockSkipped = -4,    // an i-block with a negative instrument was passed over
  kBlockFull = -5,       // the i-block is full: no further value goes into it
#define VELK_ERROR_ENUMERATOR(name, number, text) name = number,
  VELK_ERROR_CODES(VELK_ERROR_ENUMERATOR)
#undef VELK_ERROR_ENUMERATOR
  kSelfReported = 999,       // the raising code printed its whole message
  kSelfReportedLine = 1000,  // it printed its message; only the source line is left
};

enum WarningCode : int {
#define VELK_WARNING_ENUMERATOR(name, number, text) name = number,
  VELK_WARNING_CODES(VELK_WARNING_ENUMERATOR)
#undef VELK_WARNING_ENUMERATOR
};

}  // namespace velk

namespace velk::diagnostics {

// Codes up to this one concern the whole run rather than a line: they are reported without a
// line number or an echo of the source line.
inline constexpr int kHighestCodeWithoutLine = 9;

struct CodeText {
  int code;          // the ErrorCode or WarningCode
  const char* text;  // its exact message
};

// The message of an ErrorCode, or "Unspecified error..." for a code without an entry.
const char* errorMessage(int code);

// The message of a WarningCode, or "Unspecified warning..." for a code without an entry.
const char* warningMessage(int code);

// The full tables, for tests that walk them: every error of the list, and the warnings
// indexed by code - 1, the numbers without a warning of their own holding the unspecified text.
std::span<const CodeText> errorTable();
std::span<const CodeText> warningTable();

}  // namespace velk::diagnostics

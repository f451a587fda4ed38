#pragma once
// The two message tables of the program: every ErrorCode and WarningCode with its exact text.

#include <span>

namespace velk::diagnostics {

// Result codes with a conventional meaning rather than a message of their own.
inline constexpr int kOk = 0;
inline constexpr int kEndOfInput = -1;
inline constexpr int kSelfReported = 999;      // the raising code printed its whole message
inline constexpr int kSelfReportedLine = 1000; // it printed its message; only the source line is left

struct CodeText {
  int code;          // the ErrorCode or WarningCode
  const char* text;  // its exact message
};

// The message of an ErrorCode, or "Unspecified error..." for a code without an entry.
const char* errorMessage(int code);

// The message of a WarningCode, or "Unspecified warning..." outside 1..35.
const char* warningMessage(int code);

// The full tables, for tests that walk them.
std::span<const CodeText> errorTable();
std::span<const CodeText> warningTable();

}  // namespace velk::diagnostics

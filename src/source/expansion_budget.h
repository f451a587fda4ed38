#pragma once
// The run-wide budgets of read-time expansion: how many macro and constant expansions one run
// may make and how much text they may produce, and how many expansion messages one line shows.
// A line has its own limits (source/read_hooks.h); these hold over the whole run, where a
// short text that doubles itself on every line would otherwise run for minutes.

#include <cstdint>
#include <string_view>

#include "diagnostics/codes.h"

namespace velk::source {

struct LineReader;

// Far beyond any real piece, and each reached within a second or so by text that doubles.
inline constexpr uint64_t kMaxExpansionsPerRun = uint64_t(1) << 23;
inline constexpr uint64_t kMaxExpandedBytesPerRun = uint64_t(256) << 20;
// Expansion messages shown for one line; the rest are counted in one line after them.
inline constexpr uint64_t kMaxExpansionMessagesPerLine = 100;

struct ExpansionTotals {
  uint64_t expansions = 0;                           // macro and constant expansions so far
  uint64_t bytes = 0;                                // bytes of text they produced
  uint64_t expansionLimit = kMaxExpansionsPerRun;    // expansions may not pass this (tests lower it)
  uint64_t byteLimit = kMaxExpandedBytesPerRun;      // bytes may not pass this (tests lower it)
  int64_t messageLine = 0;                           // the line the two counts below are for
  uint64_t shown = 0;                                // expansion messages shown for that line
  uint64_t withheld = 0;                             // expansion messages left out for it
};

// Counts one expansion that produced `bytes` bytes: false once the run has passed either
// budget, when refuseExpansion gives the message. Every expansion counts, so it is inline.
inline bool countExpansion(ExpansionTotals& totals, uint64_t bytes) {
  ++totals.expansions;
  totals.bytes += bytes;
  return totals.expansions <= totals.expansionLimit && totals.bytes <= totals.byteLimit;
}

// The message, on the cursor's line, of the budget that the expansion of the `kind` ("Macro",
// "Constant") `name` just passed; returns kSelfReportedLine.
ErrorCode refuseExpansion(LineReader& reader, std::string_view kind, std::string_view name);

// Whether the next expansion message of the cursor's line is shown: the first
// kMaxExpansionMessagesPerLine of a line are, the others are only counted.
bool showExpansionMessage(LineReader& reader);

// Once the cursor's line is expanded: one message with the number of messages left out, if any.
void reportWithheldMessages(LineReader& reader);

}  // namespace velk::source

/*
 * Decides which expansion messages a line shows and words the budget refusals, all from the counts
 * in reader.expansionTotals. While a line expands, showExpansionMessage tallies what it holds
 * back; reportWithheldMessages must run before the next line's first message, which clears that
 * tally.
 */
#include "source/expansion_budget.h"

#include "diagnostics/report.h"
#include "source/cursor.h"

namespace velk::source {

ErrorCode refuseExpansion(LineReader& reader, std::string_view kind, std::string_view name) {
  const ExpansionTotals& totals = reader.expansionTotals;
  diagnostics::MessagePlace place = diagnostics::echoedLater(reader.cursor.lineNumber);
  // Relies on countExpansion having just returned false: if the expansion count is within its
  // limit, the bytes must have passed theirs. When both have, the expansion limit is named.
  if (totals.expansions > totals.expansionLimit)
    diagnostics::reportMessage(*reader.reporter, diagnostics::MessageId::kMsgRunExpansionsBudget, place,
                               {kind, name, totals.expansionLimit});
  else
    diagnostics::reportMessage(*reader.reporter, diagnostics::MessageId::kMsgRunExpandedBytesBudget, place,
                               {kind, name, totals.byteLimit});
  return kSelfReportedLine;
}

bool showExpansionMessage(LineReader& reader) {
  ExpansionTotals& totals = reader.expansionTotals;
  if (totals.messageLine != reader.cursor.lineNumber) {
    totals.messageLine = reader.cursor.lineNumber;
    totals.shown = 0;
    totals.withheld = 0;
  }
  if (totals.shown < kMaxExpansionMessagesPerLine) {
    ++totals.shown;
    return true;
  }
  // With 103 messages on one line, 100 are shown and this ends at 3.
  ++totals.withheld;
  return false;
}

void reportWithheldMessages(LineReader& reader) {
  ExpansionTotals& totals = reader.expansionTotals;
  if (totals.withheld == 0 || totals.messageLine != reader.cursor.lineNumber) return;
  diagnostics::printMessage(*reader.reporter, "\n\t... and %d more expansions into line %L, not shown one by one.",
                            {totals.withheld, reader.cursor.lineNumber});
  // A second call for the line prints nothing; shown stays at its maximum, so later messages are
  // still held back.
  totals.withheld = 0;
}

}  // namespace velk::source

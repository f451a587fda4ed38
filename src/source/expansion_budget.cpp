#include "source/expansion_budget.h"

#include "diagnostics/report.h"
#include "run/run_context.h"

namespace velk::source {

ErrorCode countExpansion(RunContext& run, std::string_view kind, std::string_view name, uint64_t bytes) {
  ExpansionTotals& totals = run.expansionTotals;
  ++totals.expansions;
  totals.bytes += bytes;
  if (totals.expansions <= totals.expansionLimit && totals.bytes <= totals.byteLimit) return kOk;
  diagnostics::MessagePlace place = diagnostics::echoedLater(run.cursor.lineNumber);
  if (totals.expansions > totals.expansionLimit)
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgRunExpansionsBudget, place,
                               {kind, name, totals.expansionLimit});
  else
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgRunExpandedBytesBudget, place,
                               {kind, name, totals.byteLimit});
  return kSelfReportedLine;
}

bool showExpansionMessage(RunContext& run) {
  ExpansionTotals& totals = run.expansionTotals;
  if (totals.messageLine != run.cursor.lineNumber) {
    totals.messageLine = run.cursor.lineNumber;
    totals.shown = 0;
    totals.withheld = 0;
  }
  if (totals.shown < kMaxExpansionMessagesPerLine) {
    ++totals.shown;
    return true;
  }
  ++totals.withheld;
  return false;
}

void reportWithheldMessages(RunContext& run) {
  ExpansionTotals& totals = run.expansionTotals;
  if (totals.withheld == 0 || totals.messageLine != run.cursor.lineNumber) return;
  diagnostics::printMessage(run.reporter, "\n\t... and %d more expansions into line %L, not shown one by one.",
                            {totals.withheld, run.cursor.lineNumber});
  totals.withheld = 0;
}

}  // namespace velk::source

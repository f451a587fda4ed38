#include "source/expansion_budget.h"

#include <string>

#include "driver/run_context.h"
#include "support/text_run.h"

namespace velk::source {
namespace {

using velk::testing::TextRun;

// Macros that double: d0 is a space, dN two calls of d(N-1). A macro without parameters is
// spliced in as written and its calls expanded on the rescan, so $d3 makes 15 expansions of
// 6 + 2 * 6 + 4 * 6 + 8 * 1 = 50 bytes.
const char* const kDoubling =
    "#define d0 # #\n#define d1 #$d0$d0#\n#define d2 #$d1$d1#\n#define d3 #$d2$d2#\n#const k 5\n";

// Each budget of the run on a small scale: what a line may still do, and the error of the
// first line that takes the run past it. The limits hold across lines, not per line.
TEST(ExpansionBudget, RunWideLimits) {
  struct Case {
    const char* lines;  // after the definitions; each expanded by readGlobalBlock
    uint64_t expansionLimit;
    uint64_t byteLimit;
    int result;            // of reading the g-block
    const char* message;   // all it printed
  };
  const Case cases[] = {
      {"$d3\n", 15, 50, -1, ""},
      {"$d3\n", 14, 1000, 1000,
       "\n\nERROR: Line 6: Macro \"d0\" takes the run past 14 expansions of macros and constants (the most for one run).\n"},
      {"$d2\n$d2\n", 13, 1000, 1000,
       "\n\nERROR: Line 7: Macro \"d0\" takes the run past 13 expansions of macros and constants (the most for one run).\n"},
      {"$d3\n", 100, 49, 1000,
       "\n\nERROR: Line 6: Macro \"d0\" takes the run past 49 bytes of expanded text (the most for one run).\n"},
      {"$d3\n", 100, 30, 1000,
       "\n\nERROR: Line 6: Macro \"d2\" takes the run past 30 bytes of expanded text (the most for one run).\n"},
      {"rs(~k) rs(~k) rs(~k)\n", 3, 15, -1, ""},  // "5.000" three times
      {"rs(~k) rs(~k) rs(~k)\n", 2, 1000, 1000,
       "\n\nERROR: Line 6: Constant \"k\" takes the run past 2 expansions of macros and constants (the most for one run).\n"},
      {"rs(~k)\n$d1 rs(~k)\n", 100, 17, 1000,
       "\n\nERROR: Line 7: Constant \"k\" takes the run past 17 bytes of expanded text (the most for one run).\n"},
  };
  for (const Case& c : cases) {
    TextRun t;
    t->reporter.silent = true;
    t->reader.expansionTotals.expansionLimit = c.expansionLimit;
    t->reader.expansionTotals.byteLimit = c.byteLimit;
    EXPECT_EQ(t.readGlobals(std::string(kDoubling) + c.lines), c.result) << c.lines << c.expansionLimit;
    EXPECT_EQ(t.screen(), c.message) << c.lines << c.expansionLimit << " " << c.byteLimit;
  }
}

// A line shows its first hundred expansion messages, then one with the number left out; the
// next line starts its count again.
TEST(ExpansionBudget, MessagesPerLine) {
  std::string input = std::string(kDoubling) + "#define d6 #$d3$d3$d3$d3$d3$d3$d3$d3#\n$d6\n$d2\n";
  TextRun t;
  EXPECT_EQ(t.readGlobals(input), -1);
  std::string screen = t.screen();
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = screen.find(what); at != std::string::npos; at = screen.find(what, at + 1)) ++n;
    return n;
  };
  // $d6 makes 1 + 8 * 15 = 121 expansions into line 7, $d2 makes 7 into line 8.
  EXPECT_EQ(count("into line 7..."), 100u);
  EXPECT_EQ(count("\n\t... and 21 more expansions into line 7, not shown one by one."), 1u);
  EXPECT_EQ(count("into line 8..."), 7u);
  EXPECT_EQ(count("more expansions"), 1u);
  EXPECT_LT(screen.find("line 7, not shown"), screen.find("into line 8..."));
}

}  // namespace
}  // namespace velk::source

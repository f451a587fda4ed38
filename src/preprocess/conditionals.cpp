#include "preprocess/conditionals.h"

#include "driver/run_context.h"

namespace velk::preprocess {

int startIf(RunContext&) {
  // The condition reader arrives with the preprocessor; until then an #if line is refused.
  return 200;
}

int endIf(RunContext& run) {
  if (run.conditionals.ifDepth < 1) return 118;
  --run.conditionals.ifDepth;
  return 0;
}

bool allIfsClosed(const RunContext& run) { return run.conditionals.ifDepth == 0; }

}  // namespace velk::preprocess

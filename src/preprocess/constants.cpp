#include "preprocess/constants.h"

#include "driver/run_context.h"

namespace velk::preprocess {

// Constants arrive with the preprocessor; until then they are refused with
// "Not implemented yet...".
int defineConstant(RunContext&) { return 200; }

int expandConstantRef(RunContext&, int&) { return 200; }

void releaseConstTable(ConstTable& table) { table.constants.clear(); }

}  // namespace velk::preprocess

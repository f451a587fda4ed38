#pragma once
// Named constants: "#const name value" in a g-block, "~name" references expanded at read time,
// with one-line equations and the time variables "@1" to "@4".

#include <string>
#include <vector>

namespace velk {
struct RunContext;
}

namespace velk::preprocess {

struct Constant {
  std::string name;   // the constant's name
  std::string value;  // its text, as it replaces a reference
};

struct ConstTable {
  std::vector<Constant> constants;
};

// The g-block command "#const", the cursor just after the "#". 0 or an ErrorCode.
int defineConstant(RunContext& run);

// Replaces the reference whose "~" stands just before `pos` in the cursor's line; `pos` is
// left where scanning goes on. 0 or an ErrorCode.
int expandConstantRef(RunContext& run, int& pos);

// Releases every constant.
void releaseConstTable(ConstTable& table);

}  // namespace velk::preprocess

#pragma once
// Reading one i-block, from its "i" to its closing "}".

namespace velk {
struct RunContext;
}

namespace velk::iblock {

// Reads the i-block at the cursor. 0 when the block was read through its "}"; -1 when it was
// skipped (negative instrument) or the input ended before a header; above 0 an ErrorCode.
int parseIBlock(RunContext& run);

}  // namespace velk::iblock

#pragma once
// The setting commands of a p-field statement, each with its parenthesised arguments: they
// shape the values the statement goes on to read or generate. Each parser starts just after
// the command name and ends just after the ")"; 0 or an ErrorCode.

#include "diagnostics/codes.h"

namespace velk {
struct IBlockState;
}
namespace velk::source {
struct LineReader;
}

namespace velk::iblock {

// qu(grid [strength [offset]]): the statement's quantizing; qu(0) ends it.
ErrorCode parseQu(source::LineReader& reader, IBlockState& state);
// ac(mode [low high] [init]): the statement's running sum (on, li, mi, wr); ac(of) ends it.
ErrorCode parseAc(source::LineReader& reader, IBlockState& state);
ErrorCode parseDv(source::LineReader& reader, IBlockState& state);  // dv(0..100): pfDeviation, warning 26 above 1
ErrorCode parsePf(source::LineReader& reader, IBlockState& state);  // pf(real): pfFactor; refused in P2

}  // namespace velk::iblock

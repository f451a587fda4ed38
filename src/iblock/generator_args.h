#pragma once
// The command words of a statement that are neither input modes nor values: the setting
// commands and the generator commands, with the argument lists of the generators.
//
// Every generator reads "(" span segment+ ")" into the records of engine/generator_records.h,
// which the engine then executes.

#include <vector>

#include "diagnostics/codes.h"
#include "engine/generator_records.h"

namespace velk::iblock {

struct BlockParser;

using engine::ExOperation;
using engine::GenSegment;
using engine::StatementContext;

// Runs the command whose word (CommandCode `code`) was just read, with the cursor after the
// word. 0 or an ErrorCode: 23 for a "#" word, which a statement may not hold.
ErrorCode dispatchStatementCommand(BlockParser& run, StatementContext& statement, int code);

// The argument parsers: each reads the span and the segments through the closing ")",
// leaving the cursor after it. 0 or an ErrorCode; segments read before an error stay.
ErrorCode parseRaArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span);
ErrorCode parseRwArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span);
ErrorCode parseMoArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span);
ErrorCode parseSeArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span);
ErrorCode parseExArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span);
ErrorCode parseMsArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span);
ErrorCode parseHoArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span);
ErrorCode parseS2Args(BlockParser& run, std::vector<GenSegment>& segments, float& span);
ErrorCode parseOsArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span);

}  // namespace velk::iblock

#include "iblock/iblock.h"

#include "driver/run_context.h"
#include "source/cursor.h"

namespace velk::iblock {

int parseIBlock(RunContext& run) {
  source::SourceCursor& cursor = run.cursor;
  if (cursor.line[cursor.pos] == '\0') {
    int code = source::readLine(run);
    if (code != 0) return code < 0 ? -1 : code;
  }
  source::skipSpaceInLine(cursor.line, cursor.pos);
  if (cursor.line[cursor.pos] == '\0') return -1;
  // The i-block parser is the next piece of the program; until it exists an i-block is
  // refused with "Not implemented yet..." at its "i".
  return 200;
}

}  // namespace velk::iblock

#include "iblock/generator_args.h"

#include "driver/run_context.h"
#include "globals/command_names.h"
#include "globals/settings.h"
#include "iblock/statement.h"

namespace velk::iblock {
namespace {

constexpr int kBadValue = 23;
constexpr int kInvalidCommand = 20;
constexpr int kNotImplemented = 200;

}  // namespace

int dispatchStatementCommand(RunContext& run, StatementContext&, int code) {
  switch (code) {
    case globals::kDv:
      return globals::parseDv(run);
    case globals::kPf:
      return globals::parsePf(run);
    case globals::kRd:
      return globals::parseRd(run);
    case globals::kRs:
      return globals::parseRs(run);
    case globals::kMacro:
    case globals::kConst:
      return kBadValue;
    case globals::kRa:
    case globals::kRw:
    case globals::kMo:
    case globals::kSe:
    case globals::kEx:
    case globals::kMs:
    case globals::kHo:
    case globals::kS2:
      // The generators arrive with their argument parsers.
      return kNotImplemented;
    default:
      return kInvalidCommand;
  }
}

}  // namespace velk::iblock

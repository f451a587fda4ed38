#include "tempo/tempo_command.h"

#include "driver/run_context.h"

namespace velk::tempo {

// Tempo changes arrive with the tempo conversions; until then "te" is refused with
// "Not implemented yet...".
int parseTempoCommand(RunContext&) { return 200; }

}  // namespace velk::tempo

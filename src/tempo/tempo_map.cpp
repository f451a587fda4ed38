#include "tempo/tempo_map.h"

#include "driver/run_context.h"

namespace velk::tempo {

void dumpTempoMap(RunContext&) {
  // The listing arrives with the tempo conversions.
}

}  // namespace velk::tempo

#include "output/score_writer.h"

#include "driver/run_context.h"
#include "engine/event_list.h"

namespace velk::output {

int writeScoreBlock(RunContext&, engine::EventList&, int) {
  // The statement layout arrives with the score writer; nothing is written yet.
  return 0;
}

}  // namespace velk::output

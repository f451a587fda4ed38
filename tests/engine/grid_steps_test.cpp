#include "engine/grid_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/event_list.h"
#include "iblock/iblock.h"
#include "support/text_run.h"
#include "tempo/beat_grid.h"

namespace velk::engine {
namespace {

// The starts and durations of the events of the one i-block of `block`, read with -T after
// the g-block `globals`.
struct Times {
  int code = 0;
  std::vector<float> starts, durations;
};

Times gridTimes(const std::string& globals, const std::string& block) {
  testing::TextRun fixture;
  RunContext& run = fixture.run();
  run.settings.beatGrid = 1;
  run.reporter.silent = true;
  Times t;
  if (!globals.empty()) fixture.readGlobals(globals);
  fixture.feed(block);
  fixture.readNextLine();
  t.code = iblock::parseIBlock(run.parser);
  if (const Event* first = firstEvent(run.events)) {
    const Event* e = first;
    do {
      t.starts.push_back(e->start);
      t.durations.push_back(e->duration);
      e = e->next;
    } while (e != first);
  }
  return t;
}

constexpr const char* kTrialTempo = "te(0 16 50 110 e)\n";

TEST(GridSteps, EveryLayerAndBlockMeetsOnTheBeat) {
  tempo::TempoMap map;
  map.segments[0] = {0, 50, 16, 110, 1, 1};
  double beat8 = tempo::secondsAtBeat(map, 8);
  Times quarters = gridTimes(kTrialTempo, "i1 = 3 0 16 {\np2 rh 4\np3 1\n}\n");
  Times sixteenths = gridTimes(kTrialTempo, "i1 = 3 0 16 {\np2 rh 16\np3 1\n}\n");
  Times dotted = gridTimes(kTrialTempo, "i1 = 3 0 16 {\np2 rh 8. 16 <4 8 8>\np3 1\n}\n");
  Times entering = gridTimes(kTrialTempo, "i1 = 3 8 8 {\np2 1\np3 1\n}\n");
  ASSERT_EQ(quarters.starts.size(), 16u);
  ASSERT_EQ(sixteenths.starts.size(), 64u);
  EXPECT_NEAR(quarters.starts[8], beat8, 1e-5);
  EXPECT_NEAR(sixteenths.starts[32], beat8, 1e-5);
  EXPECT_NEAR(dotted.starts[12], beat8, 1e-5);  // 8. 16, then 4 8 8 three and a half times
  EXPECT_NEAR(entering.starts[0], beat8, 1e-5);
  // Each interval is the time between its two ends: the quarter from beat 8 is as long as
  // the four sixteenths in it.
  EXPECT_NEAR(quarters.durations[8], sixteenths.starts[36] - sixteenths.starts[32], 1e-5);
}

TEST(GridSteps, ALongBlockOfSmallStepsDoesNotDrift) {
  Times t = gridTimes("", "i1 = 3 0 1000 {\np2 .01\np3 1\n}\n");
  ASSERT_EQ(t.code, 0);
  ASSERT_EQ(t.starts.size(), 100000u);
  double worst = 0;
  for (size_t k = 0; k < t.starts.size(); ++k)
    worst = std::fmax(worst, std::fabs(t.starts[k] - 0.01 * static_cast<double>(k)));
  EXPECT_LT(worst, 1e-4);  // the rounding of a single-precision start near 1000 s
}

TEST(GridSteps, RestsFusesDurationsAndGenerators) {
  const struct {
    const char* globals;
    const char* block;
    std::vector<float> starts, durations;
  } cases[] = {
      // A rest still moves time on; a fused event starts with the one before it.
      {"", "i1 = 3 0 4 {\np2 1 -1 1 : 2\np3 1\n}\n", {0, 1, 2, 2}, {1, -1, 1, 2}},
      // 402: two beats from the event's own beat, along the curve (t = 0..8 at 60..120).
      {"te(0 8 60 120 f)\n", "i1 = 3 0 4 {\np2 2\np3 402\n}\n", {0, 1.7851484f}, {1.7851484f, 1.4585725f}},
      // A generator's steps go on the same grid as plain values.
      {"te(0 8 60 120 f)\n", "i1 = 3 0 4 {\np2 ho(4 2)\np3 1\n}\n", {0, 1.7851484f}, {1.7851484f, 1.4585725f}},
  };
  for (const auto& c : cases) {
    Times t = gridTimes(c.globals, c.block);
    EXPECT_EQ(t.code, 0) << c.block;
    ASSERT_EQ(t.starts.size(), c.starts.size()) << c.block;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_NEAR(t.starts[i], c.starts[i], 1e-5) << c.block << " event " << i;
      EXPECT_NEAR(t.durations[i], c.durations[i], 1e-5) << c.block << " event " << i;
    }
  }
}

}  // namespace
}  // namespace velk::engine

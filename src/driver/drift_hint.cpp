/*
 * Measures how far the sounding events of each block start from the times the tempo curve gives
 * their beats, then lists the blocks that stray while another recorded one sounds. Each
 * noteBlockDrift call adds at most one entry to the tally. printDriftHint compares the time spans
 * of those entries with each other, so it has to run after the last block is noted.
 */
#include "driver/drift_hint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "diagnostics/report.h"
#include "tempo/beat_grid.h"

namespace velk::driver {
namespace {

// A drift below this is rounding, not a grid of its own.
constexpr double kAudibleDrift = 0.001;

// Whether the tempo differs anywhere in [b0, b1]: the curves run one way between the
// segments' ends, so the ends inside the span and the span's own ends tell.
bool tempoChangesWithin(const tempo::TempoMap& map, double b0, double b1) {
  float first = tempo::tempoAt(map, static_cast<float>(b0));
  auto differs = [&](double b) { return b >= b0 && b <= b1 && tempo::tempoAt(map, static_cast<float>(b)) != first; };
  if (differs(b1)) return true;
  for (const tempo::TempoSegment& s : map.segments)
    if (differs(s.Stime) || differs(s.Etime)) return true;
  return false;
}

// Strict comparisons: a block that ends at 4.0 s does not overlap one that starts at 4.0 s.
bool overlap(const BlockDrift& a, const BlockDrift& b) { return a.start < b.end && b.start < a.end; }

std::string milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  return text;
}

}  // namespace

void noteBlockDrift(DriftTally& tally, const RunContext& run) {
  const engine::Event* first = engine::firstEvent(run.events);
  if (run.settings.beatGrid || !first) return;
  BlockDrift block{run.blockNumber, run.iblock.instrument, first->start, first->start, 0};
  double lowBeat = first->beat, highBeat = first->beat;
  // The events form a ring: the walk ends on coming back to `first`, and testing after the body
  // lets a lone event count.
  const engine::Event* e = first;
  do {
    if (e->duration > 0) {  // a rest sounds nowhere
      block.start = std::min<double>(block.start, e->start);
      block.end = std::max<double>(block.end, e->start + e->duration);
      // An event at 2.000 s whose beat the curve puts at 2.012 s gives 0.012; the largest gap,
      // early or late, stays.
      block.drift = std::max(block.drift, std::fabs(e->start - tempo::secondsAtBeat(run.tempo, e->beat)));
    }
    lowBeat = std::min<double>(lowBeat, e->beat);
    highBeat = std::max<double>(highBeat, e->beat);
    e = e->next;
  } while (e != first);
  if (block.drift >= kAudibleDrift && tempoChangesWithin(run.tempo, lowBeat, highBeat))
    tally.blocks.push_back(block);
}

void printDriftHint(RunContext& run, const DriftTally& tally) {
  if (run.settings.silent) return;
  std::vector<const BlockDrift*> drifting;
  for (const BlockDrift& a : tally.blocks) {
    // A block would overlap itself, so its own address is left out. Overlap holds both ways, so
    // `drifting` ends up empty or with at least two blocks.
    bool together = std::any_of(tally.blocks.begin(), tally.blocks.end(),
                                [&](const BlockDrift& b) { return &a != &b && overlap(a, b); });
    if (together) drifting.push_back(&a);
  }
  if (drifting.size() < 2) return;
  std::string names;
  for (const BlockDrift* b : drifting) {
    char name[64];
    std::snprintf(name, sizeof name, "%s#%d (i%d) %s", names.empty() ? "" : ", ", static_cast<int>(b->number),
                  static_cast<int>(b->instrument), milliseconds(b->drift).c_str());
    names += name;
  }
  // The text starts with none of the heads printGnuMessage looks for, so gnuFormat leaves it
  // unchanged.
  diagnostics::printMessage(run.reporter,
                            "\nHint: the tempo changes while these blocks sound together, and each counts its "
                            "beats on a grid of its own.\nThey drift from the tempo curve's beats (and so from "
                            "each other) by up to: %s.\n-T keeps them on one beat grid.\n",
                            {names});
}

}  // namespace velk::driver

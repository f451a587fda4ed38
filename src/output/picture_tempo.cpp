/*
 * Collects the distinct tempo changes of the map as marks, then finds their seconds from the notes
 * of a block. A placer gathers the beats still without seconds, sorted, and walks them once
 * alongside the notes, writing through pointers into the marks. Beats it cannot place stay NaN, so
 * a placer for a later block picks them up again.
 */
#include "output/picture_tempo.h"

#include <algorithm>
#include <cmath>

#include "engine/block_state.h"
#include "tempo/tempo_map.h"

namespace velk::output {
namespace {

// Whether the map is still the one a run starts with, the curve's exponent aside: a constant
// tempo never reads it, and te(0 0 60 60), which changes nothing, sets it to 1.
bool isDefaultTempoMap(const tempo::TempoMap& map) {
  if (map.segments.size() != 1) return false;
  const tempo::TempoMap initial;
  const tempo::TempoSegment &s = map.segments[0], &i = initial.segments[0];
  return s.Stime == i.Stime && s.Etime == i.Etime && s.Stempo == i.Stempo && s.Etempo == i.Etempo &&
         s.Type == i.Type;
}

}  // namespace

void noteTempoChanges(PictureState& pic, const tempo::TempoMap& tempo) {
  if (isDefaultTempoMap(tempo)) return;
  for (const tempo::TempoSegment& s : tempo.segments) {
    // Only a change of tempo over a positive length is a ramp; any other segment becomes a mark
    // whose end equals its beginning and whose end seconds are never sought.
    bool ramp = s.Stempo != s.Etempo && s.Etime > s.Stime;
    TempoMark mark;
    mark.beat = s.Stime;
    mark.endBeat = ramp ? s.Etime : s.Stime;
    mark.fromTempo = s.Stempo;
    mark.toTempo = ramp ? s.Etempo : s.Stempo;
    // Compared in the mark's reduced form, so noting the same map again adds nothing.
    bool known = std::any_of(pic.tempo.begin(), pic.tempo.end(), [&](const TempoMark& m) {
      return m.beat == mark.beat && m.endBeat == mark.endBeat && m.fromTempo == mark.fromTempo &&
             m.toTempo == mark.toTempo;
    });
    if (!known) pic.tempo.push_back(mark);
  }
}

TempoPlacer::TempoPlacer(PictureState& pic, const IBlockState& block, const tempo::TempoMap& tempo)
    : block_(block), tempo_(tempo) {
  for (TempoMark& m : pic.tempo) {
    if (std::isnan(m.seconds)) pending_.push_back({m.beat, &m.seconds});
    if (std::isnan(m.endSeconds) && m.endBeat != m.beat) pending_.push_back({m.endBeat, &m.endSeconds});
  }
  std::sort(pending_.begin(), pending_.end(),
            [](const PendingBeat& a, const PendingBeat& b) { return a.beat < b.beat; });
}

void TempoPlacer::visit(const engine::Event& e) {
  // A beat is passed for good here, even when it lies before the block's start and gets no
  // seconds.
  for (; next_ < pending_.size() && pending_[next_].beat <= e.beat; ++next_) {
    const PendingBeat& p = pending_[next_];
    if (started_) {
      double span = e.beat - previousBeat_;
      // With notes at beat 4 (2 s) and beat 6 (3.5 s), beat 5 has share 0.5 and lands at 2.75 s.
      double share = span > 0 ? (p.beat - previousBeat_) / span : 1.0;
      *p.seconds = previousStart_ + share * (e.start - previousStart_);
    } else if (p.beat >= block_.startBeat) {
      *p.seconds = e.start - (e.beat - p.beat) * 60.0 / tempo::tempoAt(tempo_, p.beat);
    }
  }
  started_ = true;
  previousBeat_ = e.beat;
  previousStart_ = e.start;
}

void TempoPlacer::finish() {
  if (!started_) return;
  // Without a block length the end is the last note's beat, so later beats are left unplaced.
  double end = block_.blockLength > 0 ? block_.startBeat + block_.blockLength : previousBeat_;
  double secondsPerBeat = 60.0 / tempo::tempoAt(tempo_, previousBeat_);
  for (; next_ < pending_.size() && pending_[next_].beat <= end; ++next_)
    *pending_[next_].seconds = previousStart_ + (pending_[next_].beat - previousBeat_) * secondsPerBeat;
}

}  // namespace velk::output

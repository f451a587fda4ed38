#pragma once
// The tempo changes of a picture: the te changes of the tempo map, each placed on the time
// axis by the first written block whose notes reach it.

#include <cstddef>
#include <vector>

#include "engine/event_list.h"
#include "output/picture_state.h"

namespace velk {
struct IBlockState;
}
namespace velk::tempo {
struct TempoMap;
}

namespace velk::output {

// Adds the changes of `tempo` that the picture has not seen yet (none for the map no te
// command changed).
void noteTempoChanges(PictureState& pic, const tempo::TempoMap& tempo);

// Places the beats of the picture's tempo changes that lie among the notes of the block being
// written. A note's beat and its start tell how the block turned beats into seconds, so a
// beat between two notes lies in proportion between their starts; a beat before the first
// note (not before the block's start) or after the last one (not past the block's end) lies
// at the tempo of that note. The placer keeps pointers into pic.tempo: nothing may be added
// to it while the placer lives. It keeps nothing of the notes it visits, so a note may be
// a copy that the next one overwrites.
class TempoPlacer {
 public:
  TempoPlacer(PictureState& pic, const IBlockState& block, const tempo::TempoMap& tempo);
  // The block's next note, in the order of the block.
  void visit(const engine::Event& e);
  // After the block's last note.
  void finish();

 private:
  // A beat still to be placed, and where its seconds go.
  struct PendingBeat {
    float beat;
    double* seconds;
  };
  const IBlockState& block_;      // the block being written: its start and length in beats
  const tempo::TempoMap& tempo_;  // the run's tempo map
  std::vector<PendingBeat> pending_;  // by beat
  size_t next_ = 0;                   // the first of them not yet passed
  bool started_ = false;      // a note was visited
  float previousBeat_ = 0;    // the beat of the note before
  float previousStart_ = 0;   // and its start
};

}  // namespace velk::output

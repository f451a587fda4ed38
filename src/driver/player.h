#pragma once
// --play: the run's output played by a real synthesizer, if one is installed: the score by
// Csound with the orchestra of --orc (or the examples' velk.orc installed with Velk), a MIDI
// file by FluidSynth with a General MIDI sound font; with --play-to into a WAV file instead of
// the sound card.

#include "driver/run_settings.h"
#include "platform/process.h"
#include "platform/stream.h"

namespace velk::driver {

// The synthesizer playing, if any.
struct PlayerState {
  platform::ChildProcess synthesizer;
};

// Starts playing the finished output that `settings` names, after stopping what played
// before. When no synthesizer, orchestra or sound font is to be had, says on `screen` which
// package or option would give one and returns false; the run goes on either way.
bool startPlaying(PlayerState& player, const RunSettings& settings, platform::Stream& screen);

// Waits until the playing output has been played (for a single run, which ends after it).
// False when the synthesizer failed, after saying so on `screen`.
bool finishPlaying(PlayerState& player, platform::Stream& screen);

// Stops the playing output at once; nothing when nothing plays.
void stopPlaying(PlayerState& player);

}  // namespace velk::driver

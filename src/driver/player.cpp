/*
 * Turns the run's settings into the command line of an external synthesizer and runs it as a child
 * process. startPlaying picks a command builder by the kind of output; a builder that lacks
 * something prints the reason itself and returns an empty vector, which startPlaying passes on as
 * false without a second message. The child process in PlayerState is the only state kept between
 * calls: startPlaying fills it, finishPlaying waits on it and stopPlaying ends it.
 */
#include "driver/player.h"

#include <string>
#include <vector>

#include "platform/files.h"

namespace velk::driver {
namespace {

// Debian's General MIDI sound font (fluid-soundfont-gm), under its own name and the name
// that Debian gives whichever GM font is installed.
const char* const kSoundFonts[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"};

#ifndef VELK_DEFAULT_ORCHESTRA
#define VELK_DEFAULT_ORCHESTRA ""
#endif

// Directories and devices count as absent too, since only a regular file passes.
bool isFile(const std::string& path) { return !path.empty() && platform::kindOfPath(path) == platform::FileKind::Regular; }

// The Csound command for the score, or an empty command after saying what is missing.
std::vector<std::string> csoundCommand(const RunSettings& s, platform::Stream& screen) {
  if (!platform::programOnPath("csound")) {
    platform::printTo(screen, "velk --play: Csound is not installed (Debian's package csound): the score is written, "
                         "not played.\n");
    return {};
  }
  // A path from --orc replaces the built-in one outright; if it is not a file, there is no fall
  // back to the default.
  std::string orchestra = s.orchestraPath.empty() ? std::string(VELK_DEFAULT_ORCHESTRA) : s.orchestraPath;
  if (!isFile(orchestra)) {
    if (s.orchestraPath.empty())
      platform::printTo(screen, "velk --play: no orchestra to play the score with: give one with --orc FILE "
                           "(Velk's examples/velk.orc plays the examples).\n");
    else
      platform::printTo(screen, "velk --play: the orchestra \"%s\" is not a file: the score is written, not played.\n",
                   orchestra.c_str());
    return {};
  }
  std::vector<std::string> command = {"csound", "-d", "-m0", "--nodisplays"};
  if (s.playTo.empty()) {
    command.push_back("-odac");
  } else {
    command.insert(command.end(), {"-W", "-o", s.playTo});
  }
  // Csound takes the orchestra before the score, so with --play-to a.wav the command ends "-W -o
  // a.wav", orchestra, score.
  command.insert(command.end(), {orchestra, s.outputPath});
  return command;
}

// The FluidSynth command for the MIDI file, or an empty command after saying what is missing.
std::vector<std::string> fluidsynthCommand(const RunSettings& s, platform::Stream& screen) {
  if (!platform::programOnPath("fluidsynth")) {
    platform::printTo(screen, "velk --play: FluidSynth is not installed (Debian's packages fluidsynth and "
                         "fluid-soundfont-gm): the MIDI file is written, not played.\n");
    return {};
  }
  std::string font;
  // The first font found wins, as later candidates are skipped once font is set.
  for (const char* candidate : kSoundFonts)
    if (font.empty() && isFile(candidate)) font = candidate;
  if (font.empty()) {
    platform::printTo(screen, "velk --play: no General MIDI sound font (Debian's package fluid-soundfont-gm): the MIDI "
                         "file is written, not played.\n");
    return {};
  }
  // Without -i FluidSynth would open its command shell after the file and not exit, and
  // finishPlaying would wait on it.
  std::vector<std::string> command = {"fluidsynth", "-n", "-i", "-q"};
  if (!s.playTo.empty()) command.insert(command.end(), {"-F", s.playTo, "-T", "wav", "-r", "44100"});
  command.insert(command.end(), {font, s.outputPath});
  return command;
}

}  // namespace

bool startPlaying(PlayerState& player, const RunSettings& settings, platform::Stream& screen) {
  // This comes before the new command is built, so the earlier playing ends even when nothing new
  // can start.
  stopPlaying(player);
  std::vector<std::string> command =
      settings.midiOutput ? fluidsynthCommand(settings, screen) : csoundCommand(settings, screen);
  if (command.empty()) return false;
  if (!platform::startProcess(player.synthesizer, command)) {
    platform::printTo(screen, "velk --play: %s could not be started.\n", command[0].c_str());
    return false;
  }
  return true;
}

bool finishPlaying(PlayerState& player, platform::Stream& screen) {
  // A negative id means there is no child to wait for, which counts as success.
  if (player.synthesizer.id < 0) return true;
  if (platform::waitProcess(player.synthesizer) == 0) return true;
  platform::printTo(screen, "velk --play: the synthesizer failed to play the output.\n");
  return false;
}

// startPlaying calls this before the first start as well, so stopProcess must accept a record that
// holds no child.
void stopPlaying(PlayerState& player) { platform::stopProcess(player.synthesizer); }

}  // namespace velk::driver

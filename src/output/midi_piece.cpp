#include "output/midi_piece.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "numeric/elementary.h"
#include "numeric/rounding.h"
#include "output/midi_tempo.h"
#include "output/midi_track.h"
#include "output/midi_writer.h"
#include "platform/memory.h"
#include "tempo/tempo_map.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

constexpr double kFullScale = 32767.0;
constexpr double kLowestLevel = -60.0;  // dB below full scale that gives velocity 1

// The channel nibble of instrument n: ((n - 1) mod 16) + 1 counted from 1, so i1 plays on
// channel 1, i10 on the General MIDI drums, i17 on channel 1 again and i0 on channel 16.
unsigned char channelOf(int32_t instrument) {
  return static_cast<unsigned char>(((instrument - 1) % 16 + 16) % 16);
}

// Sorting key of a start: a start that is not a number goes first, where its tick (0) lies.
float startKey(float start) { return std::isnan(start) ? -INFINITY : start; }

bool startsBefore(const PieceNote& a, const PieceNote& b) { return startKey(a.start) < startKey(b.start); }

// The track of `instrument`, made at the end of the list when it has none yet; nullptr when
// memory ran out.
PieceTrack* trackFor(MidiPiece& piece, int32_t instrument) {
  auto found = piece.trackOf.find(instrument);
  if (found != piece.trackOf.end()) return &piece.tracks[found->second];
  bool added = platform::withinMemory([&] {
    piece.tracks.push_back(PieceTrack{instrument, {}});
    piece.trackOf.emplace(instrument, piece.tracks.size() - 1);
  });
  if (!added) {
    if (piece.tracks.size() > piece.trackOf.size()) piece.tracks.pop_back();
    return nullptr;
  }
  return &piece.tracks.back();
}

// Hands the track's events to visit(time, isNoteOn, note) in the order of -m: the note-ons by
// start (notes of equal start in the order the blocks made them), each note-off among them
// by NoteOffQueue. The notes must be sorted. False when memory ran out.
template <typename Visit>
bool walkTrack(const PieceTrack& track, Visit&& visit) {
  NoteOffQueue<const PieceNote*> offs;
  auto takeOff = [&](const PieceNote* n) { visit(n->end, false, *n); };
  for (const PieceNote& n : track.notes) {
    offs.takeBefore(n.start, takeOff);
    visit(n.start, true, n);
    if (!offs.add(n.end, &n)) return false;
  }
  offs.takeAll(takeOff);
  return true;
}

// The bytes of the track after its length field: its head, the note events and the end.
bool trackLength(const PieceTrack& track, const TempoTrack& tempo, int program, uint64_t& length) {
  TickClock clock{&tempo};
  length = trackHeadSize(trackName(track.instrument), program) + 4;
  return walkTrack(track, [&](float time, bool, const PieceNote&) {
    length += clock.messageBytes(time);
  });
}

ErrorCode writeTrack(platform::Stream& out, const PieceTrack& track, const TempoTrack& tempo, int program) {
  uint64_t length = 0;
  if (!trackLength(track, tempo, program, length)) return kOutOfMemory;
  unsigned char channel = channelOf(track.instrument);
  writeTrackStart(out, length);
  writeTrackHead(out, trackName(track.instrument), program, channel);
  TickClock clock{&tempo};
  bool walked = walkTrack(track, [&](float time, bool on, const PieceNote& n) {
    writeDelta(out, clock.deltaTo(time));
    if (on)
      writeBytes(out, {static_cast<unsigned char>(0x90 | channel), n.key, n.velocity});
    else
      writeBytes(out, {static_cast<unsigned char>(0x80 | channel), n.key, 0x40});
  });
  if (!walked) return kOutOfMemory;
  writeTrackEnd(out);
  return kOk;
}

// Warns of the first key of the block outside 0..127, with the count of such notes.
void warnOfKeys(diagnostics::Reporter& reporter, const MidiBlockSettings& block, float key, uint64_t count) {
  if (reporter.silent) return;
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(key));
  diagnostics::printReport(reporter, diagnostics::Severity::Warning, {},
                           diagnostics::warningMessage(kWarnKeyOutOfRange),
                           {block.number, block.instrument, text, count});
}

}  // namespace

uint8_t velocityForLevel(float amplitude) {
  if (!(amplitude > 0.0f)) return 1;
  double level = 20.0 * numeric::decimalLogarithm(static_cast<double>(amplitude) / kFullScale);
  double velocity = std::round(127.0 + 126.0 * level / -kLowestLevel);
  if (!(velocity > 1.0)) return 1;
  if (velocity >= 127.0) return 127;
  return static_cast<uint8_t>(velocity);
}

bool keyFits(const Event& e, int pfieldCount) {
  if (pfieldCount < 5) return true;
  float key = e.values()[1];
  return key >= 0.0f && key < 128.0f;
}

ErrorCode addBlockToPiece(MidiPiece& piece, EventList& list, const MidiBlockSettings& block,
                          diagnostics::Reporter& reporter) {
  const int pfieldCount = block.pfieldCount;
  uint64_t sounding = 0, outside = 0;
  float firstOutside = 0;
  auto count = [&](const Event& e) {
    if (keyFits(e, pfieldCount)) {
      ++sounding;
    } else if (outside++ == 0) {
      firstOutside = e.values()[1];
    }
  };
  if (ErrorCode code = dropBlockRests(list, block.instrument, reporter, count); code) return code;
  if (outside > 0) warnOfKeys(reporter, block, firstOutside, outside);
  if ((piece.noteCount + sounding) * sizeof(PieceNote) > piece.byteLimit) return kOutOfMemory;
  PieceTrack* track = trackFor(piece, block.instrument);
  if (!track) return kOutOfMemory;
  // Room for the block first, so that the track never holds part of a block; growing by
  // doubling keeps a piece of many small blocks linear.
  size_t needed = track->notes.size() + sounding;
  if (needed > track->notes.capacity() &&
      !platform::withinMemory([&] { track->notes.reserve(std::max(needed, 2 * track->notes.capacity())); }))
    return kOutOfMemory;
  const Event* first = engine::firstEvent(list);
  const Event* e = first;
  do {
    if (keyFits(*e, pfieldCount)) track->notes.push_back(pieceNoteOf(*e, pfieldCount));
    e = e->next;
  } while (e != first);
  piece.noteCount += sounding;
  return kOk;
}

PieceNote pieceNoteOf(const Event& e, int pfieldCount) {
  PieceNote note{e.start, e.start + e.duration, dataByte(kDefaultKey), dataByte(kDefaultVelocity)};
  if (pfieldCount >= 4) note.velocity = velocityForLevel(e.values()[0]);
  if (pfieldCount >= 5) note.key = dataByte(e.values()[1]);
  return note;
}

ErrorCode writeMidiPiece(MidiPiece& piece, const MidiPieceSettings& settings, const tempo::TempoMap& map,
                         platform::Stream& out, diagnostics::Reporter& reporter) {
  float latestEnd = 0;
  for (PieceTrack& track : piece.tracks) {
    if (!std::is_sorted(track.notes.begin(), track.notes.end(), startsBefore))
      std::stable_sort(track.notes.begin(), track.notes.end(), startsBefore);
    for (const PieceNote& n : track.notes) latestEnd = std::max(latestEnd, n.end);
  }
  // A section's notes start at its beginning, and so does the tempo map in the file.
  const TempoTrack tempo = makeTempoTrack(map, settings.fromSeconds, static_cast<double>(latestEnd) + 1.0);
  writeMidiHeader(out, static_cast<int>(piece.tracks.size() + 1));
  writeTempoConductor(out, tempo, settings.meterBeats, settings.meterUnit,
                      tickAtSeconds(tempo, static_cast<double>(latestEnd + 1.0f)));
  for (const PieceTrack& track : piece.tracks) {
    if (ErrorCode code = writeTrack(out, track, tempo, programOf(settings.programs, track.instrument)); code)
      return code;
  }
  if (piece.noteCount == 0) diagnostics::reportWarning(reporter, kWarnNoNotes, 0, "", 0);
  return kOk;
}

void releaseMidiPiece(MidiPiece& piece) {
  size_t byteLimit = piece.byteLimit;
  piece = MidiPiece{};
  piece.byteLimit = byteLimit;
}

}  // namespace velk::output

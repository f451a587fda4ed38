#include "driver/section.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "diagnostics/report.h"
#include "output/rest_walk.h"
#include "tempo/beat_grid.h"

namespace velk::driver {
namespace {

// A whole number 0..32767, as an i-block's instrument is; false for anything else.
bool readWhole(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value >= 0 && value <= 32767;
}

bool listed(const std::vector<int32_t>& numbers, int32_t n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

bool inList(const LayerList& list, int32_t block, int32_t instrument) {
  return listed(list.blocks, block) || listed(list.instruments, instrument);
}

// A number for messages with up to three decimals and no trailing zeros.
std::string shortNumber(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The summary figures the writers would leave for a list without rests: the score and -M
// keep the sounding events; -m adds a note-off to each note at its end, with its duration.
BlockTotals soundingTotals(const RunContext& run, const engine::EventList& list) {
  BlockTotals t;
  engine::blockTotals(list, t.secs, t.beats, t.end, t.count);
  if (!run.settings.midiOutput || run.settings.midiWholePiece) return t;
  // The converted list ends with the note-off of the latest end; of equal ends, that of the
  // later note, whose beat it carries.
  const engine::Event* first = engine::firstEvent(list);
  const engine::Event* e = first;
  float latestOff = -INFINITY;
  float lastBeat = first->beat;
  do {
    float off = e->start + e->duration;
    if (off >= latestOff) {
      latestOff = off;
      lastBeat = e->beat;
    }
    float offEnd = off + e->duration;
    if (static_cast<double>(offEnd) > t.end) t.end = offEnd;
    e = e->next;
  } while (e != first);
  t.count *= 2;
  t.secs = t.end - first->start;
  t.beats = static_cast<float>(lastBeat - first->beat);
  return t;
}

bool soundingEventIn(const engine::EventList& list) {
  const engine::Event* first = engine::firstEvent(list);
  if (!first) return false;
  const engine::Event* e = first;
  do {
    if (!output::isRest(*e)) return true;
    e = e->next;
  } while (e != first);
  return false;
}

// Keeps the events that start in [from, to), in their order, with `from` taken off their
// starts. A start computed step by step may miss the bound's own computation by rounding, so
// both ends give a millionth of their size (and at least a microsecond) in the event's favour
// at the start and against it at the end: a note at the section's first beat is in it, and
// one at its last beat is in the next section.
uint64_t keepSpan(engine::EventList& list, double from, double to) {
  double slackFrom = 1e-6 * std::max(1.0, from);
  double slackTo = std::isinf(to) ? 0 : 1e-6 * std::max(1.0, to);
  engine::Event* first = engine::firstEvent(list);
  engine::Event* head = nullptr;
  engine::Event* tail = nullptr;
  uint64_t kept = 0;
  engine::Event* e = first;
  do {
    engine::Event* following = e->next;
    double start = e->start;
    if (start >= from - slackFrom && start < to - slackTo) {
      e->start = static_cast<float>(std::max(0.0, start - from));
      if (tail) tail->next = e; else head = e;
      tail = e;
      ++kept;
    }
    e = following;
  } while (e != first);
  if (tail) tail->next = head;
  list.last = tail;
  return kept;
}

}  // namespace

bool readSectionBound(SectionBound& bound, std::string_view text) {
  int seconds = !text.empty() && text.back() == 's';
  if (seconds) text.remove_suffix(1);
  // Plain decimals only: no sign, no exponent, no "inf" or "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  // Only digits and points are left, which read alike in every locale.
  std::string digits(text);
  char* stop = nullptr;
  double value = std::strtod(digits.c_str(), &stop);
  if (stop != digits.c_str() + digits.size() || !std::isfinite(value)) return false;
  bound.given = 1;
  bound.value = value;
  bound.seconds = seconds;
  return true;
}

bool readLayerList(LayerList& list, std::string_view text) {
  LayerList read = list;
  for (;;) {
    size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    bool block = !item.empty() && item[0] == '#';
    if (block) item.remove_prefix(1);
    int32_t n = 0;
    if (!readWhole(item, n)) return false;
    (block ? read.blocks : read.instruments).push_back(n);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  read.given = 1;
  list = std::move(read);
  return true;
}

bool sectionActive(const SectionSettings& s) {
  return s.from.given || s.to.given || s.solo.given || s.mute.given;
}

bool layerChosen(const SectionSettings& s, int32_t block, int32_t instrument) {
  if (s.solo.given && !inList(s.solo, block, instrument)) return false;
  return !(s.mute.given && inList(s.mute, block, instrument));
}

double boundSeconds(const SectionBound& bound, const tempo::TempoMap& map) {
  return bound.seconds ? bound.value : tempo::secondsAtBeat(map, bound.value);
}

bool boundsInOrder(const SectionSettings& s) {
  if (!s.from.given || !s.to.given || s.from.seconds != s.to.seconds) return true;
  return s.from.value < s.to.value;
}

std::string describeBound(const SectionBound& bound) {
  return bound.seconds ? shortNumber(bound.value) + " secs" : "beat " + shortNumber(bound.value);
}

ErrorCode chooseSectionEvents(RunContext& run, BlockTotals& whole, bool& chosen) {
  chosen = false;
  const SectionSettings& s = run.settings.section;
  SectionTally& tally = run.section;
  tally.fromSeconds = s.from.given ? boundSeconds(s.from, run.tempo) : 0;
  tally.toSeconds = s.to.given ? boundSeconds(s.to, run.tempo) : INFINITY;
  if (!(tally.fromSeconds < tally.toSeconds)) {
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgSectionOutOfOrderInSeconds, {},
                               {describeBound(s.from), describeBound(s.to), shortNumber(tally.fromSeconds),
                               shortNumber(tally.toSeconds)});
    return kSelfReported;
  }
  if (!soundingEventIn(run.events)) return kOk;
  chosen = true;
  // The writers drop the rests themselves; dropping them first leaves the list they see, so
  // the whole block's figures are those of the run without a section.
  (void)output::dropRests(run.events, [](const engine::Event&) {});
  whole = soundingTotals(run, run.events);
  tally.instruments.push_back(run.iblock.instrument);
  if (!layerChosen(s, run.blockNumber, run.iblock.instrument)) {
    run.events.last = nullptr;
    return kOk;
  }
  tally.events += keepSpan(run.events, tally.fromSeconds, tally.toSeconds);
  return kOk;
}

void reportSection(RunContext& run) {
  const SectionSettings& s = run.settings.section;
  const SectionTally& tally = run.section;
  std::string what = "Section: ";
  what += s.from.given ? "from " + describeBound(s.from) : "from the start";
  what += s.to.given ? " to " + describeBound(s.to) : " to the end";
  if (s.solo.given) what += ", solo";
  if (s.mute.given) what += ", mute";
  // The line goes with the summaries; -q leaves out both.
  if (!run.reporter.quiet) diagnostics::printMessage(run.reporter, "%s: %d events written\n", {what, tally.events});
  if (run.settings.silent) return;
  if (s.from.given && boundSeconds(s.from, run.tempo) >= run.totals.cumulativeSeconds)
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgSectionPastEnd, {},
                               {describeBound(s.from), shortNumber(run.totals.cumulativeSeconds)});
  int32_t blocks = static_cast<int32_t>(tally.instruments.size());
  for (const auto& [name, list] : {std::pair{"--solo", &s.solo}, std::pair{"--mute", &s.mute}}) {
    for (int32_t n : list->instruments)
      if (!listed(tally.instruments, n))
        diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgNoBlockPlaysInstrument, {}, {name, n, n});
    for (int32_t n : list->blocks)
      if (n < 1 || n > blocks)
        diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgNoSuchBlock, {}, {name, n, n, blocks});
  }
}

}  // namespace velk::driver

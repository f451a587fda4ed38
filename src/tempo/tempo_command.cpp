#include "tempo/tempo_command.h"

#include <cctype>

#include "diagnostics/report.h"
#include "run/run_context.h"
#include "source/cursor.h"
#include "source/scanners.h"
#include "tempo/curve_type.h"

namespace velk::tempo {
namespace {

// Limits (inclusive) and warning thresholds (strict).
constexpr float kMaxTime = 10000;
constexpr float kMinTempo = 1;
constexpr float kMaxTempo = 4000;
constexpr float kFastTempo = 300;
constexpr float kSlowTempo = 30;
constexpr float kLateTime = 600;

bool outside(float v, float low, float high) { return v < low || v > high; }

// Warning for a start tempo above kFastTempo or below kSlowTempo.
void warnStartTempo(RunContext& run, float tempo) {
  if (tempo > kFastTempo)
    diagnostics::warnAtCursor(run.reporter, kWarnFastStartTempo);
  else if (tempo < kSlowTempo)
    diagnostics::warnAtCursor(run.reporter, kWarnSlowStartTempo);
}

// Reads one float term; `error` when it is not a number.
ErrorCode readTerm(RunContext& run, float& value, ErrorCode error) {
  return source::scanFloat(value, run.cursor.line, run.cursor.pos) ? kOk : error;
}

// Every segment that begins before the end of the one defined before it is reported, after
// every te, so a conflict is shown again after each later te.
void checkOrder(RunContext& run) {
  float previousEnd = 0;
  const std::vector<TempoSegment>& segments = run.tempo.segments;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (previousEnd > segments[i].Stime && !run.reporter.quiet)
      diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgTempoConflict, {}, {i + 1});
    previousEnd = segments[i].Etime;
  }
}

// te ( tempo )
ErrorCode setConstantTempo(RunContext& run, float tempo) {
  ++run.cursor.pos;
  if (outside(tempo, kMinTempo, kMaxTempo)) return kBadSingleTempo;
  TempoSegment& first = run.tempo.segments[0];
  first.Stime = 0;
  first.Stempo = first.Etempo = tempo;
  first.Etime = 1000;
  first.Type = 0;
  warnStartTempo(run, tempo);
  checkOrder(run);
  return kOk;
}

ErrorCode checkRanges(const TempoSegment& s) {
  if (outside(s.Stime, 0, kMaxTime)) return kTempoStartOutOfRange;
  if (outside(s.Etime, 0, kMaxTime)) return kTempoEndOutOfRange;
  if (outside(s.Stempo, kMinTempo, kMaxTempo)) return kStartTempoOutOfRange;
  if (outside(s.Etempo, kMinTempo, kMaxTempo)) return kEndTempoOutOfRange;
  if (s.Stime > s.Etime) return kTempoTimesBackwards;
  return kOk;
}

void warnAboutChange(RunContext& run, const TempoSegment& s) {
  if (s.Stime > kLateTime) diagnostics::warnAtCursor(run.reporter, kWarnLateChange);
  if (s.Etime > kLateTime) diagnostics::warnAtCursor(run.reporter, kWarnLongChange);
  warnStartTempo(run, s.Stempo);
  if (s.Etempo > kFastTempo)
    diagnostics::warnAtCursor(run.reporter, kWarnFastEndTempo);
  else if (s.Etempo < kSlowTempo)
    diagnostics::warnAtCursor(run.reporter, kWarnSlowEndTempo);
}

// te ( Stime sep Etime sep Stempo sep Etempo [sep curve] )
ErrorCode addTempoChange(RunContext& run, TempoSegment& s) {
  source::SourceCursor& cursor = run.cursor;
  if (ErrorCode code = readTerm(run, s.Etime, kBadTempoEndTime); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readTerm(run, s.Stempo, kBadStartTempo); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readTerm(run, s.Etempo, kBadEndTempo); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  s.Type = 1;
  s.Vcurve = 1;
  if (std::isalpha(static_cast<unsigned char>(cursor.line[cursor.pos]))) {
    int type = 0;
    if (ErrorCode code = tempo::parseCurveType(run, type, s.Vcurve, false); code) return code;
    s.Type = static_cast<float>(type);
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  }
  if (ErrorCode code = checkRanges(s); code) return code;
  warnAboutChange(run, s);
  // The table grows with the input: there is no fixed number of tempo changes.
  if (s.Stime == 0)
    run.tempo.segments[0] = s;
  else
    run.tempo.segments.push_back(s);
  if (cursor.line[cursor.pos] != ')') return kMissingParen;
  ++cursor.pos;
  checkOrder(run);
  return kOk;
}

}  // namespace

// te -> "(" term1 sep ( ")" | term2 sep term3 sep term4 sep [curve sep] ")" )
ErrorCode parseTempoCommand(RunContext& run) {
  source::SourceCursor& cursor = run.cursor;
  if (ErrorCode code = source::expectOpenParen(run.reader); code) return code;
  ++cursor.pos;
  TempoSegment segment{};
  if (ErrorCode code = readTerm(run, segment.Stime, kBadTempoStart); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (cursor.line[cursor.pos] == ')') return setConstantTempo(run, segment.Stime);
  return addTempoChange(run, segment);
}

}  // namespace velk::tempo

#include "tempo/tempo_command.h"

#include <cctype>

#include "diagnostics/report.h"
#include "source/cursor.h"
#include "source/scanners.h"
#include "tempo/curve_type.h"
#include "tempo/tempo_map.h"

namespace velk::tempo {
namespace {

// Limits (inclusive) and warning thresholds (strict).
constexpr float kMaxTime = 10000;
constexpr float kMinTempo = 1;
constexpr float kMaxTempo = 4000;
constexpr float kFastTempo = 300;
constexpr float kSlowTempo = 30;
constexpr float kLateTime = 600;

// The records a te command reads and changes.
struct TempoCommand {
  source::LineReader& reader;      // the command's text
  TempoMap& map;                   // where its segment goes
  diagnostics::Reporter& reporter; // its warnings
};

bool outside(float v, float low, float high) { return v < low || v > high; }

// Warning for a start tempo above kFastTempo or below kSlowTempo.
void warnStartTempo(TempoCommand& te, float tempo) {
  if (tempo > kFastTempo)
    diagnostics::warnAtCursor(te.reporter, kWarnFastStartTempo);
  else if (tempo < kSlowTempo)
    diagnostics::warnAtCursor(te.reporter, kWarnSlowStartTempo);
}

// Reads one float term; `error` when it is not a number.
ErrorCode readTerm(TempoCommand& te, float& value, ErrorCode error) {
  return source::scanFloat(value, te.reader.cursor.line, te.reader.cursor.pos) ? kOk : error;
}

// Every segment that begins before the end of the one defined before it is reported, after
// every te, so a conflict is shown again after each later te.
void checkOrder(TempoCommand& te) {
  float previousEnd = 0;
  const std::vector<TempoSegment>& segments = te.map.segments;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (previousEnd > segments[i].Stime && !te.reporter.quiet)
      diagnostics::reportMessage(te.reporter, diagnostics::MessageId::kMsgTempoConflict, {}, {i + 1});
    previousEnd = segments[i].Etime;
  }
}

// te ( tempo )
ErrorCode setConstantTempo(TempoCommand& te, float tempo) {
  ++te.reader.cursor.pos;
  if (outside(tempo, kMinTempo, kMaxTempo)) return kBadSingleTempo;
  TempoSegment& first = te.map.segments[0];
  first.Stime = 0;
  first.Stempo = first.Etempo = tempo;
  first.Etime = 1000;
  first.Type = 0;
  warnStartTempo(te, tempo);
  checkOrder(te);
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

void warnAboutChange(TempoCommand& te, const TempoSegment& s) {
  if (s.Stime > kLateTime) diagnostics::warnAtCursor(te.reporter, kWarnLateChange);
  if (s.Etime > kLateTime) diagnostics::warnAtCursor(te.reporter, kWarnLongChange);
  warnStartTempo(te, s.Stempo);
  if (s.Etempo > kFastTempo)
    diagnostics::warnAtCursor(te.reporter, kWarnFastEndTempo);
  else if (s.Etempo < kSlowTempo)
    diagnostics::warnAtCursor(te.reporter, kWarnSlowEndTempo);
}

// te ( Stime sep Etime sep Stempo sep Etempo [sep curve] )
ErrorCode addTempoChange(TempoCommand& te, TempoSegment& s) {
  source::SourceCursor& cursor = te.reader.cursor;
  if (ErrorCode code = readTerm(te, s.Etime, kBadTempoEndTime); code) return code;
  if (ErrorCode code = source::skipSeparator(te.reader); code) return code;
  if (ErrorCode code = readTerm(te, s.Stempo, kBadStartTempo); code) return code;
  if (ErrorCode code = source::skipSeparator(te.reader); code) return code;
  if (ErrorCode code = readTerm(te, s.Etempo, kBadEndTempo); code) return code;
  if (ErrorCode code = source::skipSeparator(te.reader); code) return code;
  s.Type = 1;
  s.Vcurve = 1;
  if (std::isalpha(static_cast<unsigned char>(cursor.line[cursor.pos]))) {
    int type = 0;
    if (ErrorCode code = tempo::parseCurveType(te.reader.cursor, type, s.Vcurve, false); code) return code;
    s.Type = static_cast<float>(type);
    if (ErrorCode code = source::skipSeparator(te.reader); code) return code;
  }
  if (ErrorCode code = checkRanges(s); code) return code;
  warnAboutChange(te, s);
  // The table grows with the input: there is no fixed number of tempo changes.
  if (s.Stime == 0)
    te.map.segments[0] = s;
  else
    te.map.segments.push_back(s);
  if (cursor.line[cursor.pos] != ')') return kMissingParen;
  ++cursor.pos;
  checkOrder(te);
  return kOk;
}

}  // namespace

// te -> "(" term1 sep ( ")" | term2 sep term3 sep term4 sep [curve sep] ")" )
ErrorCode parseTempoCommand(source::LineReader& reader, TempoMap& map, diagnostics::Reporter& reporter) {
  TempoCommand te{reader, map, reporter};
  source::SourceCursor& cursor = reader.cursor;
  if (ErrorCode code = source::expectOpenParen(te.reader); code) return code;
  ++cursor.pos;
  TempoSegment segment{};
  if (ErrorCode code = readTerm(te, segment.Stime, kBadTempoStart); code) return code;
  if (ErrorCode code = source::skipSeparator(te.reader); code) return code;
  if (cursor.line[cursor.pos] == ')') return setConstantTempo(te, segment.Stime);
  return addTempoChange(te, segment);
}

}  // namespace velk::tempo

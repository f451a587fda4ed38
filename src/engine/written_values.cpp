#include "engine/written_values.h"

#include <charconv>
#include <cmath>
#include <string>

#include "diagnostics/report.h"
#include "engine/block_state.h"
#include "engine/event_list.h"
#include "globals/settings.h"
#include "numeric/conversions.h"
#include "numeric/rounding.h"
#include "source/command_table.h"
#include "source/cursor.h"

namespace velk::engine {
namespace {

static_assert(numeric::TransformSizes.size() == source::kMaxTableIndex + 1, "one table size per \"bn\" index");
static_assert(numeric::kFallbackTableIndex == source::kDefaultTableIndex, "\"bn\" falls back on its default");

// The specifier's word, as the statement spells it.
const char* specifierName(int32_t code) {
  switch (code) {
    case source::kIn: return "in";
    case source::kDb: return "db";
    case source::kHz: return "hz";
    case source::kOp: return "op";
    case source::kOd: return "od";
    case source::kTr: return "tr";
    case source::kBn: return "bn";
    default: return "re";
  }
}

// The shortest text that reads back as v ("1500", "1e+30", "inf", "-nan").
template <typename T>
std::string numberText(T v) {
  // Spelled here: the libraries' to_chars differ for not-a-number ("-nan", "-nan(ind)").
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  char text[64];
  char* end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

// The number that "in", "db" and "bn" round to a 32-bit integer, before the rounding.
double unroundedInteger(int32_t code, int32_t tableIndex, float v, uint64_t sampleRate) {
  if (code != source::kBn) return numeric::nearestWhole(v);
  if (tableIndex < 0 || tableIndex > source::kMaxTableIndex) tableIndex = source::kDefaultTableIndex;
  float binWidth = static_cast<float>(sampleRate) / static_cast<float>(numeric::TransformSizes[tableIndex]);
  return numeric::nearestWhole(numeric::pitchToHz(v) / binWidth);
}

// Whether the finite value v is one that specifier `code` is known to write as a finite
// number within range, without converting it: "re" writes v itself; "in" and "db" round v
// itself, far inside the 32-bit range below 2e9; the pitch conversions stay finite for every
// pitch below 1000 (hz and tr overflow a float only past about 1487 and 1536), and so does
// the rounding of "op" and "od". "bn" depends on the sample rate and is always converted.
bool provablyWritable(int32_t code, float v) {
  float size = std::fabs(v);
  switch (code) {
    case source::kIn:
    case source::kDb: return size < 2e9f;
    case source::kHz:
    case source::kOp:
    case source::kOd:
    case source::kTr: return size < 1000.0f;
    case source::kBn: return false;
    default: return true;  // "re" and the codes written as v
  }
}

bool isRounded(int32_t code) { return code == source::kIn || code == source::kDb || code == source::kBn; }

// Refuses the value v of p-field k under specifier `code`, which is not finite itself or
// gives `written`, which is not.
ErrorCode notFinite(BlockRun& run, int k, int32_t code, float v, double written) {
  const IBlockState& state = run.iblock;
  diagnostics::MessagePlace place = diagnostics::echoedLater(run.cursor.lineNumber);
  const char* specifier = specifierName(code);
  if (std::isfinite(v))
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgValueGivesNoNumber, place,
                               {run.blockNumber, state.instrument, k, specifier, numberText(v), numberText(written)});
  else
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgValueNoNumber, place,
                               {run.blockNumber, state.instrument, k, specifier, numberText(v)});
  return kSelfReportedLine;
}

// A value that the rounding held to the 32-bit range: said once per block and p-field.
void warnClamped(BlockRun& run, int k, int32_t code, float v, int32_t held) {
  IBlockState& state = run.iblock;
  if (state.clampWarned[k]) return;
  state.clampWarned[k] = true;
  if (run.reporter.silent) return;
  diagnostics::warnAtCursor(run.reporter, kWarnValueClamped);
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgValueHeld, {},
                             {run.blockNumber, state.instrument, k, specifierName(code),
                             numberText(v), held});
}

}  // namespace

double writtenValue(int32_t code, int32_t tableIndex, float v, uint64_t sampleRate) {
  switch (code) {
    case source::kIn: return numeric::nearestInteger(v);
    case source::kDb: return numeric::amplitudeToDb(numeric::nearestInteger(v));
    case source::kHz: return numeric::pitchToHz(v);
    case source::kOp: return numeric::pitchToPch(v);
    case source::kOd: return numeric::pitchToOct(v);
    case source::kTr: return numeric::semitonesToRatio(v);
    case source::kBn: return numeric::pitchToBin(tableIndex, v, sampleRate);
    default: return v;  // "re", "xx", and any code the statement parser does not store
  }
}

ErrorCode checkStoredValueFully(BlockRun& run, int k, int32_t code, float v) {
  const IBlockState& state = run.iblock;
  // A MIDI file takes its own few p-fields, whatever their specifiers say.
  if (run.midiOutput) return kOk;
  if (code == source::kXx) return kOk;
  if (!std::isfinite(v)) return notFinite(run, k, code, v, v);
  if (provablyWritable(code, v)) return kOk;
  size_t index = static_cast<size_t>(k - 2);
  int32_t tableIndex = index < state.tableSizeIndex.size() ? state.tableSizeIndex[index] : source::kDefaultTableIndex;
  uint64_t sampleRate = run.globals.sampleRate;
  if (isRounded(code)) {
    // The rounding of these three is specified only within the 32-bit range; beyond it the
    // nearest end of the range is written, and the user is told so once.
    double whole = unroundedInteger(code, tableIndex, v, sampleRate);
    if (std::isnan(whole)) return notFinite(run, k, code, v, whole);
    if (whole > 2147483647.0 || whole < -2147483648.0)
      warnClamped(run, k, code, v, numeric::saturateInt32(whole));
    return kOk;
  }
  double written = writtenValue(code, tableIndex, v, sampleRate);
  if (!std::isfinite(written)) return notFinite(run, k, code, v, written);
  return kOk;
}

ErrorCode refuseEventTimes(BlockRun& run, float start, float duration, int pfield) {
  bool startBad = !std::isfinite(start);
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgEventTimeNoNumber,
                             diagnostics::echoedLater(run.cursor.lineNumber),
                             {run.blockNumber, run.iblock.instrument, pfield, startBad ? "start time" : "duration",
                             numberText(startBad ? start : duration)});
  return kSelfReportedLine;
}

}  // namespace velk::engine

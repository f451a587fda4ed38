#include "output/picture_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "output/field_format.h"
#include "output/picture_values.h"
#include "output/picture_writer.h"
#include "source/command_table.h"

namespace velk::output {
namespace {

constexpr Rgb kPalette[] = {{31, 119, 180}, {230, 85, 13},  {44, 160, 44},  {148, 103, 189},
                            {140, 86, 75},  {214, 51, 143}, {127, 127, 0},  {23, 162, 184},
                            {57, 59, 121},  {99, 121, 57}};

// The whole pitches of an axis from low to high: a semitone more on each side, so that no
// note sits on an edge, and at least an octave.
void pitchRows(double& low, double& high) {
  low = std::floor(low) - 1;
  high = std::ceil(high) + 1;
  if (high - low < 12) {
    double middle = std::round((low + high) / 2);
    low = middle - 6;
    high = middle + 6;
  }
}

bool hasTempoMarks(const PictureState& pic) {
  return std::any_of(pic.tempo.begin(), pic.tempo.end(), [](const TempoMark& m) { return std::isfinite(m.seconds); });
}

// The value axis of a strip: its range, widened a little so that no value sits on an edge,
// and to at least a unit (an octave for pitches) when all values are equal.
void stripAxis(Strip& s, const PlotRange& range) {
  double low = range.empty() ? 0 : range.low, high = range.empty() ? 1 : range.high;
  if (s.pitch) {
    pitchRows(low, high);
  } else {
    double span = high - low;
    double pad = span > 0 ? span * 0.08 : std::max(std::fabs(low) * 0.1, 0.5);
    low -= pad;
    high += pad;
    if (!(high > low) || !std::isfinite(high - low)) {  // beyond what a double can subtract
      low = -1;
      high = 1;
    }
  }
  s.low = low;
  s.high = high;
}

// The written numbers a strip shows: the ends of each way of writing them written, and the
// ends of the pitches of the blocks that write pitches, converted.
PlotRange numberAxis(const FieldRanges& ranges, bool decibels) {
  PlotRange range;
  for (const NumberRange& r : ranges.numbers) {
    if (r.values.empty()) continue;
    bool level = decibels && r.writing.amplitudesReadAsDecibels();
    for (double v : {r.values.low, r.values.high}) {
      double written = writeNumber(r.writing, static_cast<float>(v));
      range.add(level ? amplitudeLevel(written) : written);
    }
  }
  if (ranges.pitch.empty()) return range;
  for (int code : {source::kOp, source::kOd, source::kHz}) {
    if (!(ranges.pitchCodes & pitchCodeBit(code))) continue;
    FieldFormat f{code, source::kDefaultDecimals, source::kDefaultTableIndex};
    range.add(writtenValue(f, static_cast<float>(ranges.pitch.low), 0));
    range.add(writtenValue(f, static_cast<float>(ranges.pitch.high), 0));
  }
  return range;
}

void pitchAxis(Layout& l, const PictureState& pic) {
  l.roll = std::any_of(pic.blocks.begin(), pic.blocks.end(), showsPitch);
  double low = pic.pitch.empty() ? 48 : pic.pitch.low;
  double high = pic.pitch.empty() ? 48 : pic.pitch.high;
  pitchRows(low, high);
  l.pitchLow = static_cast<int>(low);
  l.pitchHigh = static_cast<int>(high);
  l.rowHeight = std::clamp(360.0 / (l.pitchHigh - l.pitchLow + 1), 3.0, 20.0);
}

}  // namespace

Layout makeLayout(const PictureState& pic) {
  Layout l;
  l.density = std::any_of(pic.blocks.begin(), pic.blocks.end(), [](const PictureBlock& b) { return b.dense; });
  if (!pic.time.empty()) {
    l.t0 = std::min(0.0, pic.time.low);
    l.t1 = pic.time.high;
  }
  if (!(l.t1 - l.t0 > 1e-9) || !std::isfinite(l.t1 - l.t0)) l.t1 = l.t0 + 1;
  l.xScale = (kRight - kLeft) / (l.t1 - l.t0);
  pitchAxis(l, pic);
  size_t entries = std::min(pic.instruments.size(), static_cast<size_t>(kLegendColumns * kLegendRows));
  int legendRows = static_cast<int>((entries + kLegendColumns - 1) / kLegendColumns);
  l.legendTop = 58;
  double y = l.legendTop + legendRows * 20 + 6;
  l.tempoTop = l.tempoBottom = y;
  if (hasTempoMarks(pic)) l.tempoBottom = (y += 60);
  y += 6;
  l.rollTop = l.rollBottom = y;
  if (l.roll) l.rollBottom = (y += (l.pitchHigh - l.pitchLow + 1) * l.rowHeight);
  l.laneTop = l.laneBottom = y;
  bool unpitched = std::any_of(pic.blocks.begin(), pic.blocks.end(),
                               [](const PictureBlock& b) { return !showsPitch(b); });
  if (unpitched) l.laneBottom = (y += 28);
  l.timeLabels = y + 16;
  l.barLabels = y + 32;
  y += 42;
  for (size_t k = 4; k < pic.fields.size() + 4; ++k) {
    const FieldRanges& ranges = pic.fields[k - 4];
    if (ranges.numbers.empty() && !ranges.pitchCodes) continue;  // p5 among them: the roll shows it
    Strip s;
    s.field = static_cast<int>(k);
    s.pitch = ranges.numbers.empty();
    s.decibels = !s.pitch && !ranges.pitchCodes &&
                 std::all_of(ranges.numbers.begin(), ranges.numbers.end(),
                             [](const NumberRange& r) { return r.writing.decibels(); });
    stripAxis(s, s.pitch ? ranges.pitch : numberAxis(ranges, s.decibels));
    s.top = y + 18;
    s.bottom = s.top + kStripHeight;
    s.scale = kStripHeight / (s.high - s.low);
    y = s.bottom + 8;
    l.strips.push_back(s);
  }
  if (!l.strips.empty()) y += 20;  // the time labels under the last strip
  l.captionTop = y + 8;
  l.height = l.captionTop + 3 * 18 + 8;
  return l;
}

// Past the palette, the hue turns by the golden angle from block to block, so that a piece of
// many blocks still gives each its own colour (neighbours far apart on the colour wheel), at two
// brightnesses that stay dark enough for the shades of loudness to show.
Rgb blockColour(size_t index) {
  if (index < std::size(kPalette)) return kPalette[index];
  constexpr double kGoldenAngle = 137.50776405003785;
  constexpr double kFirstHue = 108;  // the start that keeps the first turns far from the palette
  double hue = std::fmod(kFirstHue + static_cast<double>(index) * kGoldenAngle, 360.0) / 60.0;
  double value = index % 2 ? 0.58 : 0.78;
  double chroma = value * 0.9;
  double x = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
  }
  double lift = value - chroma;
  auto byte = [lift](double c) { return static_cast<uint8_t>(std::lround((c + lift) * 255)); };
  return {byte(r), byte(g), byte(b)};
}

std::string hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

}  // namespace velk::output

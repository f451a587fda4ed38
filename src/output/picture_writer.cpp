#include "output/picture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event_list.h"
#include "output/density_grid.h"
#include "output/field_format.h"
#include "output/midi_piece.h"
#include "output/midi_track.h"
#include "output/picture_layout.h"
#include "output/picture_spool.h"
#include "output/picture_state.h"
#include "output/picture_tempo.h"
#include "output/picture_text.h"
#include "output/picture_values.h"
#include "output/png_image.h"
#include "engine/block_state.h"
#include "tempo/beat_grid.h"
#include "tempo/tempo_map.h"

namespace velk::output {
namespace {

using engine::Event;

// ---------------------------------------------------------------------------------------
// Taking a block.

// Where the values of one p-field of a block widen the picture's ranges.
struct RangeTarget {
  int index;          // the value's entry in p4..pN
  PlotRange* pitch;   // the field's pitch range when the block writes a pitch, else nullptr
  PlotRange* values;  // else the range of its way of writing numbers
};

// The ranges the block's p-fields widen; marks in the picture how each field is written.
// Only values go into the ranges, no conversions: every way of writing keeps the order of the
// values, so the ranges of the written numbers follow from their ends at the end of the run.
std::vector<RangeTarget> rangeTargets(PictureState& pic, const PictureBlock& block) {
  if (pic.fields.size() < static_cast<size_t>(std::max(block.pfieldCount - 3, 0)))
    pic.fields.resize(static_cast<size_t>(block.pfieldCount - 3));
  std::vector<RangeTarget> targets;
  for (int k = 4; k <= block.pfieldCount; ++k) {
    if (!hasStripValue(block, k)) continue;
    FieldRanges& ranges = pic.fields[static_cast<size_t>(k - 4)];
    if (writesPitch(block, k)) {
      ranges.pitchCodes |= pitchCodeBit(block.formats[static_cast<size_t>(k - 2)].code);
      targets.push_back({k - 4, &ranges.pitch, nullptr});
      continue;
    }
    NumberWriting writing = numberWriting(block, k);
    auto known = std::find_if(ranges.numbers.begin(), ranges.numbers.end(),
                              [&](const NumberRange& r) { return r.writing == writing; });
    if (known == ranges.numbers.end()) known = ranges.numbers.insert(known, NumberRange{writing, {}});
    targets.push_back({k - 4, nullptr, &known->values});
  }
  return targets;
}

// Widens the picture's ranges by one note with values p4..pN.
void addRanges(PictureState& pic, const PictureBlock& block, const std::vector<RangeTarget>& targets,
               float start, float duration, const float* values) {
  pic.time.add(start);
  pic.time.add(static_cast<double>(start) + duration);
  PlacedValue pitch = rollPitch(block, values);
  if (pitch.place == Place::Inside) pic.pitch.add(pitch.value);
  for (const RangeTarget& t : targets) {
    float v = values[t.index];
    if (!t.pitch) {
      t.values->add(v);
    } else if (inWindow(v).place == Place::Inside) {
      t.pitch->add(v);
    }
  }
}

}  // namespace

void addPictureBlock(PictureState& pic, const engine::EventList& list, const IBlockState& iblock,
                     const tempo::TempoMap& map, const PictureBlockSettings& settings) {
  if (!list.last) return;
  PictureBlock block;
  block.number = settings.number;
  block.instrument = iblock.instrument;
  block.pfieldCount = std::max(iblock.pfieldCount, 3);
  block.midi = settings.midi;
  block.formats = blockFormats(iblock, block.pfieldCount);
  for (int p = 2; p <= block.pfieldCount; ++p) block.decibelInput.push_back(iblock.decibelInput[p]);
  block.sampleRate = settings.sampleRate;
  auto known = std::find(pic.instruments.begin(), pic.instruments.end(), block.instrument);
  block.colour = static_cast<size_t>(known - pic.instruments.begin());
  if (known == pic.instruments.end()) pic.instruments.push_back(block.instrument);
  const std::vector<RangeTarget> targets = rangeTargets(pic, block);
  noteTempoChanges(pic, map);
  TempoPlacer placer(pic, iblock, map);
  const int valueCount = block.pfieldCount - 3;
  // Under -M the list holds the sounding notes with their p4 and p5 as written: each is shown
  // as the file has it, its velocity on the loudness scale and its key.
  const bool wholePiece = settings.wholePiece;
  std::vector<float> written(wholePiece ? static_cast<size_t>(valueCount) : 0);
  const Event* first = engine::firstEvent(list);
  const Event* e = first;
  do {
    // Under -m the list holds the note-ons (mark 1) and their note-offs.
    if (!block.midi || wholePiece || e->mark == 1) {
      const float* values = e->values();
      if (wholePiece) {
        std::copy(values, values + valueCount, written.begin());
        PieceNote sounded = pieceNoteOf(*e, block.pfieldCount);
        if (valueCount >= 1) written[0] = sounded.velocity;
        if (valueCount >= 2) written[1] = sounded.key;
        values = written.data();
      }
      if (valueCount >= 1) block.p4.add(values[0]);
      spoolNote(pic, e->start, e->duration, values, valueCount);
      addRanges(pic, block, targets, e->start, e->duration, values);
      placer.visit(*e);
      ++block.noteCount;
    }
    e = e->next;
  } while (e != first);
  placer.finish();
  pic.noteCount += block.noteCount;
  pic.blocks.push_back(std::move(block));
}

namespace {

// ---------------------------------------------------------------------------------------
// The document.

// What the document is drawn from: the blocks taken, the settings and the tempo map.
struct Drawing {
  PictureState& picture;
  const PictureSettings& settings;
  const tempo::TempoMap& tempo;
};

// The SVG text of a picture, written to its stream.
class Svg {
 public:
  explicit Svg(platform::Stream& out) : out_(out) {}
  template <typename... Args>
  void print(const char* format, Args... args) {
    platform::printTo(out_, format, args...);
  }
  void put(const std::string& text) { platform::putText(out_, text); }
  void put(const char* text) { platform::putText(out_, text); }
  // A line of the style class `style` from (x1, y1) to (x2, y2).
  void line(const char* style, double x1, double y1, double x2, double y2) {
    print("<line class=\"%s\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", style, x1, y1, x2, y2);
  }
  // The frame of a plot at (x, y).
  void frame(double x, double y, double width, double height) {
    print("<rect class=\"frame\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n", x, y, width, height);
  }
  // A text element at (x, y) with the given attributes; `text` is escaped.
  void text(double x, double y, const char* attributes, const std::string& text) {
    print("<text x=\"%.1f\" y=\"%.1f\"%s%s>", x, y, *attributes ? " " : "", attributes);
    put(escapeXml(text));
    put("</text>\n");
  }

 private:
  platform::Stream& out_;
};

// The pieces one after the other.
std::string join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string countText(uint64_t n, const char* one, const char* many) {
  std::string digits = std::to_string(n), grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped + " " + (n == 1 ? one : many);
}

void writeStart(Svg& svg, const Layout& l) {
  svg.print("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %.0f %.0f\" "
            "font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" font-size=\"13\">\n",
            kWidth, std::ceil(l.height));
  svg.put("<style>\n"
          "text { fill: #333; }\n"
          ".label { font-size: 11px; fill: #555; }\n"
          ".title { font-size: 18px; font-weight: bold; }\n"
          ".grid { stroke: #e2e2e2; stroke-width: 1; }\n"
          ".octave { stroke: #c4c4c4; stroke-width: 1; }\n"
          ".frame { fill: none; stroke: #999; stroke-width: 1; }\n"
          ".tempo { stroke: #666; stroke-width: 1; stroke-dasharray: 4 3; }\n"
          ".bar { stroke: #d4d4dc; stroke-width: 1; }\n"
          ".note { stroke: #fff; stroke-width: 0.5; }\n"
          ".note:hover { stroke: #000; stroke-width: 1.5; }\n"
          ".clip { fill: #d40000; }\n"
          "</style>\n");
  svg.print("<rect width=\"%.0f\" height=\"%.0f\" fill=\"#fff\"/>\n", kWidth, std::ceil(l.height));
}

void writeHeader(Svg& svg, const Drawing& run, const Layout& l) {
  const PictureState& pic = run.picture;
  svg.text(16, 26, "class=\"title\"", run.settings.title);
  std::string summary = countText(pic.blocks.size(), "i-block", "i-blocks") + " \xC2\xB7 " +
                        countText(pic.noteCount, "note", "notes");
  if (!pic.time.empty()) summary += join({" \xC2\xB7 ", tickLabel(pic.time.high, 2), " s"});
  if (run.settings.midi) summary += " \xC2\xB7 MIDI file: p4 velocity, p5 key";
  svg.text(16, 46, "", summary);
  // One entry per instrument, in its colour: its blocks and notes together.
  std::vector<uint64_t> blocks(pic.instruments.size()), notes(pic.instruments.size());
  for (const PictureBlock& b : pic.blocks) {
    ++blocks[b.colour];
    notes[b.colour] += b.noteCount;
  }
  const size_t shown = static_cast<size_t>(kLegendColumns * kLegendRows);
  const double column = (kWidth - 32) / kLegendColumns;
  for (size_t i = 0; i < pic.instruments.size() && i < shown; ++i) {
    double x = 16 + static_cast<double>(i % kLegendColumns) * column;
    double y = l.legendTop + static_cast<double>(i / kLegendColumns) * 20;
    if (i + 1 == shown && pic.instruments.size() > shown) {
      svg.text(x, y + 11, "", join({"and ", countText(pic.instruments.size() - shown + 1, "more instrument", "more instruments")}));
      break;
    }
    svg.print("<rect class=\"legend\" x=\"%.1f\" y=\"%.1f\" width=\"14\" height=\"12\" fill=\"%s\"/>\n", x, y,
              hex(blockColour(i)).c_str());
    std::string name = join({"i", std::to_string(pic.instruments[i]), ", "});
    if (blocks[i] > 1) name += join({countText(blocks[i], "i-block", "i-blocks"), ", "});
    svg.text(x + 20, y + 11, "", name + countText(notes[i], "note", "notes"));
  }
}

void writeTimeGrid(Svg& svg, const Layout& l, double top, double bottom, double labels) {
  int decimals = 0;
  for (double t : axisTicks(l.t0, l.t1, 13, decimals)) {
    double x = l.x(t);
    svg.line("grid", x, top, x, bottom);
    if (labels > 0) svg.text(x, labels, "class=\"label\" text-anchor=\"middle\"", tickLabel(t, decimals));
  }
  if (labels > 0) svg.text(kLeft - 18, labels, "class=\"label\" text-anchor=\"end\"", "seconds");
}

std::string tempoText(float tempo) { return tickLabel(tempo, tempo == std::floor(tempo) ? 0 : 2); }

// Seconds from the picture's first beat, walked forward beat by beat through the tempo map:
// each step adds the seconds between the beat reached and the next.
struct BeatClock {
  const tempo::TempoMap& map;
  double beat;         // the beat reached
  double seconds = 0;  // its seconds from the first beat

  double to(double next) {
    seconds += tempo::secondsBetweenBeats(map, beat, next);
    beat = next;
    return seconds;
  }
};

// The tempo curve across the lane, below the marks' labels: the map's tempo at every beat
// from the picture's start (a section's) to its end, sampled finely enough to follow its
// curves, each point where that beat sounds.
void writeTempoCurve(Svg& svg, const tempo::TempoMap& map, double from, const Layout& l) {
  double firstBeat = tempo::beatAtSeconds(map, from);
  double lastBeat = tempo::beatAtSeconds(map, from + l.t1);
  constexpr int kSamples = 600;
  std::vector<double> beats;
  for (int i = 0; i <= kSamples; ++i) beats.push_back(firstBeat + (lastBeat - firstBeat) * i / kSamples);
  for (const tempo::TempoSegment& s : map.segments)
    for (double b : {static_cast<double>(s.Stime), static_cast<double>(s.Etime)})
      if (b > firstBeat && b < lastBeat) beats.push_back(b);
  std::sort(beats.begin(), beats.end());
  double low = INFINITY, high = -INFINITY;
  std::vector<float> tempos;
  for (double b : beats) {
    tempos.push_back(tempo::tempoAt(map, static_cast<float>(b)));
    low = std::min(low, static_cast<double>(tempos.back()));
    high = std::max(high, static_cast<double>(tempos.back()));
  }
  if (!(high > low)) {
    low -= 10;
    high += 10;
  }
  const double top = l.tempoTop + 24, bottom = l.tempoBottom - 4;
  auto y = [&](double t) { return bottom - (t - low) / (high - low) * (bottom - top); };
  svg.text(kLeft - 8, top + 4, "class=\"label\" text-anchor=\"end\"", tickLabel(high, 0));
  svg.text(kLeft - 8, bottom + 4, "class=\"label\" text-anchor=\"end\"", tickLabel(low, 0));
  std::string d;
  char point[64];
  BeatClock clock{map, firstBeat};
  for (size_t i = 0; i < beats.size(); ++i) {
    double x = std::clamp(l.x(clock.to(beats[i])), kLeft, kRight);
    std::snprintf(point, sizeof point, "%s%.1f %.1f", i ? "L" : "M", x, y(tempos[i]));
    d += point;
  }
  svg.print("<path class=\"tempo-curve\" fill=\"none\" stroke=\"#444\" stroke-width=\"1.5\" d=\"%s\"/>\n", d.c_str());
}

void writeTempoMarks(Svg& svg, const Drawing& run, const Layout& l) {
  const PictureState& pic = run.picture;
  if (l.tempoBottom <= l.tempoTop) return;
  svg.text(kLeft - 8, l.tempoTop + 16, "class=\"label\" text-anchor=\"end\"", "tempo");
  double labelEnd = -1;  // labels do not overlap: one that would is left out
  for (const TempoMark& m : pic.tempo) {
    if (!std::isfinite(m.seconds)) continue;
    double x = std::clamp(l.x(m.seconds), kLeft, kRight);
    if (std::isfinite(m.endSeconds)) {
      double x2 = std::clamp(l.x(m.endSeconds), kLeft, kRight);
      svg.print("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#ececec\"/>\n", x,
                l.tempoTop + 2, std::max(x2 - x, 0.0), l.tempoBottom - l.tempoTop - 4);
      svg.line("tempo", x2, l.tempoTop, x2, l.plotBottom());
    }
    svg.line("tempo", x, l.tempoTop, x, l.plotBottom());
    std::string label = join({"\xE2\x99\xA9 = ", tempoText(m.fromTempo)});
    if (m.toTempo != m.fromTempo) label += join({" \xE2\x86\x92 ", tempoText(m.toTempo)});
    if (x + 4 < labelEnd) continue;
    svg.text(x + 4, l.tempoTop + 16, "", label);
    labelEnd = x + 4 + 7.5 * static_cast<double>(label.size());
  }
  writeTempoCurve(svg, run.tempo, run.settings.fromSeconds, l);
}

bool isBlackKey(int pitch) {
  int pitchClass = splitPitch(pitch).pitchClass;
  return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// Whether the pitch gets its note name on an axis of `rowHeight` pixels a semitone: every c
// (every second or fourth when octaves are too close for that), and more as the rows grow
// taller, never two names closer than a label's height.
bool labelsRow(int pitch, double rowHeight) {
  WholePitch p = splitPitch(pitch);
  if (rowHeight >= 12) return true;
  switch (p.pitchClass) {
    case 0: {
      int every = 1;
      while (every * 12 * rowHeight < 12) every *= 2;
      return ((p.octave % every) + every) % every == 0;
    }
    case 7: return rowHeight >= 2.5;
    case 4: return rowHeight >= 4;
    case 2: case 9: return rowHeight >= 6;
    default: return false;
  }
}

// A whole number of bars between labels, from 1, 2 and 5 times the powers of ten, that keeps
// labels `room` pixels apart at the piece's mean pixels per bar.
int64_t barStep(double pixelsPerBar, double room) {
  for (int64_t ten = 1;; ten *= 10) {
    for (int64_t m : {1, 2, 5})
      if (static_cast<double>(m * ten) * pixelsPerBar >= room || m * ten >= (int64_t(1) << 52)) return m * ten;
  }
}

// The beats and bars of the run's tempo map under the seconds: every labelled bar numbered
// (from 1, on the meter --meter gives) with its line across the roll, and a tick for each
// beat where beats are far enough apart to see. A section's picture starts at its own first
// beat and keeps the piece's bar numbers, so that the bars read as in the whole piece.
void writeBarAxis(Svg& svg, const Drawing& run, const Layout& l) {
  const tempo::TempoMap& map = run.tempo;
  const double barBeats = run.settings.meterBeats * 4.0 / run.settings.meterUnit;
  const double from = run.settings.fromSeconds;
  const double firstBeat = tempo::beatAtSeconds(map, from);
  const double lastBeat = tempo::beatAtSeconds(map, from + l.t1);
  if (!(lastBeat > firstBeat)) return;
  // Bars are counted in whole numbers that a double holds exactly; a piece that reaches past
  // 2^52 bars (a start of 10^30 seconds, say) gets no bar axis rather than counters that wrap
  // and a loop that never reaches its end.
  if (!(std::fabs(firstBeat) / barBeats < 0x1p52) || !(lastBeat / barBeats < 0x1p52)) return;
  const double width = kRight - kLeft;
  const double firstX = l.x(0);
  int64_t step = barStep((l.x(l.t1) - firstX) / ((lastBeat - firstBeat) / barBeats), 40);
  char label[32];
  svg.text(kLeft - 18, l.barLabels, "class=\"label\" text-anchor=\"end\"", "bars");
  // The first labelled bar at or after the start, a millionth of a beat in its favour.
  int64_t bar = static_cast<int64_t>(std::ceil((firstBeat - 1e-6) / barBeats / static_cast<double>(step))) * step;
  BeatClock bars{map, firstBeat};
  for (; static_cast<double>(bar) * barBeats <= lastBeat * (1 + 1e-9); bar += step) {
    double x = l.x(bars.to(std::max(firstBeat, static_cast<double>(bar) * barBeats)));
    if (x > kRight + 0.05) break;
    svg.line("bar", x, l.rollTop, x, l.laneBottom);
    std::snprintf(label, sizeof label, "%lld", static_cast<long long>(bar + 1));
    svg.print("<text class=\"label bar-number\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%s</text>\n", x,
              l.barLabels, label);
  }
  if (width / (lastBeat - firstBeat) < 5) return;  // beats closer than that would be a grey band
  std::string d;
  char tick[64];
  BeatClock beats{map, firstBeat};
  for (auto b = static_cast<int64_t>(std::ceil(firstBeat - 1e-6)); static_cast<double>(b) <= lastBeat; ++b) {
    double x = l.x(beats.to(std::max(firstBeat, static_cast<double>(b))));
    std::snprintf(tick, sizeof tick, "M%.1f %.1fv4", x, l.barLabels - 13);
    d += tick;
  }
  svg.print("<path class=\"beats\" stroke=\"#999\" stroke-width=\"1\" d=\"%s\"/>\n", d.c_str());
}

void writeRollFrame(Svg& svg, const Drawing& run, const Layout& l) {
  if (l.roll) {
    for (int p = l.pitchLow; p <= l.pitchHigh; ++p) {
      double top = l.rowCentre(p) - l.rowHeight / 2;
      if (isBlackKey(p))
        svg.print("<rect x=\"%.1f\" y=\"%.2f\" width=\"%.1f\" height=\"%.2f\" fill=\"#f0f0f3\"/>\n", kLeft, top,
                  kRight - kLeft, l.rowHeight);
      if (splitPitch(p).pitchClass == 0)
        svg.print("<line class=\"octave\" x1=\"%.1f\" y1=\"%.2f\" x2=\"%.1f\" y2=\"%.2f\"/>\n", kLeft,
                  top + l.rowHeight, kRight, top + l.rowHeight);
      if (labelsRow(p, l.rowHeight))
        svg.text(kLeft - 6, l.rowCentre(p) + 4, "class=\"label\" text-anchor=\"end\"", noteName(p));
    }
  }
  if (l.laneBottom > l.laneTop)
    svg.text(kLeft - 6, (l.laneTop + l.laneBottom) / 2 + 4, "class=\"label\" text-anchor=\"end\"", "no p5");
  writeTimeGrid(svg, l, l.rollTop, l.laneBottom, l.timeLabels);
  writeBarAxis(svg, run, l);
  svg.frame(kLeft, l.rollTop, kRight - kLeft, l.laneBottom - l.rollTop);
}

// ---------------------------------------------------------------------------------------
// Notes one by one.

// Where a note lies across: its left edge and width, and whether its start or end is off
// the time axis (not a number, or infinite).
struct Span {
  double x, width;
  bool clipped;
};

Span noteSpan(const Layout& l, const SpooledNote& n) {
  double start = n.start, end = static_cast<double>(n.start) + n.duration;
  bool clipped = !std::isfinite(start) || !std::isfinite(end);
  double x1 = std::isfinite(start) ? l.x(start) : (start > 0 ? kRight : kLeft);
  double x2 = std::isfinite(end) ? l.x(end) : (end > 0 || std::isnan(end) ? kRight : x1);
  if (std::isnan(end) && !std::isfinite(start)) x2 = x1;
  x1 = std::clamp(x1, kLeft, kRight);
  x2 = std::clamp(x2, x1, kRight);
  return {x1, std::max(x2 - x1, 0.8), clipped};
}

// The text of a note's title: its score line (under -m its key and velocity), then its block
// and note name.
struct TitleSink {
  std::string text;
  char room[kRoomPerValue];
  char* reserve() { return room; }
  void commit(int n) { text.append(room, static_cast<size_t>(n)); }
};

std::string noteTitle(const PictureBlock& block, const SpooledNote& n, const PlacedValue& pitch) {
  TitleSink sink;
  if (block.midi) {
    char text[160];
    std::snprintf(text, sizeof text, "i%d %.3f %.3f", block.instrument, n.start, n.duration);
    sink.text = text;
    if (block.pfieldCount >= 4) sink.text += join({" velocity ", std::to_string(dataByte(n.values[0]))});
    if (block.pfieldCount >= 5) sink.text += join({" key ", std::to_string(dataByte(n.values[1]))});
    for (int k = 6; k <= block.pfieldCount; ++k) {
      std::snprintf(text, sizeof text, " %.3f", n.values[k - 4]);
      sink.text += text;
    }
  } else {
    writeStatement(sink, block.instrument, block.formats, n.start, n.duration, n.values, block.sampleRate);
    sink.text.erase(0, 1);                                    // the line feed before it
    if (!sink.text.empty() && sink.text.back() == ' ') sink.text.pop_back();  // the space after it
  }
  std::string title = join({escapeXml(sink.text), "\n#", std::to_string(block.number)});
  if (pitch.place == Place::Inside) title += join({" ", noteName(static_cast<int>(std::lround(pitch.value)))});
  else if (pitch.place != Place::None) title += " pitch off the roll";
  return title;
}

// The notes of one block, and the chord being drawn: consecutive notes with one start.
struct ChordLine {
  double x = NAN;
  double top = 0, bottom = 0;
  int notes = 0;
};

class NoteDrawer {
 public:
  NoteDrawer(Svg& svg, const Drawing& run, const Layout& l) : svg_(svg), run_(run), l_(l) {}

  void note(size_t b, const SpooledNote& n) {
    const PictureBlock& block = run_.picture.blocks[b];
    if (block.dense) return;  // drawn as density
    if (b != block_) startBlock(b);
    PlacedValue pitch = rollPitch(block, n.values);
    Span span = noteSpan(l_, n);
    double top, height;
    if (pitch.place == Place::None) {
      top = l_.laneTop + 9;
      height = 10;
    } else if (pitch.place == Place::Inside) {
      height = l_.rowHeight >= 6 ? l_.rowHeight - 1.5 : std::max(l_.rowHeight - 0.5, 1.5);
      top = l_.rowCentre(pitch.value) - height / 2;
    } else {
      height = std::min(4.0, l_.rowHeight);
      top = pitch.place == Place::Above ? l_.rollTop : l_.rollBottom - height;
    }
    bool clipped = span.clipped || pitch.place == Place::Above || pitch.place == Place::Below;
    svg_.print("<rect class=\"note\" x=\"%.1f\" y=\"%.2f\" width=\"%.1f\" height=\"%.2f\" fill-opacity=\"%.2f\"%s>",
               span.x, top, span.width, height, opacity(n.values),
               clipped ? " style=\"stroke: #d40000; stroke-width: 1.5\"" : "");
    svg_.put("<title>");
    svg_.put(noteTitle(block, n, pitch));
    svg_.put("</title></rect>\n");
    if (clipped) {
      ++clipped_;
      markClip(span.x, pitch.place == Place::Below ? l_.rollBottom : l_.rollTop, pitch.place == Place::Below);
    }
    chord(span.x, top, top + height, n.start);
  }

  void endBlock(size_t) {
    closeChord();
    if (block_ != kNone) svg_.put("</g>\n");
    block_ = kNone;
  }

  uint64_t clipped() const { return clipped_; }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void startBlock(size_t b) {
    block_ = b;
    const PictureBlock& block = run_.picture.blocks[b];
    loudness_ = loudnessKind(block);
    if (loudness_ != kLoudnessKinds) p4_ = stripReading(block, 4, false);
    svg_.print("<g fill=\"%s\">\n", hex(blockColour(block.colour)).c_str());
    // The block's own loudest note has the full shade, so that a quiet layer stays as visible
    // as a loud one.
    loudLow_ = INFINITY;
    loudHigh_ = -INFINITY;
    if (loudness_ != kLoudnessKinds && !block.p4.empty()) {
      float low = static_cast<float>(block.p4.low), high = static_cast<float>(block.p4.high);
      loudLow_ = loudnessLevel(loudness_, stripNumber(p4_, &low));
      loudHigh_ = loudnessLevel(loudness_, stripNumber(p4_, &high));
      if (std::isfinite(loudHigh_)) {
        if (!std::isfinite(loudLow_)) loudLow_ = loudHigh_ - 40;  // an amplitude of 0
        loudLow_ = std::min(loudLow_, loudHigh_ - 6);  // small differences stay small
      }
    }
  }

  double opacity(const float* values) const {
    if (loudness_ == kLoudnessKinds || !std::isfinite(loudHigh_)) return 0.85;
    double level = loudnessLevel(loudness_, stripNumber(p4_, values));
    double share = (level - loudLow_) / (loudHigh_ - loudLow_);
    if (!(share > 0)) share = 0;  // minus infinity or not a number: the faintest
    return 0.3 + 0.7 * std::min(share, 1.0);
  }

  void markClip(double x, double edge, bool below) {
    double tip = below ? edge + 7 : edge - 7;
    svg_.print("<path class=\"clip\" d=\"M%.1f %.1fL%.1f %.1fL%.1f %.1fZ\"/>\n", x - 4, edge, x + 4, edge, x, tip);
  }

  // A line joins the notes of a chord, so that notes that sound together show as one.
  void chord(double x, double top, double bottom, float start) {
    if (chord_.notes > 0 && start == chordStart_) {
      chord_.top = std::min(chord_.top, top);
      chord_.bottom = std::max(chord_.bottom, bottom);
      ++chord_.notes;
      return;
    }
    closeChord();
    chord_ = {x, top, bottom, 1};
    chordStart_ = start;
  }
  void closeChord() {
    if (chord_.notes > 1 && chord_.bottom - chord_.top > l_.rowHeight * 1.5)
      svg_.print("<path d=\"M%.1f %.2fV%.2f\" stroke=\"%s\" stroke-width=\"1.5\"/>\n", chord_.x + 0.75,
                 chord_.top + 1, chord_.bottom - 1, hex(blockColour(run_.picture.blocks[block_].colour)).c_str());
    chord_ = ChordLine{};
  }

  Svg& svg_;
  const Drawing& run_;
  const Layout& l_;
  size_t block_ = kNone;
  LoudnessKind loudness_ = kLoudnessKinds;  // how p4 of the block shades its notes
  StripReading p4_;                          // and how it is read
  double loudLow_ = INFINITY, loudHigh_ = -INFINITY;  // the block's faintest and loudest levels
  ChordLine chord_;
  float chordStart_ = 0;
  uint64_t clipped_ = 0;
};

// ---------------------------------------------------------------------------------------
// Strips.

// A strip value's place on the strip's axis.
PlacedValue stripPlace(const Strip& s, double v) {
  if (s.pitch) return inWindow(v);
  if (std::isnan(v) || v > s.high) return {Place::Above, v};
  if (v < s.low) return {Place::Below, v};
  return {Place::Inside, v};
}

double stripY(const Strip& s, const PlacedValue& p) {
  if (p.place == Place::Above) return s.top;
  if (p.place == Place::Below) return s.bottom;
  return s.bottom - (p.value - s.low) * s.scale;
}

void writeStripFrame(Svg& svg, const Layout& l, const Strip& s, bool last) {
  std::string name = join({"p", std::to_string(s.field), s.decibels ? " (dB)" : ""});
  svg.text(kLeft, s.top - 5, "font-weight=\"bold\"", name);
  writeTimeGrid(svg, l, s.top, s.bottom, last ? s.bottom + 16 : 0);
  if (s.pitch) {
    for (int p = static_cast<int>(std::ceil(s.low)); p <= s.high; ++p) {
      if (!labelsRow(p, s.scale)) continue;
      double y = stripY(s, {Place::Inside, static_cast<double>(p)});
      svg.line("grid", kLeft, y, kRight, y);
      svg.text(kLeft - 6, y + 4, "class=\"label\" text-anchor=\"end\"", noteName(p));
    }
  } else {
    int decimals = 0;
    for (double v : axisTicks(s.low, s.high, 5, decimals)) {
      double y = stripY(s, {Place::Inside, v});
      svg.line("grid", kLeft, y, kRight, y);
      svg.text(kLeft - 6, y + 4, "class=\"label\" text-anchor=\"end\"", tickLabel(v, decimals));
    }
  }
  svg.frame(kLeft, s.top, kRight - kLeft, s.bottom - s.top);
}

// The marks of one strip, one pair of paths per block: a dot at each note's start at its
// value, and a thin line across the note's time; values off the axis in red at its edges.
class StripDrawer {
 public:
  StripDrawer(Svg& svg, const Drawing& run, const Layout& l, const Strip& s)
      : svg_(svg), run_(run), l_(l), s_(s) {}

  void note(size_t b, const SpooledNote& n) {
    if (b != block_) {
      const PictureBlock& block = run_.picture.blocks[b];
      block_ = b;
      shown_ = !block.dense && hasStripValue(block, s_.field);
      if (shown_) reading_ = stripReading(block, s_.field, s_.pitch, s_.decibels);
    }
    if (!shown_) return;
    PlacedValue p = stripPlace(s_, stripNumber(reading_, n.values));
    Span span = noteSpan(l_, n);
    double y = stripY(s_, p);
    char text[96];
    std::snprintf(text, sizeof text, "M%.1f %.1fh0", span.x, y);
    bool clipped = p.place != Place::Inside || span.clipped;
    (clipped ? clippedDots_ : dots_) += text;
    if (clipped) ++clippedCount_;
    if (span.width > 2) {
      std::snprintf(text, sizeof text, "M%.1f %.1fh%.1f", span.x, y, span.width);
      lines_ += text;
    }
  }

  void endBlock(size_t b) {
    std::string colour = hex(blockColour(run_.picture.blocks[b].colour));
    if (!lines_.empty())
      svg_.print("<path fill=\"none\" stroke=\"%s\" stroke-width=\"1\" stroke-opacity=\"0.5\" d=\"%s\"/>\n",
                 colour.c_str(), lines_.c_str());
    if (!dots_.empty())
      svg_.print("<path fill=\"none\" stroke=\"%s\" stroke-width=\"4\" stroke-linecap=\"round\" d=\"%s\"/>\n",
                 colour.c_str(), dots_.c_str());
    lines_.clear();
    dots_.clear();
  }

  void finish() {
    if (!clippedDots_.empty())
      svg_.print("<path fill=\"none\" stroke=\"%s\" stroke-width=\"5\" stroke-linecap=\"round\" d=\"%s\"/>\n",
                 kClipColour, clippedDots_.c_str());
  }
  uint64_t clipped() const { return clippedCount_; }

 private:
  Svg& svg_;
  const Drawing& run_;
  const Layout& l_;
  const Strip& s_;
  size_t block_ = static_cast<size_t>(-1);  // the block of the notes being drawn
  bool shown_ = false;                      // it has values in the strip
  StripReading reading_;                    // read thus
  std::string lines_, dots_, clippedDots_;
  uint64_t clippedCount_ = 0;
};

// ---------------------------------------------------------------------------------------
// Notes as density.

constexpr double kCellWidth = 2;  // the width of a density cell

int cellColumn(double x) {
  return static_cast<int>((x - kLeft) * (1 / kCellWidth));
}

void writeImage(Svg& svg, const DensityGrid& grid, double x, double y, double width, double height) {
  if (grid.empty()) return;
  svg.print("<image x=\"%.1f\" y=\"%.2f\" width=\"%.1f\" height=\"%.2f\" preserveAspectRatio=\"none\" "
            "image-rendering=\"optimizeSpeed\" style=\"image-rendering: pixelated\" href=\"data:image/png;base64,",
            x, y, width, height);
  svg.put(base64(grid.png(std::max(1, static_cast<int>(std::lround(height / grid.rows()))))));
  svg.put("\"/>\n");
}

constexpr size_t kStripsAtOnce = 8;  // density strips filled in one reading of the notes

// What one strip's density image takes from the notes of one block.
struct DensityField {
  const Strip* strip;
  DensityGrid* grid;
  StripReading reading;  // of the block's values
};

// Fills density images from one reading of the notes, and draws them: with `roll`, those of
// the roll and of the row of notes without a pitch (notes off the roll count in its top or
// bottom row), and those of strips from..to.
bool writeDensity(Svg& svg, const Drawing& run, const Layout& l, bool roll, size_t from, size_t to,
                  uint64_t& clipped) {
  const int columns = static_cast<int>((kRight - kLeft) / kCellWidth);
  const int rows = l.pitchHigh - l.pitchLow + 1;
  const int stripRows = static_cast<int>(kStripHeight / 2);
  DensityGrid pitches(roll ? columns : 1, roll ? rows : 1), lane(roll ? columns : 1, 1);
  std::vector<DensityGrid> strips(to - from, DensityGrid(columns, stripRows));
  // The strips each block has values for, worked out once per block.
  size_t planned = static_cast<size_t>(-1);
  std::vector<DensityField> fields;
  auto note = [&](size_t b, const SpooledNote& n) {
    const PictureBlock& block = run.picture.blocks[b];
    if (!block.dense) return;  // drawn note by note
    if (b != planned) {
      planned = b;
      fields.clear();
      for (size_t i = from; i < to; ++i) {
        const Strip& s = l.strips[i];
        if (hasStripValue(block, s.field)) fields.push_back({&s, &strips[i - from], stripReading(block, s.field, s.pitch, s.decibels)});
      }
    }
    Span span = noteSpan(l, n);
    int first = cellColumn(span.x), last = cellColumn(span.x + span.width);
    Rgb colour = blockColour(block.colour);
    if (roll) {
      PlacedValue pitch = rollPitch(block, n.values);
      if (span.clipped || pitch.place == Place::Above || pitch.place == Place::Below) ++clipped;
      if (pitch.place == Place::None) {
        lane.add(0, first, last, colour);
      } else {
        int row = pitch.place == Place::Above   ? 0
                  : pitch.place == Place::Below ? rows - 1
                                                : static_cast<int>(std::lround(l.pitchHigh - pitch.value));
        pitches.add(row, first, last, colour);
      }
    }
    for (const DensityField& f : fields) {
      const Strip& s = *f.strip;
      PlacedValue p = stripPlace(s, stripNumber(f.reading, n.values));
      if (p.place != Place::Inside || span.clipped) ++clipped;
      f.grid->add(static_cast<int>((stripY(s, p) - s.top) * (stripRows / kStripHeight)), first, last, colour);
    }
  };
  bool read = visitNotes(run.picture, note, [](size_t) {});
  const double width = columns * kCellWidth;
  if (roll) {
    writeImage(svg, pitches, kLeft, l.rollTop, width, l.rollBottom - l.rollTop);
    writeImage(svg, lane, kLeft, l.laneTop + 4, width, l.laneBottom - l.laneTop - 8);
  }
  for (size_t i = from; i < to; ++i) {
    writeStripFrame(svg, l, l.strips[i], i + 1 == l.strips.size());
    writeImage(svg, strips[i - from], kLeft, l.strips[i].top, width, kStripHeight);
  }
  return read;
}

// ---------------------------------------------------------------------------------------
// The whole.

void writeCaption(Svg& svg, const Drawing& run, const Layout& l, uint64_t clipped) {
  std::vector<std::string> lines;
  const PictureState& pic = run.picture;
  if (pic.blocks.empty()) {
    lines.push_back("No i-block was written: there is nothing to draw.");
  } else if (l.density) {
    size_t dense = static_cast<size_t>(std::count_if(pic.blocks.begin(), pic.blocks.end(),
                                                     [](const PictureBlock& b) { return b.dense; }));
    lines.push_back(join({dense == pic.blocks.size() ? "More than " : "Past ", countText(kMaxSingleNotes, "note", "notes"),
                          dense == pic.blocks.size() ? ": the notes are drawn as density"
                                                     : ", the largest i-blocks are drawn as density",
                          ", the stronger a cell's colour the more notes sound in it."}));
  } else {
    lines.push_back("Each bar is a note from its start across its duration, its shade its loudness (p4); "
                    "hover it for its score line.");
  }
  if (clipped > 0)
    lines.push_back(join({"Red: ", countText(clipped, "value", "values"),
                    " off the picture (not a number, or a pitch outside c-1..c11), drawn at its edge."}));
  double y = l.captionTop + 12;
  for (const std::string& line : lines) {
    svg.text(16, y, "", line);
    y += 18;
  }
}

// The dense blocks as density images, under the notes of the others one by one.
bool writeNotes(Svg& svg, const Drawing& run, const Layout& l, uint64_t& clipped) {
  bool read = true;
  if (l.density) {
    size_t from = 0;
    do {
      size_t to = std::min(from + kStripsAtOnce, l.strips.size());
      read = writeDensity(svg, run, l, from == 0, from, to, clipped) && read;
      from = to;
    } while (from < l.strips.size());
  }
  const std::vector<PictureBlock>& blocks = run.picture.blocks;
  if (std::all_of(blocks.begin(), blocks.end(), [](const PictureBlock& b) { return b.dense; })) return read;
  NoteDrawer notes(svg, run, l);
  read = visitNotes(
             run.picture, [&](size_t b, const SpooledNote& n) { notes.note(b, n); },
             [&](size_t b) { notes.endBlock(b); }) &&
         read;
  clipped += notes.clipped();
  for (size_t i = 0; i < l.strips.size(); ++i) {
    if (!l.density) writeStripFrame(svg, l, l.strips[i], i + 1 == l.strips.size());
    StripDrawer strip(svg, run, l, l.strips[i]);
    read = visitNotes(
               run.picture, [&](size_t b, const SpooledNote& n) { strip.note(b, n); },
               [&](size_t b) { strip.endBlock(b); }) &&
           read;
    strip.finish();
    clipped += strip.clipped();
  }
  return read;
}

// Marks the blocks drawn as density: the smallest blocks are drawn note by note as long as
// they hold kMaxSingleNotes notes together, so that a sparse block keeps its notes and chord
// lines beside a dense one, and the picture stays a bounded size.
void markDenseBlocks(PictureState& pic) {
  std::vector<size_t> order(pic.blocks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return pic.blocks[a].noteCount < pic.blocks[b].noteCount; });
  uint64_t single = 0;
  for (size_t i : order) {
    PictureBlock& block = pic.blocks[i];
    single += block.noteCount;
    block.dense = single > kMaxSingleNotes;
  }
}

}  // namespace

bool writePicture(PictureState& pic, const PictureSettings& settings, const tempo::TempoMap& map,
                  platform::Stream& out) {
  const Drawing run{pic, settings, map};
  flushSpool(pic);
  bool spooled = !pic.spoolFailed && (!platform::isOpen(pic.spool) || platform::flushStream(pic.spool) == 0);
  markDenseBlocks(pic);
  Layout l = makeLayout(pic);
  Svg svg(out);
  writeStart(svg, l);
  writeHeader(svg, run, l);
  writeTempoMarks(svg, run, l);
  if (!pic.blocks.empty()) writeRollFrame(svg, run, l);
  uint64_t clipped = 0;
  bool read = pic.blocks.empty() || writeNotes(svg, run, l, clipped);
  writeCaption(svg, run, l, clipped);
  svg.put("</svg>\n");
  return spooled && read;
}

}  // namespace velk::output

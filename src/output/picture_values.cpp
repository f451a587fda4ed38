/*
 * Turns a note's stored p-field values into the numbers a picture plots: its pitch on the roll,
 * its shading level and its strip values. stripReading settles once per block how a field is read,
 * and stripNumber applies that to each note through writeNumber. rollPitch works apart from them,
 * because it must also tell when a pitch is off the roll. Value arrays start at p4 but a block's
 * formats at p2, so p-field k is values[k - 4] and formats[k - 2].
 */
#include "output/picture_values.h"

#include <cmath>
#include <cstddef>

#include "numeric/elementary.h"
#include "output/field_format.h"
#include "output/midi_track.h"
#include "output/picture_writer.h"
#include "source/command_table.h"

namespace velk::output {

bool isPitchFormat(int code) { return code == source::kOp || code == source::kOd || code == source::kHz; }

unsigned pitchCodeBit(int code) { return code == source::kOp ? 1 : code == source::kOd ? 2 : 4; }

PlacedValue inWindow(double pitch) {
  // Not a number fails both comparisons, so without its own test it would pass as Inside.
  if (std::isnan(pitch) || pitch > kHighestPitch) return {Place::Above, pitch};
  if (pitch < kLowestPitch) return {Place::Below, pitch};
  return {Place::Inside, pitch};
}

bool showsPitch(const PictureBlock& block) {
  // The count is tested first, so that formats[3], the entry of p5, exists when it is read.
  return block.pfieldCount >= 5 && (block.midi || block.formats[3].code != source::kXx);
}

PlacedValue rollPitch(const PictureBlock& block, const float* values) {
  if (!showsPitch(block)) return {};
  float v = values[1];
  if (block.midi) {
    if (!(v >= 0.0f && v < 128.0f)) return {std::isnan(v) || v >= 128.0f ? Place::Above : Place::Below, v};
    return {Place::Inside, dataByte(v) - 12.0};
  }
  const FieldFormat& f = block.formats[3];
  // A pitch field's value already is the pitch number; other formats are converted first.
  return inWindow(isPitchFormat(f.code) ? v : writtenValue(f, v, block.sampleRate));
}

NumberWriting numberWriting(const PictureBlock& block, int k) {
  NumberWriting w;
  w.format = block.formats[static_cast<size_t>(k - 2)];
  if (block.midi) w.midi = k == 4 ? NumberWriting::kVelocityByte : NumberWriting::kAsItIs;
  w.sampleRate = block.sampleRate;
  size_t entry = static_cast<size_t>(k - 2);
  w.decibelInput = entry < block.decibelInput.size() && block.decibelInput[entry];
  return w;
}

double writeNumber(const NumberWriting& w, float v) {
  if (w.midi == NumberWriting::kVelocityByte) return dataByte(v);
  if (w.midi == NumberWriting::kAsItIs) return v;
  return writtenValue(w.format, v, w.sampleRate);
}

LoudnessKind loudnessKind(const NumberWriting& w) {
  if (w.midi != NumberWriting::kNoMidi) return kVelocity;
  return w.format.code == source::kDb ? kDecibels : kAmplitude;
}

LoudnessKind loudnessKind(const PictureBlock& block) {
  if (!hasStripValue(block, 4) || writesPitch(block, 4)) return kLoudnessKinds;
  return loudnessKind(numberWriting(block, 4));
}

double amplitudeLevel(double amplitude) {
  // Half amplitude gives about -6.02; not a number fails the test and also gives minus infinity.
  return amplitude > 0 ? 20.0 * numeric::decimalLogarithm(amplitude) : -INFINITY;
}

// Expects an amplitude not yet in decibels, or the logarithm would be taken twice.
double loudnessLevel(LoudnessKind kind, double written) {
  return kind == kAmplitude ? amplitudeLevel(written) : written;
}

bool hasStripValue(const PictureBlock& block, int k) {
  if (k > block.pfieldCount || k == 5) return false;
  return block.midi || block.formats[static_cast<size_t>(k - 2)].code != source::kXx;
}

bool writesPitch(const PictureBlock& block, int k) {
  return !block.midi && isPitchFormat(block.formats[static_cast<size_t>(k - 2)].code);
}

StripReading stripReading(const PictureBlock& block, int k, bool pitchStrip, bool decibelStrip) {
  StripReading r;
  r.index = k - 4;
  r.asItIs = pitchStrip && !block.midi;
  if (!r.asItIs) r.writing = numberWriting(block, k);
  // With asItIs set, writing keeps its defaults and stripNumber returns before using toDecibels.
  r.toDecibels = decibelStrip && r.writing.amplitudesReadAsDecibels();
  return r;
}

double stripNumber(const StripReading& r, const float* values) {
  float v = values[r.index];
  if (r.asItIs) return v;
  double written = writeNumber(r.writing, v);
  return r.toDecibels ? amplitudeLevel(written) : written;
}

}  // namespace velk::output

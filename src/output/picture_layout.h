#pragma once
// The geometry of a picture: a viewBox 1200 wide; from the top the title and the legend,
// the lane of tempo marks, the piano roll with its row of notes without a pitch, and a strip
// per p-field; the axes of them all, worked out from the ranges of every written note.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "output/density_grid.h"
#include "output/picture_state.h"

namespace velk::output {

inline constexpr double kWidth = 1200;
inline constexpr double kLeft = 76;     // the plots' left edge; the axis labels stand before it
inline constexpr double kRight = 1168;  // their right edge
inline constexpr int kLegendColumns = 4;
inline constexpr int kLegendRows = 5;  // instruments past kLegendColumns * kLegendRows - 1 are summed up
inline constexpr double kStripHeight = 80;
inline constexpr const char* kClipColour = "#d40000";  // values off the picture

// The colour of the instrument with index `index` (0 for the first written), which all its
// blocks share.
Rgb blockColour(size_t index);

// "#rrggbb".
std::string hex(Rgb c);

// One strip: a p-field's values against time.
struct Strip {
  int field = 0;               // the p-field number
  bool pitch = false;          // its values are pitch numbers, labelled by note names
  bool decibels = false;       // its values are levels in dB (every block's "db" in or out)
  double low = 0, high = 1;    // its value axis
  double top = 0, bottom = 0;  // its plot
  double scale = 1;            // pixels per unit of value
};

struct Layout {
  double t0 = 0, t1 = 1;            // the time axis, seconds
  double xScale = 1;                // pixels per second
  int pitchLow = 0, pitchHigh = 0;  // the lowest and highest row of the roll
  bool roll = false;                // some block has pitches
  double rowHeight = 0;             // of one semitone
  double legendTop = 0;
  double tempoTop = 0, tempoBottom = 0;  // the lane of the tempo marks and curve (empty without)
  double rollTop = 0, rollBottom = 0;    // the pitches
  double laneTop = 0, laneBottom = 0;    // the row of blocks without a pitch (empty without)
  double timeLabels = 0;                 // the baseline of the time labels under the roll
  double barLabels = 0;                  // and of the bar numbers under them
  std::vector<Strip> strips;
  double captionTop = 0;
  double height = 0;
  bool density = false;  // some blocks are drawn as density images

  double x(double t) const { return kLeft + (t - t0) * xScale; }
  double rowCentre(double pitch) const { return rollTop + (pitchHigh - pitch + 0.5) * rowHeight; }
  // The bottom of the lowest plot.
  double plotBottom() const {
    if (!strips.empty()) return strips.back().bottom;
    return laneBottom > laneTop ? laneBottom : rollBottom;
  }
};

// The layout of a picture of the notes whose ranges `pic` holds.
Layout makeLayout(const PictureState& pic);

}  // namespace velk::output

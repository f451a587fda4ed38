#pragma once
// The words and numbers of a picture: note names, the ticks of an axis and their labels, and
// text made safe for an XML document.

#include <string>
#include <string_view>
#include <vector>

namespace velk::output {

// A whole pitch number as its octave, the floor of pitch / 12, and its pitch class 0..11 (0
// for c): 61 -> 5 and 1, -1 -> -1 and 11.
struct WholePitch {
  int octave;
  int pitchClass;
};
WholePitch splitPitch(int pitch);

// The name of a whole pitch number as the note names write it: 48 -> "c4", 61 -> "cs5",
// -1 -> "b-1" (the octave is the floor of pitch / 12).
std::string noteName(int pitch);

// The ticks of an axis from low to high (low < high, both finite): multiples of a step of 1,
// 2 or 5 times a power of ten, at most `most` of them (most >= 2), within the range. The
// decimals a label needs for that step go to `decimals`.
std::vector<double> axisTicks(double low, double high, int most, int& decimals);

// `v` with `decimals` decimals (0..9), no sign on a zero: 2.50 with 1 -> "2.5"; -0.0 -> "0".
// From a million on, three digits and an exponent: 2.5e7 -> "2.5e+07".
std::string tickLabel(double v, int decimals);

// `text` as the character data of an XML element or attribute: &, <, >, " and ' as entities;
// a byte that is not part of valid UTF-8, and a control character, as "?" (a document must
// stay well-formed whatever bytes a file name holds).
std::string escapeXml(std::string_view text);

}  // namespace velk::output

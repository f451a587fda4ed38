#include "output/picture_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numeric/elementary.h"

namespace velk::output {

WholePitch splitPitch(int pitch) {
  int below = pitch % 12 < 0 ? 1 : 0;  // C++ divides toward zero
  return {pitch / 12 - below, pitch % 12 + 12 * below};
}

std::string noteName(int pitch) {
  static constexpr const char* kClasses[] = {"c", "cs", "d", "ds", "e", "f", "fs", "g", "gs", "a", "as", "b"};
  WholePitch p = splitPitch(pitch);
  return kClasses[p.pitchClass] + std::to_string(p.octave);
}

std::vector<double> axisTicks(double low, double high, int most, int& decimals) {
  double raw = (high - low) / (most - 1);
  double exponent = std::floor(numeric::decimalLogarithm(raw));
  double magnitude = numeric::power(10.0, exponent);
  double step = magnitude, multiple = 1;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = m * magnitude;
    multiple = m;
    if (step >= raw) break;
  }
  // 2.5 x 10^e needs one decimal more than 10^e; 10 x 10^e one less.
  double needed = -exponent + (multiple == 2.5 ? 1 : multiple == 10 ? -1 : 0);
  decimals = static_cast<int>(std::clamp(needed, 0.0, 9.0));
  std::vector<double> ticks;
  // Counted from a whole multiple, so that the ticks are exact multiples of the step.
  for (double n = std::ceil(low / step - 1e-9); n * step <= high + step * 1e-9; n += 1) {
    ticks.push_back(n * step);
    if (static_cast<int>(ticks.size()) > most) break;  // a range too fine for doubles
  }
  return ticks;
}

std::string tickLabel(double v, int decimals) {
  char text[400];
  // Beyond a million the digits would not fit before the axis.
  if (std::fabs(v) >= 1e6) {
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
  }
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string label = text;
  if (label.find_first_not_of("-0.") == std::string::npos && label[0] == '-') label.erase(0, 1);
  return label;
}

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when there is none.
size_t utf8Length(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(0);
  size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  uint32_t code = length == 1 ? first : first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string escapeXml(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      case '\'': out += "&apos;"; ++i; continue;
      default: break;
    }
    size_t length = utf8Length(text.substr(i));
    if (length == 0 || (length == 1 && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F))) {
      out += '?';
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace velk::output

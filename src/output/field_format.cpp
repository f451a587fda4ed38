/*
 * Turns a block's output specifiers into one format per p-field and writes values by them. The
 * formats are made once for a block and then passed in with each value. The text is made from the
 * number writtenValue gives, so a caller that asks for that number alone gets the one behind the
 * text.
 */
#include "output/field_format.h"

#include <cstddef>

#include "engine/written_values.h"
#include "source/command_table.h"

namespace velk::output {
namespace {

// The format of p-field p; a short array can never be read past its end.
FieldFormat fieldFormat(const IBlockState& state, int p) {
  // p2 is entry 0. Each array is checked by itself, since one may be shorter than another.
  size_t k = static_cast<size_t>(p - 2);
  FieldFormat f{source::kRe, source::kDefaultDecimals, source::kDefaultTableIndex};
  if (k < state.outputFormat.size()) f.code = state.outputFormat[k];
  if (k < state.decimalPlaces.size()) f.decimals = state.decimalPlaces[k];
  if (k < state.tableSizeIndex.size()) f.tableIndex = state.tableSizeIndex[k];
  if (f.decimals < 0 || f.decimals > source::kMaxDecimals) f.decimals = source::kDefaultDecimals;
  return f;
}

}  // namespace

std::vector<FieldFormat> blockFormats(const IBlockState& state, int pfieldCount) {
  std::vector<FieldFormat> formats;
  // writeStatement reads entries 0 and 1 unchecked, so formats made for it need a pfieldCount of
  // at least 3.
  for (int p = 2; p <= pfieldCount; ++p) formats.push_back(fieldFormat(state, p));
  return formats;
}

double writtenValue(const FieldFormat& f, float v, uint64_t sampleRate) {
  return engine::writtenValue(f.code, f.tableIndex, v, sampleRate);
}

int formatValue(char* out, const FieldFormat& f, float v, uint64_t sampleRate) {
  int n = 0;
  double w = writtenValue(f, v, sampleRate);
  switch (f.code) {
    // Returns before the space is added, so the field leaves no gap either.
    case source::kXx: return 0;
    case source::kIn: n = formatInteger(out, static_cast<int64_t>(w), 5); break;
    case source::kDb: n = formatFixed(out, w, 4, 1); break;
    case source::kHz: n = formatFixed(out, w, 11, 5); break;
    case source::kOp: n = formatFixed(out, w, 6, 3); break;
    case source::kOd: n = formatFixed(out, w, 4, 2); break;
    case source::kTr: n = formatFixed(out, w, 8, 6); break;
    case source::kBn: n = formatInteger(out, static_cast<int64_t>(w), 5); break;
    default:  // "re", and any code the statement parser does not store
      n = formatFixed(out, w, f.decimals + 6, f.decimals);
      break;
  }
  out[n] = ' ';
  return n + 1;
}

}  // namespace velk::output

/*
 * Turns stored count differences into a picture: running totals along each row, then a colour and
 * opacity for each cell, then repeated rows for the PNG. The stored arrays run column after column
 * and the pixels row after row, so the order changes during the summing. The totals go into local
 * arrays, so the grid can take more notes after a picture is made.
 */
#include "output/density_grid.h"

#include <algorithm>
#include <cmath>

#include "numeric/elementary.h"
#include "output/png_image.h"

namespace velk::output {

// The extra column takes the -1 of a note that ends in the last column; png does not read it.
DensityGrid::DensityGrid(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)),
      counts_(static_cast<size_t>(rows_) * static_cast<size_t>(columns_ + 1), 0) {}

void DensityGrid::startMixing() {
  colours_.assign(counts_.size() * 3, 0.0f);
  const float channels[3] = {static_cast<float>(colour_.r), static_cast<float>(colour_.g),
                             static_cast<float>(colour_.b)};
  for (size_t i = 0; i < counts_.size(); ++i)
    for (size_t k = 0; k < 3; ++k) colours_[i * 3 + k] = static_cast<float>(counts_[i]) * channels[k];
}

std::string DensityGrid::png(int rowPixels) const {
  const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  std::vector<int64_t> counts(cells);
  std::vector<float> colours(colours_.empty() ? 0 : cells * 3);
  // Starting at 1 keeps the scale at ln 2 or more, even for an empty grid.
  int64_t fullest = 1;
  for (size_t y = 0; y < static_cast<size_t>(rows_); ++y) {
    const size_t cell = y * static_cast<size_t>(columns_);
    int64_t count = 0;
    float sums[3] = {0, 0, 0};
    for (size_t x = 0; x < static_cast<size_t>(columns_); ++x) {
      // With 4 columns and 3 rows, column 2 of row 1 is read at 2 * 3 + 1 = 7 and written at 1 * 4
      // + 2 = 6.
      const size_t step = x * static_cast<size_t>(rows_) + y;
      count += counts_[step];
      counts[cell + x] = count;
      fullest = std::max(fullest, count);
      if (colours.empty()) continue;
      for (size_t k = 0; k < 3; ++k) colours[(cell + x) * 3 + k] = sums[k] += colours_[step * 3 + k];
    }
  }
  std::vector<uint8_t> rgba(cells * 4, 0);
  const double scale = numeric::logarithmOfOnePlus(static_cast<double>(fullest));
  const uint8_t only[3] = {colour_.r, colour_.g, colour_.b};
  for (size_t i = 0; i < cells; ++i) {
    if (counts[i] <= 0) continue;
    for (size_t k = 0; k < 3; ++k) {
      if (colours.empty()) {
        rgba[i * 4 + k] = only[k];
      } else {
        // Float sums can drift as colours are added and subtracted, so the mean is clamped before
        // it becomes a byte.
        long mean = std::lround(colours[i * 3 + k] / static_cast<float>(counts[i]));
        rgba[i * 4 + k] = static_cast<uint8_t>(std::clamp(mean, 0L, 255L));
      }
    }
    // A single note stays visible; the fullest cell is opaque.
    double share = fullest > 1 ? numeric::logarithmOfOnePlus(static_cast<double>(counts[i])) / scale : 1.0;
    // If the fullest cell holds 100 notes, a single note has share ln 2 / ln 101 = 0.15 and alpha
    // 98.
    rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(70 + 185 * share));
  }
  rowPixels = std::max(rowPixels, 1);
  if (rowPixels == 1) return encodePng(rgba, columns_, rows_);
  std::vector<uint8_t> tall;
  tall.reserve(rgba.size() * static_cast<size_t>(rowPixels));
  const size_t rowBytes = static_cast<size_t>(columns_) * 4;
  for (size_t y = 0; y < static_cast<size_t>(rows_); ++y)
    for (int k = 0; k < rowPixels; ++k)
      tall.insert(tall.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                  rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
  return encodePng(tall, columns_, rows_ * rowPixels);
}

}  // namespace velk::output

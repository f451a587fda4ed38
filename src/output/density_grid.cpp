#include "output/density_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "output/png_image.h"

namespace velk::output {

DensityGrid::DensityGrid(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)),
      steps_(static_cast<size_t>(rows_) * static_cast<size_t>(columns_ + 1), Step{0, 0, 0, 0}) {}

void DensityGrid::add(int row, int first, int last, Rgb colour) {
  row = std::clamp(row, 0, rows_ - 1);
  first = std::clamp(first, 0, columns_ - 1);
  last = std::clamp(last, first, columns_ - 1);
  Step* line = steps_.data() + static_cast<size_t>(row) * static_cast<size_t>(columns_ + 1);
  Step& begin = line[first];
  Step& end = line[last + 1];
  begin.count += 1;
  begin.r += colour.r;
  begin.g += colour.g;
  begin.b += colour.b;
  end.count -= 1;
  end.r -= colour.r;
  end.g -= colour.g;
  end.b -= colour.b;
  ++added_;
}

std::string DensityGrid::png(int rowPixels) const {
  const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  std::vector<Step> sums(cells);
  int64_t fullest = 1;
  for (int y = 0; y < rows_; ++y) {
    const Step* line = steps_.data() + static_cast<size_t>(y) * static_cast<size_t>(columns_ + 1);
    Step running{0, 0, 0, 0};
    for (int x = 0; x < columns_; ++x) {
      running.count += line[x].count;
      running.r += line[x].r;
      running.g += line[x].g;
      running.b += line[x].b;
      sums[static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x)] = running;
      fullest = std::max<int64_t>(fullest, running.count);
    }
  }
  std::vector<uint8_t> rgba(cells * 4, 0);
  const double scale = std::log1p(static_cast<double>(fullest));
  auto channel = [](float sum, int32_t count) {
    return static_cast<uint8_t>(std::clamp(std::lround(sum / static_cast<float>(count)), 0L, 255L));
  };
  for (size_t i = 0; i < cells; ++i) {
    const Step& cell = sums[i];
    if (cell.count <= 0) continue;
    rgba[i * 4] = channel(cell.r, cell.count);
    rgba[i * 4 + 1] = channel(cell.g, cell.count);
    rgba[i * 4 + 2] = channel(cell.b, cell.count);
    // A single note stays visible; the fullest cell is opaque.
    double share = fullest > 1 ? std::log1p(static_cast<double>(cell.count)) / scale : 1.0;
    rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(70 + 185 * share));
  }
  rowPixels = std::max(rowPixels, 1);
  if (rowPixels == 1) return encodePng(rgba, columns_, rows_);
  std::vector<uint8_t> tall;
  tall.reserve(rgba.size() * static_cast<size_t>(rowPixels));
  const size_t rowBytes = static_cast<size_t>(columns_) * 4;
  for (int y = 0; y < rows_; ++y)
    for (int k = 0; k < rowPixels; ++k)
      tall.insert(tall.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                  rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
  return encodePng(tall, columns_, rows_ * rowPixels);
}

}  // namespace velk::output

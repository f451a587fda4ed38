#pragma once
// A density image: a grid of cells that counts the notes sounding in each cell and mixes
// their colours, for pictures with too many notes to draw one by one. Adding a note costs
// the same however many cells it spans (each row keeps differences, summed once at the end).

#include <cstdint>
#include <string>
#include <vector>

namespace velk::output {

struct Rgb {
  uint8_t r, g, b;
};

class DensityGrid {
 public:
  // A grid of `columns` x `rows` cells (both at least 1), all empty.
  DensityGrid(int columns, int rows);

  // Counts a note in row `row` (0 at the top) over columns first..last, with its colour.
  // Rows and columns beyond the grid are taken as its nearest edge.
  void add(int row, int first, int last, Rgb colour);

  // Whether no note was added.
  bool empty() const { return added_ == 0; }

  // The grid as a PNG file: each cell `rowPixels` (at least 1) pixels high and one wide, in
  // the mean colour of its notes, the more opaque the more notes sound there (on a
  // logarithmic scale up to the fullest cell); empty cells transparent. Rows drawn at their
  // height keep their edges sharp wherever a renderer smooths a scaled image.
  std::string png(int rowPixels) const;

 private:
  int columns_, rows_;
  // The differences along a row: counts are whole numbers (no cell can hold more notes than a
  // block can: kMaxEventBytes holds far fewer than 2^31), colour sums single floats, whose
  // rounding does not show in a mean colour.
  struct Step {
    int32_t count;
    float r, g, b;
  };
  uint64_t added_ = 0;
  std::vector<Step> steps_;  // per row, columns_ + 1 of them
};

}  // namespace velk::output

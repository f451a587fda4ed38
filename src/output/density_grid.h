#pragma once
// A density image: a grid of cells that counts the notes sounding in each cell and mixes
// their colours, for pictures with too many notes to draw one by one. Adding a note costs
// the same however many cells it spans (each row keeps differences, summed once at the end),
// and while all notes have one colour the grid keeps counts only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velk::output {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

class DensityGrid {
 public:
  // A grid of `columns` x `rows` cells (both at least 1), all empty.
  DensityGrid(int columns, int rows);

  // Counts a note in row `row` (0 at the top) over columns first..last, with its colour.
  // Rows and columns beyond the grid are taken as its nearest edge. (Here, for the compiler
  // to inline: a density picture adds a note to several grids, a million times over.)
  void add(int row, int first, int last, Rgb colour) {
    row = row < 0 ? 0 : row >= rows_ ? rows_ - 1 : row;
    first = first < 0 ? 0 : first >= columns_ ? columns_ - 1 : first;
    last = last < first ? first : last >= columns_ ? columns_ - 1 : last;
    size_t begin = static_cast<size_t>(first) * static_cast<size_t>(rows_) + static_cast<size_t>(row);
    size_t end = begin + static_cast<size_t>(last - first + 1) * static_cast<size_t>(rows_);
    counts_[begin] += 1;
    counts_[end] -= 1;
    if (added_ == 0) colour_ = colour;
    ++added_;
    if (colour == colour_ && colours_.empty()) return;
    if (colours_.empty()) startMixing();
    const float channels[3] = {static_cast<float>(colour.r), static_cast<float>(colour.g),
                               static_cast<float>(colour.b)};
    for (size_t k = 0; k < 3; ++k) {
      colours_[begin * 3 + k] += channels[k];
      colours_[end * 3 + k] -= channels[k];
    }
  }

  // The rows it was made with.
  int rows() const { return rows_; }

  // Whether no note was added.
  bool empty() const { return added_ == 0; }

  // The grid as a PNG file: each cell `rowPixels` (at least 1) pixels high and one wide, in
  // the mean colour of its notes, the more opaque the more notes sound there (on a
  // logarithmic scale up to the fullest cell); empty cells transparent. Rows drawn at their
  // height keep their edges sharp wherever a renderer smooths a scaled image.
  std::string png(int rowPixels) const;

 private:
  // Makes the colour sums of the notes so far, all of the first colour, from their counts.
  void startMixing();

  int columns_, rows_;
  uint64_t added_ = 0;
  Rgb colour_{0, 0, 0};          // the colour of the first note
  // Differences of the counts along each row, kept column after column (columns_ + 1 of
  // them): notes come in the order of time, so one column's rows are at hand together.
  std::vector<int64_t> counts_;
  // Beside each count, three differences of colour sums once a second colour came: single
  // floats, whose rounding does not show in a mean colour.
  std::vector<float> colours_;
};

}  // namespace velk::output

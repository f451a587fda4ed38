#pragma once
// The words of a list nearest to a word that is not in it, for the hints that name what may
// have been meant.

#include <span>
#include <string>
#include <string_view>

namespace velk::diagnostics {

// The candidates at the smallest edit distance from `word` (letters compared without case),
// in the list's order, at most four, joined by ", "; an empty text when even the nearest is
// more than two edits away, as many edits away as the word has letters, or is the
// word itself.
std::string nearestWords(std::string_view word, std::span<const std::string_view> candidates);

}  // namespace velk::diagnostics

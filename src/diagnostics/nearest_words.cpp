#include "diagnostics/nearest_words.h"

#include <algorithm>
#include <vector>

namespace velk::diagnostics {
namespace {

constexpr size_t kMostDistance = 2;
constexpr int kMostWords = 4;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The Levenshtein distance, with one row kept: the words are a few letters long.
size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      size_t replace = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, replace});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string nearestWords(std::string_view word, std::span<const std::string_view> candidates) {
  if (word.empty()) return "";
  size_t best = kMostDistance + 1;
  for (std::string_view candidate : candidates) best = std::min(best, editDistance(word, candidate));
  // A word of one letter, or two for two edits, is near to anything.
  if (best == 0 || best > kMostDistance || best >= word.size()) return "";
  std::string list;
  int count = 0;
  for (std::string_view candidate : candidates) {
    if (editDistance(word, candidate) != best || count == kMostWords) continue;
    if (count++ > 0) list += ", ";
    list += candidate;
  }
  return list;
}

}  // namespace velk::diagnostics

#include "diagnostics/nearest_words.h"

#include <gtest/gtest.h>

namespace velk::diagnostics {
namespace {

TEST(NearestWords, SmallestDistanceInListOrder) {
  static constexpr std::string_view kWords[] = {"ra", "rd", "rs", "rw", "se", "mo", "ms", "te"};
  struct Case {
    const char* word;
    const char* nearest;
  };
  const Case cases[] = {
      {"raa", "ra"},
      {"RAA", "ra"},              // letters compared without case
      {"rand", "ra, rd"},         // two edits each
      {"sel", "se"},
      {"rx", "ra, rd, rs, rw"},   // at most four
      {"r", ""},                  // one letter is one edit from every word
      {"zz", ""},                 // two edits for a word of two letters
      {"ra", ""},                 // the word itself is no mistake to name
      {"tempo", ""},              // three edits from "te": too far to be meant
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(nearestWords(c.word, kWords), c.nearest) << c.word;
}

}  // namespace
}  // namespace velk::diagnostics

/*
 * Checks that the error and warning tables agree with the functions that look up a message by
 * code, and that codes without a text get the unspecified one.
 */
#include "diagnostics/codes.h"

#include <gtest/gtest.h>

#include <set>

namespace velk::diagnostics {
namespace {

TEST(CodeTables, ErrorCodesAreUniqueAndEveryOtherCodeIsUnspecified) {
  std::set<int> seen;
  for (const CodeText& entry : errorTable()) {
    // insert reports false in second for a code already seen, which exposes a duplicate.
    EXPECT_TRUE(seen.insert(entry.code).second) << entry.code;
    EXPECT_STREQ(errorMessage(entry.code), entry.text);
  }
  for (int code : {-1, 0, 1, 2, 6, 66, 999, 1000, 1001})
    EXPECT_STREQ(errorMessage(code), "Unspecified error...") << code;
}

TEST(CodeTables, WarningTableIsIndexedByCode) {
  ASSERT_EQ(warningTable().size(), 38u);
  // Entry i holds code i + 1, so code 26 stands at index 25.
  for (size_t i = 0; i < warningTable().size(); ++i) EXPECT_EQ(warningTable()[i].code, int(i) + 1);
  EXPECT_STREQ(warningMessage(26), "Yowza! Should RD be > 1 (100%)?");
  EXPECT_STREQ(warningMessage(13), "Unspecified warning...");
  EXPECT_STREQ(warningMessage(36), "A note name runs into a letter that begins another note.");
  EXPECT_STREQ(warningMessage(37), "A value beyond the integer range is held to its nearest end.");
  EXPECT_STREQ(warningMessage(38), "A number with two decimal points reads as two numbers.");
  // 39 is one past the last code and 0 one before the first, so both must miss the table.
  EXPECT_STREQ(warningMessage(39), "Unspecified warning...");
  EXPECT_STREQ(warningMessage(0), "Unspecified warning...");
}

}  // namespace
}  // namespace velk::diagnostics

#include "source/cursor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>

#include "support/text_run.h"

namespace velk::source {
namespace {

using velk::testing::TextRun;

// A line is read whole however long it is, across the reader's pieces of the input, and an
// expansion may then make it no longer than it was read.
TEST(ReadLine, LongLinesAreReadWhole) {
  for (size_t length : {size_t(4095), size_t(5000), size_t(200000)}) {
    TextRun t(std::string(length, 'a') + "\nnext\n");
    ASSERT_EQ(readLine(t.run().reader), 0);
    EXPECT_EQ(std::string(t->cursor.line), std::string(length, 'a') + " ") << length;
    EXPECT_EQ(t->cursor.lineLimit, std::max(4095, static_cast<int>(length) + 1)) << length;
    ASSERT_EQ(readLine(t.run().reader), 0);
    EXPECT_STREQ(t->cursor.line, "next ");
    EXPECT_EQ(t->cursor.lineNumber, 2);
  }
}

// A lone carriage return ends a line as a line feed does (old Mac files); CR LF is one end.
// The end of the input is seen where the last line has no line end, or at the next read.
TEST(ReadLine, LineEndsOfEveryKind) {
  TextRun t("a\rb\r\nc\nd");
  const char* lines[] = {"a ", "b  ", "c ", "d"};
  for (const char* expected : lines) {
    ASSERT_EQ(readLine(t.run().reader), 0) << expected;
    EXPECT_STREQ(t->cursor.line, expected);
  }
  EXPECT_TRUE(inputEnded(t->cursor));
  EXPECT_EQ(readLine(t.run().reader), kEndOfInput);
  EXPECT_STREQ(t->cursor.line, "d") << "the last line stays";
  TextRun ended("x\n");
  ASSERT_EQ(readLine(ended.run().reader), 0);
  EXPECT_FALSE(inputEnded(ended->cursor));
  EXPECT_EQ(readLine(ended.run().reader), kEndOfInput);
  EXPECT_TRUE(inputEnded(ended->cursor));
}

TEST(ReadLine, ANulByteIsAnErrorOnItsLine) {
  TextRun t(std::string("ok\nrs(1)\0te(60)\n", 17));
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_EQ(readLine(t.run().reader), kNulByte);
  EXPECT_EQ(t->cursor.lineNumber, 2);
  EXPECT_EQ(t->cursor.pos, 5);
}

TEST(ReadLine, LineEndsAndByteFFBecomeSpaces) {
  TextRun t("ab\r\n\tc\xff" "d\r\n\r\n");
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_STREQ(t->cursor.line, "ab  ");
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_STREQ(t->cursor.line, "\tc d  ");
  EXPECT_EQ(t->cursor.pos, 0);  // a line that is not a conditional starts at 0
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_STREQ(t->cursor.line, "  ");
}

// The input is read in pieces of 64 KiB, and line ends, NUL bytes and bytes 0xFF are looked
// for once in a piece: a CR LF split between two pieces is still one line end, and what a
// later piece holds is found on the line that reads it.
TEST(ReadLine, LineEndsAndBytesAcrossPieces) {
  const size_t piece = size_t(1) << 16;
  TextRun t(std::string(piece - 1, 'a') + "\r\nb\xff\n" + std::string(piece, 'c') + "\xff" +
            std::string("d\0e\r", 4) + "f\n");
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_EQ(std::string(t->cursor.line), std::string(piece - 1, 'a') + "  ");
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_STREQ(t->cursor.line, "b  ");
  EXPECT_EQ(readLine(t.run().reader), kNulByte);
  EXPECT_EQ(t->cursor.pos, static_cast<int>(piece) + 2);
  EXPECT_EQ(std::string(t->cursor.line + piece, 5), " d?e ");
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_STREQ(t->cursor.line, "f ");
  EXPECT_EQ(t->cursor.lineNumber, 4);
  // Lines that end only in carriage returns, over more than one piece.
  std::string lines;
  for (int k = 0; k < 30000; ++k) lines += std::to_string(k % 10) + "\r";
  TextRun mac(lines);
  for (int k = 0; k < 30000; ++k) {
    ASSERT_EQ(readLine(mac.run().reader), 0) << k;
    ASSERT_EQ(std::string(mac->cursor.line), std::to_string(k % 10) + " ") << k;
  }
  EXPECT_EQ(readLine(mac.run().reader), kEndOfInput);
}

TEST(ReadLine, EndOfInputLeavesTheCursorAlone) {
  TextRun t("last");
  ASSERT_EQ(readLine(t.run().reader), 0);
  t->cursor.pos = 2;
  EXPECT_EQ(readLine(t.run().reader), -1);
  EXPECT_STREQ(t->cursor.line, "last");
  EXPECT_EQ(t->cursor.pos, 2);
  EXPECT_EQ(t->cursor.lineNumber, 1);
  TextRun empty("");
  EXPECT_EQ(readLine(empty.run().reader), -1);
  EXPECT_EQ(empty->cursor.lineNumber, 0);
}

TEST(ReadLine, EndifLines) {
  TextRun t("  #endif\n#endif  x\n");
  t.enableExpansions();
  t->conditionals.ifDepth = 1;
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_EQ(t->conditionals.ifDepth, 0);
  EXPECT_EQ(t->cursor.pos, 8);  // just after "endif"
  EXPECT_EQ(readLine(t.run().reader), 118);  // no #if open
  EXPECT_EQ(t.expansions(), "");      // conditional lines are not copied
}

TEST(ReadLine, ExpansionsFileGetsEveryLine) {
  TextRun t("rs(1)\r\n\n  > f1 0\n#endifx\n");
  t.enableExpansions();
  t->conditionals.ifDepth = 1;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_EQ(t.expansions(), "rs(1)  \n \n  > f1 0 \n");
  EXPECT_EQ(readLine(t.run().reader), 0);  // "#endifx" is an #endif line too
  EXPECT_EQ(t->conditionals.ifDepth, 0);
  EXPECT_EQ(t.expansions(), "rs(1)  \n \n  > f1 0 \n");
}

TEST(ReadLine, SkippedLinesAreDeliveredRaw) {
  TextRun t("  #endif\r\n");
  t->cursor.skippingSection = true;
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_STREQ(t->cursor.line, "  #endif  ");
  EXPECT_EQ(t->cursor.pos, 0);
}

TEST(SkipSpace, AcrossLinesAndAtTheEnd) {
  TextRun t("   \n\t\n  x\n  \n");
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_EQ(skipSpace(t.run().reader), 0);
  EXPECT_EQ(t.rest(), "x ");
  EXPECT_EQ(t->cursor.lineNumber, 3);
  EXPECT_EQ(skipSpace(t.run().reader), 0);  // already on a character: stays
  EXPECT_EQ(t.rest(), "x ");
  ++t->cursor.pos;
  EXPECT_EQ(skipSpace(t.run().reader), -1);
  EXPECT_EQ(t->cursor.line[t->cursor.pos], '\0');

  TextRun noLineFeed("  ");
  ASSERT_EQ(readLine(noLineFeed.run().reader), 0);
  EXPECT_EQ(skipSpace(noLineFeed.run().reader), -1);
}

TEST(SkipSpace, PassesAnErrorOfTheReader) {
  TextRun t(" \n#endif\n");
  ASSERT_EQ(readLine(t.run().reader), 0);
  EXPECT_EQ(skipSpace(t.run().reader), 118);
}

TEST(IsCommentStart, Kinds) {
  int kind = -1;
  EXPECT_EQ(isCommentStart("; x", 0, kind), 1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(isCommentStart("a/*", 1, kind), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(isCommentStart("/ *", 0, kind), 0);
  EXPECT_EQ(isCommentStart("/", 0, kind), 0);
  EXPECT_EQ(isCommentStart("*/", 0, kind), 0);
  EXPECT_EQ(isCommentStart("", 0, kind), 0);
}

struct SkipCase {
  const char* input;  // the text; the first line is read before the skipper runs
  int result;
  const char* rest;   // the cursor's line from pos on afterwards
  int64_t lineNumber;
};

template <typename Skip>
void runSkips(Skip skip, std::initializer_list<SkipCase> cases) {
  for (const SkipCase& c : cases) {
    TextRun t(c.input);
    ASSERT_EQ(readLine(t.run().reader), 0) << c.input;
    EXPECT_EQ(skip(t.run().reader), c.result) << c.input;
    EXPECT_EQ(t.rest(), c.rest) << c.input;
    EXPECT_EQ(t->cursor.lineNumber, c.lineNumber) << c.input;
  }
}

TEST(SkipComment, LineAndNestedBlockComments) {
  auto skip = [](LineReader& reader) -> int {
    skipSpaceInLine(reader.cursor.line, reader.cursor.pos);
    if (!isCommentStart(reader.cursor.line, reader.cursor.pos)) return 77;
    return skipComment(reader);
  };
  runSkips(skip, {
      {"; a /* b\nnext", 0, "", 1},  // a ";" comment ends with its line
      {"/* a */x", 0, "x", 1},
      {"/* a /* b */ c */ d */", 0, " d */", 1},  // nested: the second "*/" ends it
      {"/**/x", 0, "x", 1},
      {"/*/ x */y", 0, "y", 1},
      {"/* a\n b\n */ x\n", 0, " x ", 3},
      {"/* a /*\n */ */z", 0, "z", 2},
      {"/* a\n b", -1, "", 2},  // end of input inside the comment
      {"/* a\n#endif\n*/", 118, " ", 2},  // conditional lines are still handled inside
  });
}

TEST(SkipComment, LineCommentStopsAtAnEmbeddedLineFeed) {
  TextRun t;
  source::setLine(t->cursor, "; x\nrs(1)");
  EXPECT_EQ(skipComment(t.run().reader), 0);
  EXPECT_EQ(t->cursor.pos, 3);
}

TEST(SkipSeparator, OneCommentAndOneMark) {
  runSkips(skipSeparator, {
      {"  , 5", 0, "5", 1},
      {", , 5", 0, ", 5", 1},  // only one comma
      {"/5", 0, "5", 1},
      {" /* c */, 5", 0, "5", 1},
      {" /* c */ , 5", 0, ", 5", 1},  // only a mark right after the comment is passed
      {"/* a /* b */ */// 5", 0, "/ 5", 1},
      {" ; c\n, 5", 0, ", 5", 2},  // the mark must follow the comment on its line
      {" ; c\n 5", 0, "5", 2},
      {"\n\n 5", 0, "5", 3},
      {"  ", 0, "", 1},              // end of input is not reported
      {"/* open\n", 0, "", 1},       // nor the end inside a comment
      {" x", 0, "x", 1},
      {" \n#endif\n", 118, " ", 2},
  });
}

TEST(SkipSpaceAndComment, OneComment) {
  runSkips(skipSpaceAndComment, {
      {"  ; c /*\n  x", 0, "x", 2},
      {" /* a */ ; b\nx", 0, "; b ", 1},  // at most one comment
      {"/* a\n */ x", 0, "x", 2},
      {", x", 0, ", x", 1},  // no separator marks
      {"   ", 0, "", 1},
      {"/* open", 0, "", 1},
  });
}

}  // namespace
}  // namespace velk::source

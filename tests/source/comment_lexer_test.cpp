#include "source/comment_lexer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_folder.h"
#include "support/text_run.h"

namespace velk::source {
namespace {

// Each character of `text` as the walk finds it: "c" inside a comment (its marks included),
// "." outside. The line-based walk and the byte-by-byte walk must find the same.
std::string lineWalk(const std::string& text) {
  CommentLexer lexer;
  std::string seen;
  for (int i = 0; i < static_cast<int>(text.size());) {
    bool before = inComment(lexer);
    int taken = stepComment(lexer, text.c_str(), i);
    // A mark belongs to the comment it opens or closes.
    char mark = before || inComment(lexer) ? 'c' : '.';
    seen.append(static_cast<size_t>(taken), mark);
    i += taken;
  }
  return seen;
}

std::string streamWalk(const std::string& text) {
  CommentLexer lexer;
  std::string seen;
  for (char c : text) {
    bool before = inComment(lexer);
    int depth = lexer.blockDepth;
    feedComment(lexer, c);
    // A "/*" is recognised at its "*": the "/" before it was the mark's first byte.
    if (lexer.blockDepth > depth && !seen.empty()) seen.back() = 'c';
    seen.push_back(before || inComment(lexer) ? 'c' : '.');
  }
  return seen;
}

TEST(CommentLexer, LineAndStreamWalksAgree) {
  const struct {
    const char* text;
    const char* seen;
  } cases[] = {
      {"a ; b", "..ccc"},
      {"a /* b */ c", "..ccccccc.."},
      {"/* a /* b */ c */ d", "ccccccccccccccccc.."},   // block comments nest
      {"/* a ; b */ c", "ccccccccccc.."},               // ";" is text in a block comment
      {"; a /* b\nc", "ccccccccc."},                   // "/*" is text in a ";" comment ...
      {"x ; a */ y", "..cccccccc"},                    // ... and so is "*/"
      {"a */ b", "......"},                            // "*/" outside a comment is text
      {"/*/ a */b", "cccccccc."},                      // "/*/" opens only
      {"/**/x", "cccc."},
      {"/* **/x", "cccccc."},
      {"/* a */*/b", "ccccccc..."},
      {"a/b", "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lineWalk(c.text), c.seen) << c.text;
    EXPECT_EQ(streamWalk(c.text), c.seen) << c.text << " (byte by byte)";
  }
}

TEST(CommentLexer, LineEndsOnlyALineComment) {
  CommentLexer lexer;
  std::string line = "; a";
  for (int i = 0; line[i];) i += stepComment(lexer, line.c_str(), i);
  endCommentLine(lexer);
  EXPECT_FALSE(inComment(lexer));
  line = "/* a /* b */";
  for (int i = 0; line[i];) i += stepComment(lexer, line.c_str(), i);
  endCommentLine(lexer);
  EXPECT_EQ(lexer.blockDepth, 1);
}

TEST(CommentLexer, StartsOutsideComments) {
  int kind = -1;
  EXPECT_TRUE(isCommentStart("; x", 0, kind));
  EXPECT_EQ(kind, 0);
  EXPECT_TRUE(isCommentStart("a/*", 1, kind));
  EXPECT_EQ(kind, 1);
  for (const char* text : {"/ *", "/", "*/", "", "a"}) EXPECT_FALSE(isCommentStart(text, 0)) << text;
}

// A nested block comment is one comment for every pass: a whole run on each input gives the
// score of the same input with the comment left out, and no message but the summary.
TEST(NestedComments, AreOneCommentInEveryPass) {
  const char* block = "i1 = 3 0 2 {\np2 1\np3 1\n}\n";
  const struct {
    const char* pass;
    std::string input;
    std::string plain;
  } cases[] = {
      {"reader and macro hook", std::string("/* outer /* inner */ $nosuch */\n") + block, block},
      {"macro hook, a defined macro", std::string("#define m #*/ junk#\n/* a /* b */ $m */\n") + block,
       std::string("#define m #*/ junk#\n") + block},
      {"constant hook", std::string("/* a /* b */ ~nosuch */\n") + block, block},
      {"include pass", std::string("/* a /* b */ #include |none.inc| */\n") + block, block},
      {"#define body", "#define q #p3 /* a /* b */ # */ 1#\ni1 = 3 0 2 {\np2 1\n$q\n}\n",
       "#define q #p3 1#\ni1 = 3 0 2 {\np2 1\n$q\n}\n"},
      {"false #if section", std::string("#if(0)\n/* a /* b */\n#endif\n*/\nrs(x)\n#endif\n") + block, block},
      {"value reader", "i1 = 3 0 2 {\np2 1 / /* a /* b */ / */ 1\np3 1\n}\n", "i1 = 3 0 2 {\np2 1 / 1\np3 1\n}\n"},
  };
  for (const auto& c : cases) {
    std::string scores[2];
    for (int k = 0; k < 2; ++k) {
      testing::ScratchFolder folder("velk-comments");
      folder.write("in.vk", k == 0 ? c.input : c.plain);
      testing::TextRun t;
      EXPECT_EQ(t.runWith({"-s", folder.path("in.vk"), folder.path("out.sco")}), 0) << c.pass << "\n" << t.screen();
      EXPECT_EQ(t.screen().find("ERROR"), std::string::npos) << c.pass;
      scores[k] = folder.read("out.sco");
    }
    EXPECT_EQ(scores[0], scores[1]) << c.pass;
    EXPECT_NE(scores[0].find("i1 "), std::string::npos) << c.pass;
  }
}

}  // namespace
}  // namespace velk::source

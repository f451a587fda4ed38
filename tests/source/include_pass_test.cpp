#include "source/include_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "diagnostics/codes.h"
#include "platform/stream.h"
#include "support/text_run.h"

namespace velk::source {
namespace {

using velk::testing::TextRun;

struct CopyCase {
  std::string input;
  int result;
  std::string output;  // what reached the temporary stream
  std::string screen;
};

// The include pass's records of a fixture's run, as the driver gives them.
source::IncludeSources sourcesOf(RunContext& run) {
  return {run.files.system, run.files.readFiles, run.settings.watch ? &run.files.includeFiles : nullptr,
          run.settings.midiOutput != 0};
}

// Runs the pre-pass over `input`; names of files that exist are given as absolute paths.
// The run's output stands in for the temporary stream.
CopyCase copied(const std::string& input) {
  TextRun t(input);
  int count = 0;
  int result = copyWithIncludes(sourcesOf(t.run()), t->reporter, t->cursor.source, "input", t->files.output, count);
  return {input, result, t.output(), t.screen()};
}

class IncludePass : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = (std::filesystem::temp_directory_path() / "velk-inc-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    folder_ = folder;
    std::ofstream(folder_ / "a.inc") << "A";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string a() const { return (folder_ / "a.inc").string(); }
  std::filesystem::path folder_;
};

TEST_F(IncludePass, TextThatIsNoDirectiveIsCopiedUnchanged) {
  const char* texts[] = {
      "rs(1)\n> f1 0 16 10 1\n",
      "#int x\n#inclusive\n#Include |none|\n# include |none|\n",
      "; #include |none|\n",
      "> #include |none|\n",
      "/* #include |none| /* */ #include |none| */\n",
      "/* a /* b */ #include |none| */\n",  // block comments nest
      "/; #include |none|\n",                // a ";" after "/" starts a comment too
      "#inc",                           // the input ends inside the match
      "##include |none|",               // the "#" that breaks the match is not looked at again
  };
  for (const char* text : texts) {
    CopyCase c = copied(text);
    EXPECT_EQ(c.result, 0) << text;
    EXPECT_EQ(c.output, text);
    EXPECT_EQ(c.screen, "") << text;
  }
}

TEST_F(IncludePass, DirectivesReplacedInPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {"x #include |" + a() + "| y\n", "x A y\n"},
      {"#include\n\t |" + a() + "|;\n", "A;\n"},
      {"; c\n#include |" + a() + "|", "; c\nA"},            // honoured on the line after ";"
      {"/* a */#include |" + a() + "|", "/* a */A"},
      {"; a /* b\n#include |" + a() + "|\n", "; a /* b\nA\n"},  // "/*" in a ";" comment is text
      {"#include |" + a().substr(0, 3) + "\n" + a().substr(3) + "|", "A"},  // line feed dropped
      {"#include |" + a(), "A"},                            // no closing "|" at the end
  };
  for (const auto& [input, output] : cases) {
    CopyCase c = copied(input);
    EXPECT_EQ(c.result, 0) << input;
    EXPECT_EQ(c.output, output) << input;
  }
}

// An include in a section that the reader leaves out, by an #if of a plain number, is not
// looked up ("none" does not exist); one whose condition is known only to the reader is.
TEST_F(IncludePass, IncludesOfSectionsLeftOut) {
  const std::string inc = "#include |" + a() + "|";
  const std::pair<std::string, std::string> leftOut[] = {
      {"#if(0)\n#include |none|\n#endif\n" + inc, "#if(0)\n#include |none|\n#endif\nA"},
      {"#if( 0.0 )\n#include |none|\n#else\n" + inc + "\n#endif\n",
       "#if( 0.0 )\n#include |none|\n#else\nA\n#endif\n"},
      {"  #if(1)\n" + inc + "\n\t#else\n#include |none|\n#endif\n" + inc,
       "  #if(1)\nA\n\t#else\n#include |none|\n#endif\nA"},
      // Conditionals inside the section nest; the reader's comments there hide them.
      {"#if(0)\n#if(1)\n#else\n#endif\n; #endif\n/* #endif */ #include |none|\n#endif\n" + inc,
       "#if(0)\n#if(1)\n#else\n#endif\n; #endif\n/* #endif */ #include |none|\n#endif\nA"},
      // Inside it they count anywhere on a line; at its start they count in a block comment too.
      {"#if(0) x #endif " + inc, "#if(0) x #endif A"},
      {"/*\n#if(0)\n*/ #include |none|\n#endif */\n", "/*\n#if(0)\n*/ #include |none|\n#endif */\n"},
      {"#if(0)\r#include |none|", "#if(0)\r#include |none|"},  // the reader refuses the open #if
  };
  for (const auto& [input, output] : leftOut) {
    CopyCase c = copied(input);
    EXPECT_EQ(c.result, 0) << input;
    EXPECT_EQ(c.output, output) << input;
    EXPECT_EQ(c.screen.find("none"), std::string::npos) << c.screen;
  }
  const std::string lookedUp[] = {
      "#if(~k)\n#include |none|\n#endif\n",  "#if($m)\n#include |none|\n#endif\n",
      "x #if(0)\n#include |none|\n#endif\n", "#if(0x)\n#include |none|\n#endif\n",
      "#if(0)\n#endif\n#include |none|\n",   "#if(0)\n#else\n#include |none|\n#endif\n",
      "#if(0.5)\n#include |none|\n#endif\n", "#if(0)\n#else\n#else\n#include |none|\n#endif\n",
  };
  for (const std::string& input : lookedUp) {
    CopyCase c = copied(input);
    EXPECT_EQ(c.result, kSelfReported) << input;
    EXPECT_NE(c.screen.find("Bad include file name: \"none\""), std::string::npos) << input;
  }
}

TEST_F(IncludePass, Failures) {
  // A name may be as long as the limit, the same on every system.
  const size_t longest = static_cast<size_t>(kMaxIncludeNameLength);
  std::string long255(longest, 'n');
  std::string long256(longest + 1, 'n');
  CopyCase bar = copied("x\n#include  a.inc");
  EXPECT_EQ(bar.result, kSelfReported);
  EXPECT_EQ(bar.output, "x\n");
  // Every include error names the directive's line.
  EXPECT_EQ(bar.screen, "\n\nERROR: Line 2: Include filename must be preceeded by a |.\n");
  EXPECT_EQ(copied("#include ").result, kSelfReported);

  CopyCase folder = copied("#include |" + folder_.string() + "|");
  EXPECT_EQ(folder.result, kSelfReported);
  EXPECT_EQ(folder.screen, "\n\nERROR: Line 1: Bad include file name: \"" + folder_.string() + "\"\n\n");

  CopyCase missing = copied("#include |no such file|");
  EXPECT_EQ(missing.result, kSelfReported);
  EXPECT_EQ(missing.screen, "\n\nERROR: Line 1: Bad include file name: \"no such file\"\n\n");

  EXPECT_EQ(copied("#include |" + long255 + "|").screen,
            "\n\nERROR: Line 1: Bad include file name: \"" + long255 + "\"\n\n");
  CopyCase tooLong = copied("#include |" + long256 + "|");
  EXPECT_EQ(tooLong.result, kSelfReported);
  EXPECT_EQ(tooLong.screen, "\nERROR: Include filename has exceeded maximum\nlength of " +
                                std::to_string(longest) + " characters.\n\n");
  // Line feeds count towards the limit although they are dropped from the name.
  EXPECT_EQ(copied("#include |" + long255.substr(1) + "\n|").result, kSelfReported);
  EXPECT_EQ(copied("#include |" + long255.substr(1) + "\n\n|").screen.substr(0, 7), "\nERROR:");
}

// The combined text's budget holds against the size a file tells before it is read: a file
// larger than what is left of it is refused without a byte read (a size of -1 is unknown,
// as for a pipe). The include is a sparse file, which takes no room on the disk.
TEST_F(IncludePass, CombinedTextBudget) {
  const std::string refused = "\nERROR: The input with its include files exceeds 268435456 bytes.\n\n";
  struct Case {
    int64_t size;
    bool readFrom;
  };
  const Case inputs[] = {{-1, true}, {kMaxCombinedBytes, true}, {kMaxCombinedBytes + 1, false}, {INT64_MAX, false}};
  for (const Case& c : inputs) {
    TextRun t;
    int reads = 0;
    platform::Source input;
    input.read = [](void* place, char*, size_t) -> size_t {
      ++*static_cast<int*>(place);
      return 0;
    };
    input.place = &reads;
    input.size = c.size;
    int count = 0;
    int result = copyWithIncludes(sourcesOf(t.run()), t->reporter, input, "input", t->files.output, count);
    EXPECT_EQ(result, c.readFrom ? 0 : kSelfReported) << c.size;
    EXPECT_EQ(reads > 0, c.readFrom) << c.size;
    EXPECT_EQ(t.screen(), c.readFrom ? "" : refused) << c.size;
  }
  std::filesystem::path big = folder_ / "big.inc";
  std::ofstream(big).close();
  std::filesystem::resize_file(big, static_cast<uintmax_t>(kMaxCombinedBytes - 3));
  CopyCase include = copied("xyz\n#include |" + big.string() + "|");  // 4 bytes before it
  EXPECT_EQ(include.result, kSelfReported);
  EXPECT_EQ(include.output, "xyz\n");
  EXPECT_NE(include.screen.find(refused), std::string::npos) << include.screen;
}

TEST_F(IncludePass, TheCountOfFilesIsNeverLowered) {
  TextRun t("#include |" + a() + "|");
  int count = 11;
  EXPECT_EQ(copyWithIncludes(sourcesOf(t.run()), t->reporter, t->cursor.source, "input", t->files.output, count),
            kSelfReported);  // the 12th file is one too many
  EXPECT_EQ(count, 13);
  EXPECT_EQ(t.screen(), "\n\tOpening include file \"" + a() +
                            "\"...\n\nToo many embedded include files! (Max = 12)\n");
}

}  // namespace
}  // namespace velk::source

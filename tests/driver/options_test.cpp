#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_run.h"

namespace velk::driver {
namespace {

using velk::testing::TextRun;

std::string usageText() {
  TextRun t;
  printUsage(t->files.screen);
  return t.screen();
}

// The settings as one line: in|out|log|exp|picture and the flags l m s t x p.
std::string dump(const RunSettings& s) {
  return s.inputPath + "|" + s.outputPath + "|" + s.logPath + "|" + s.expansionPath + "|" +
         s.picturePath + " " + std::to_string(s.logEnabled) + std::to_string(s.midiOutput) +
         std::to_string(s.silent) + std::to_string(s.verboseTempo) + std::to_string(s.expansionEnabled) +
         std::to_string(s.pictureEnabled);
}

struct OptionCase {
  std::vector<const char*> arguments;  // after the program name
  int result;
  const char* settings;        // dump() on success
  bool usageOnScreen;          // the usage text went to the error stream
  const char* standardOutput;  // what went to the standard output
};

constexpr const char* kNoLog = "\nError: No logfile name\n\n";
constexpr const char* kNoExpansion = "\nError: No macro-expansion file name\n\n";
constexpr const char* kNoPicture = "\nError: No picture file name\n\n";

TEST(ParseOptions, Rules) {
  const OptionCase cases[] = {
      {{}, 1, "", true, ""},
      {{"in", "out"}, 0, "in|out||| 000000", false, ""},
      {{"-m", "-s", "-t", "in", "out"}, 0, "in|out||| 011100", false, ""},
      {{"-mq", "in", "out"}, 0, "in|out||| 010000", false, ""},  // extra letters ignored
      {{"-stm", "in", "out"}, 0, "in|out||| 001000", false, ""},
      {{"-l", "run.log", "in", "out"}, 0, "in|out|run.log|| 100000", false, ""},
      {{"-lrun.log", "in", "out"}, 0, "in|out|run.log|| 100000", false, ""},
      {{"-x", "e.txt", "in", "out"}, 0, "in|out||e.txt| 000010", false, ""},
      {{"-xe.txt", "-la", "-lb", "in", "out"}, 0, "in|out|b|e.txt| 100010", false, ""},
      {{"in", "-out"}, 0, "in|-out||| 000000", false, ""},  // the output may begin with "-"
      {{"-l"}, 1, "", false, kNoLog},
      {{"-l", "-m", "in", "out"}, 1, "", false, kNoLog},
      {{"in", "out", "-l"}, 1, "", true, ""},  // three names left: usage
      {{"-x"}, 1, "", false, kNoExpansion},
      {{"-x", "-s", "in", "out"}, 1, "", false, kNoExpansion},
      {{"-p", "pic.svg", "in", "out"}, 0, "in|out|||pic.svg 000001", false, ""},
      {{"-ppic.svg", "-m", "in", "out"}, 0, "in|out|||pic.svg 010001", false, ""},
      {{"-p"}, 1, "", false, kNoPicture},
      {{"-p", "-m", "in", "out"}, 1, "", false, kNoPicture},
      {{"-q", "in", "out"}, 1, "", true, ""},
      {{"-", "in", "out"}, 1, "", true, ""},
      {{"-L", "x", "in", "out"}, 1, "", true, ""},  // option letters are small
      {{"in", "out", "extra"}, 1, "", true, ""},
      {{"in"}, 1, "", true, ""},
      {{"-m"}, 1, "", true, ""},
      {{"-m", "-s"}, 1, "", true, ""},
      {{"-l", "run.log"}, 1, "", true, ""},
      {{"-m", "in"}, 1, "", true, ""},
  };
  const std::string usage = usageText();
  for (const OptionCase& c : cases) {
    std::vector<const char*> argv = {"velk"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string label;
    for (const char* a : c.arguments) label += std::string(a) + " ";
    TextRun t;
    RunSettings settings;
    int result = parseOptions(settings, static_cast<int>(argv.size()), argv.data(), t->files.screen,
                              t->files.standardOutput) ? 0 : 1;  // as the exit status
    EXPECT_EQ(result, c.result) << label;
    if (result == 0) {
      EXPECT_EQ(dump(settings), c.settings) << label;
    }
    EXPECT_EQ(t.screen(), c.usageOnScreen ? usage : "") << label;
    EXPECT_EQ(t.standardOutput(), c.standardOutput) << label;
  }
}

TEST(PrintUsage, Text) {
  std::string usage = usageText();
  std::string head = "\nVelk (" VELK_VERSION ", ";
  EXPECT_EQ(usage.substr(0, head.size()), head);
  const std::string tail =
      ")\nA generator of Csound scores and Standard MIDI Files\n\n"
      "  Usage: velk [options] infile outfile\n"
      "  Options:\n"
      "  -l <logfile>  screen ouput (text)\n"
      "  -m            outfile is a MIDI file (format 1)\n"
      "  -p <svgfile>  picture of the score (SVG)\n"
      "  -s            suppress non-error messages\n"
      "  -t            verbose tempo information\n"
      "  -x <expfile>  macro expansions (text)\n\n";
  ASSERT_GE(usage.size(), tail.size());
  EXPECT_EQ(usage.substr(usage.size() - tail.size()), tail);
}

TEST(PrintBanner, FileLinesByOption) {
  RunSettings s;
  s.inputPath = "a.vk";
  s.outputPath = "a.sco";
  auto bannerTail = [&]() {
    TextRun t;
    printBanner(s, t->files.screen);
    std::string text = t.screen();
    return text.substr(text.find("Files\n\n") + 7);
  };
  EXPECT_EQ(bannerTail(), "\n\nInput\t= \"a.vk\"\nOutput\t= \"a.sco\" [Csound score-file]\n");
  s.midiOutput = 1;
  s.logEnabled = 1;
  s.logPath = "r.log";
  s.expansionEnabled = 1;
  s.expansionPath = "e.txt";
  s.pictureEnabled = 1;
  s.picturePath = "p.svg";
  EXPECT_EQ(bannerTail(),
            "\n\nInput\t= \"a.vk\"\nOutput\t= \"a.sco\" [MIDI file (type 1)]\n"
            "Log \t= \"r.log\"\nMExp\t= \"e.txt\"\nPicture\t= \"p.svg\"\n");
}

struct NamesCase {
  const char* in;
  const char* out;
  const char* log;  // nullptr: no -l
  const char* exp;  // nullptr: no -x
  const char* pic;  // nullptr: no -p
  int result;
};

TEST(CheckFileNames, RepeatedNames) {
  const NamesCase cases[] = {
      {"a", "b", nullptr, nullptr, nullptr, 0},
      {"a", "a", nullptr, nullptr, nullptr, 1},
      {"a", "b", "c", "d", "e", 0},
      {"a", "b", "b", nullptr, nullptr, 1},
      {"a", "b", "a", nullptr, nullptr, 1},
      {"a", "b", nullptr, "b", nullptr, 1},
      {"a", "b", nullptr, "a", nullptr, 1},
      {"a", "b", "c", "c", nullptr, 1},
      {"a", "b", nullptr, nullptr, "a", 1},
      {"a", "b", nullptr, nullptr, "b", 1},
      {"a", "b", "c", nullptr, "c", 1},
      {"a", "b", nullptr, "c", "c", 1},
      {"a", "./a", nullptr, nullptr, nullptr, 0},  // compared as exact strings
  };
  for (const NamesCase& c : cases) {
    RunSettings s;
    s.inputPath = c.in;
    s.outputPath = c.out;
    if (c.log) s.logEnabled = 1, s.logPath = c.log;
    if (c.exp) s.expansionEnabled = 1, s.expansionPath = c.exp;
    if (c.pic) s.pictureEnabled = 1, s.picturePath = c.pic;
    // A name left over from a flag that is not set does not count.
    if (!c.log) s.logPath = c.in;
    if (!c.exp) s.expansionPath = c.out;
    if (!c.pic) s.picturePath = c.in;
    TextRun t;
    EXPECT_EQ(checkFileNames(s, t->files.screen) ? 0 : 1, c.result)
        << c.in << c.out << (c.log ? c.log : "-") << (c.exp ? c.exp : "-") << (c.pic ? c.pic : "-");
    EXPECT_EQ(t.screen(), c.result ? "\nERROR: You can't use a filename multiple times!\n\n" : "");
  }
}

}  // namespace
}  // namespace velk::driver

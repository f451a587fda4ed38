#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_run.h"

namespace velk::driver {
namespace {

using velk::testing::TextRun;

// The option tests compare against what printUsage really prints, so a change to the usage text
// fails only the PrintUsage test, where the wording is written out.
std::string usageText() {
  TextRun t;
  printUsage(t->files.screen);
  return t.screen();
}

// The settings as one line: in|out|log|exp and the flags l m M s t x, then " T" for -T,
// each -D definition and " p" with the picture of -p.
std::string dump(const RunSettings& s) {
  std::string line = s.inputPath + "|" + s.outputPath + "|" + s.logPath + "|" + s.expansionPath + " " +
                     std::to_string(s.logEnabled) + std::to_string(s.midiOutput) +
                     std::to_string(s.midiWholePiece) + std::to_string(s.silent) +
                     std::to_string(s.verboseTempo) + std::to_string(s.expansionEnabled);
  if (s.beatGrid) line += " T";
  if (s.quiet) line += " q";
  for (const std::string& d : s.definitions) line += " D " + d;
  if (s.pictureEnabled) line += " p " + s.picturePath;
  return line;
}

// One argument list and everything it should cause. settings is compared only when result is 0, so
// refused rows leave it empty. unknownLetter counts only together with usageOnScreen, because its
// message is expected just ahead of the usage text.
struct OptionCase {
  std::vector<const char*> arguments;  // after the program name
  int result;
  const char* settings;        // dump() on success
  bool usageOnScreen;          // the usage text went to the error stream
  const char* standardOutput;  // what went to the standard output
  char unknownLetter = 0;      // the letter an "Unknown option" names before the usage
};

// A missing name is reported on the standard output without the usage text, whereas the other
// refusals print the usage on the error stream.
constexpr const char* kNoLog = "\nError: No logfile name\n\n";
constexpr const char* kNoExpansion = "\nError: No macro-expansion file name\n\n";
constexpr const char* kNoDefinition = "\nError: No constant (name=value) after -D\n\n";
constexpr const char* kNoPicture = "\nError: No picture file name\n\n";

TEST(ParseOptions, Rules) {
  const OptionCase cases[] = {
      {{}, 1, "", true, ""},
      {{"in", "out"}, 0, "in|out|| 000000", false, ""},
      {{"-m", "-s", "-t", "in", "out"}, 0, "in|out|| 010110", false, ""},
      // A cluster of letters acts as each of them; a letter that takes a name ends it.
      {{"-sm", "in", "out"}, 0, "in|out|| 010100", false, ""},
      {{"-stm", "in", "out"}, 0, "in|out|| 010110", false, ""},
      {{"-slrun.log", "in", "out"}, 0, "in|out|run.log| 100100", false, ""},
      {{"-sx", "e.txt", "-ml", "r.log", "in", "out"}, 0, "in|out|r.log|e.txt 110101", false, ""},
      {{"-ls", "in", "out"}, 0, "in|out|s| 100000", false, ""},
      {{"-mQ", "in", "out"}, 1, "", true, "", 'Q'},  // an unknown letter anywhere in a cluster
      {{"-l", "run.log", "in", "out"}, 0, "in|out|run.log| 100000", false, ""},
      {{"-lrun.log", "in", "out"}, 0, "in|out|run.log| 100000", false, ""},
      {{"-x", "e.txt", "in", "out"}, 0, "in|out||e.txt 000001", false, ""},
      {{"-xe.txt", "-la", "-lb", "in", "out"}, 0, "in|out|b|e.txt 100001", false, ""},
      {{"in", "-out"}, 0, "in|-out|| 000000", false, ""},  // the output may begin with "-"
      {{"-M", "in", "out"}, 0, "in|out|| 011000", false, ""},  // -M writes a MIDI file too
      {{"-m", "-M", "in", "out"}, 0, "in|out|| 011000", false, ""},  // together: the whole piece
      {{"-M", "-m", "-s", "in", "out"}, 0, "in|out|| 011100", false, ""},
      {{"-Ms", "in", "out"}, 0, "in|out|| 011100", false, ""},
      {{"-l"}, 1, "", false, kNoLog},
      {{"-l", "-m", "in", "out"}, 1, "", false, kNoLog},
      {{"in", "out", "-l"}, 1, "", true, ""},  // three names left: usage
      {{"-x"}, 1, "", false, kNoExpansion},
      {{"-x", "-s", "in", "out"}, 1, "", false, kNoExpansion},
      {{"-Q", "in", "out"}, 1, "", true, "", 'Q'},
      // -q: errors only, so -s as well.
      {{"-q", "in", "out"}, 0, "in|out|| 000100 q", false, ""},
      {{"--quiet", "-m", "in", "out"}, 0, "in|out|| 010100 q", false, ""},
      {{"-mq", "in", "out"}, 0, "in|out|| 010100 q", false, ""},
      // "-" as the input is the standard input; "--" ends the options, before the names or
      // between them.
      {{"-", "out"}, 0, "-|out|| 000000", false, ""},
      {{"-s", "-", "-"}, 0, "-|-|| 000100", false, ""},
      {{"--", "-in", "-out"}, 0, "-in|-out|| 000000", false, ""},
      {{"-s", "--", "-m", "out"}, 0, "-m|out|| 000100", false, ""},
      {{"in", "--", "-out"}, 0, "in|-out|| 000000", false, ""},
      {{"in", "--"}, 0, "in|--|| 000000", false, ""},  // an output may still be called "--"
      {{"--", "in"}, 1, "", true, ""},
      {{"--", "in", "out", "extra"}, 1, "", true, ""},
      {{"in", "--", "out", "extra"}, 1, "", true, ""},
      // -p takes "-", the standard output; the other names may not begin with "-".
      {{"-p", "-", "in", "out"}, 0, "in|out|| 000000 p -", false, ""},
      {{"-p", "-x", "in", "out"}, 1, "", false, kNoPicture},
      {{"-l", "-", "in", "out"}, 1, "", false, kNoLog},
      {{"in", "-"}, 0, "in|-|| 000000", false, ""},  // "-": the score goes to the standard output
      {{"-p", "pic.svg", "in", "out"}, 0, "in|out|| 000000 p pic.svg", false, ""},
      {{"-ppic.svg", "-m", "in", "out"}, 0, "in|out|| 010000 p pic.svg", false, ""},
      {{"-smppic.svg", "in", "out"}, 0, "in|out|| 010100 p pic.svg", false, ""},
      {{"-p"}, 1, "", false, kNoPicture},
      {{"-p", "-m", "in", "out"}, 1, "", false, kNoPicture},
      {{"-", "in", "out"}, 1, "", true, ""},
      {{"-L", "x", "in", "out"}, 1, "", true, "", 'L'},  // letters are told apart by case
      {{"in", "out", "extra"}, 1, "", true, ""},
      {{"in"}, 1, "", true, ""},
      {{"-m"}, 1, "", true, ""},
      {{"-m", "-s"}, 1, "", true, ""},
      {{"-l", "run.log"}, 1, "", true, ""},
      {{"-m", "in"}, 1, "", true, ""},
      {{"-T", "in", "out"}, 0, "in|out|| 000000 T", false, ""},
      {{"-t", "-T", "in", "out"}, 0, "in|out|| 000010 T", false, ""},  // -t and -T are apart
      {{"-tT", "in", "out"}, 0, "in|out|| 000010 T", false, ""},
      {{"-D", "seed=7", "-Dn=2", "-D", "seed=8", "in", "out"}, 0,
       "in|out|| 000000 D seed=7 D n=2 D seed=8", false, ""},  // checked when the run starts
      {{"-sDseed=7", "in", "out"}, 0, "in|out|| 000100 D seed=7", false, ""},
      {{"-D"}, 1, "", false, kNoDefinition},
      {{"-D", "-T", "in", "out"}, 1, "", false, kNoDefinition},
  };
  const std::string usage = usageText();
  for (const OptionCase& c : cases) {
    std::vector<const char*> argv = {"velk"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string label;
    for (const char* a : c.arguments) label += std::string(a) + " ";
    TextRun t;
    RunSettings settings;
    CommandLine line = parseOptions(settings, static_cast<int>(argv.size()), argv.data(), t->files.screen,
                                    t->files.standardOutput);
    int result = line == CommandLine::Refused ? 1 : 0;  // as the exit status
    EXPECT_EQ(result, c.result) << label;
    if (result == 0) {
      EXPECT_EQ(dump(settings), c.settings) << label;
    }
    std::string unknown = c.unknownLetter ? std::string("\nUnknown option -") + c.unknownLetter + "\n" : "";
    EXPECT_EQ(t.screen(), c.usageOnScreen ? unknown + usage : "") << label;
    EXPECT_EQ(t.standardOutput(), c.standardOutput) << label;
  }
}

// The GNU conventions: --help and --version answer on the standard output wherever they
// stand; any other long option is unknown and named.
TEST(ParseOptions, LongOptions) {
  const std::string usage = usageText();
  struct Case {
    std::vector<const char*> arguments;
    CommandLine line;
    std::string standardOutput;
    std::string screen;
  };
  const Case cases[] = {
      {{"--help"}, CommandLine::Answered, usage, ""},
      {{"-m", "in", "out", "--help"}, CommandLine::Answered, usage, ""},
      {{"--version"}, CommandLine::Answered, std::string("velk ") + VELK_VERSION + "\n", ""},
      {{"--verbose", "in", "out"}, CommandLine::Refused, "", "\nUnknown option --verbose\n" + usage},
      {{"-h"}, CommandLine::Answered, usage, ""},
      {{"-sh", "in", "out"}, CommandLine::Answered, usage, ""},
      {{"-V", "in", "out"}, CommandLine::Answered, std::string("velk ") + VELK_VERSION + "\n", ""},
      // After "--" a name is a name: --help here is the output file.
      {{"in", "--", "--help"}, CommandLine::Run, "", ""},
      // A value for an option that takes none makes another, unknown option.
      {{"--quiet=yes", "in", "out"}, CommandLine::Refused, "", "\nUnknown option --quiet=yes\n" + usage},
      // --diagnostics takes its value after "=" or as the next argument, and knows one form.
      {{"--diagnostics=gnu", "in", "out"}, CommandLine::Run, "", ""},
      {{"--diagnostics", "gnu", "in", "out"}, CommandLine::Run, "", ""},
      {{"--diagnostics=msvc", "in", "out"}, CommandLine::Refused, "",
       "\nERROR: --diagnostics takes \"gnu\", not \"msvc\".\n\n"},
      {{"--csd", "p.csd", "in", "out"}, CommandLine::Run, "", ""},
      {{"--csd"}, CommandLine::Refused, "\nError: No .csd file name after --csd\n\n", ""},
      {{"--diagnostics"}, CommandLine::Refused, "\nError: No form after --diagnostics (gnu)\n\n", ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"velk"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    TextRun t;
    RunSettings settings;
    EXPECT_EQ(parseOptions(settings, static_cast<int>(argv.size()), argv.data(), t->files.screen,
                           t->files.standardOutput),
              c.line) << c.arguments[0];
    EXPECT_EQ(t.standardOutput(), c.standardOutput) << c.arguments[0];
    EXPECT_EQ(t.screen(), c.screen) << c.arguments[0];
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
      "  -D name=value define a constant, as \"#const name value\" would (repeatable)\n"
      "  -h, --help    this summary\n"
      "  -l <logfile>  screen ouput (text)\n"
      "  -m            outfile is a MIDI file (format 1)\n"
      "  -M            outfile is a MIDI file of every i-block\n"
      "  -p <svgfile>  picture of the score (SVG)\n"
      "  -q, --quiet   errors only: no banner, summaries, warnings or hints\n"
      "  -s            suppress non-error messages\n"
      "  -t            verbose tempo information\n"
      "  -T            one beat grid: beats timed by the integral of the tempo curve\n"
      "  -V, --version the version\n"
      "  -x <expfile>  macro expansions (text)\n"
      "  -w, --watch   run again whenever the input or a file it includes changes\n"
      "  --csd <csdfile>    the input is the score section of this .csd (as Csound runs Velk)\n"
      "  --diagnostics=gnu  messages as FILE:LINE:COLUMN: error: MESSAGE, for editors\n"
      "  --from <b>         only the events from beat b on (or from b seconds: 12.5s)\n"
      "  --to <b>           only the events before beat b (or b seconds)\n"
      "  --solo <list>      only these instruments (1,10) or blocks (#3)\n"
      "  --mute <list>      every instrument or block but these\n"
      "  --meter <N/D>      the bars of -M and of the picture (4/4 without it)\n"
      "  --program <N=P>    instrument N plays General MIDI program P, 1..128 or a name (repeatable)\n"
      "  --play             play the output with Csound, or the MIDI file with FluidSynth\n"
      "  --orc <orcfile>    the orchestra --play plays the score with\n"
      "  --play-to <file>   play into this WAV file instead of the sound card\n\n";
  ASSERT_GE(usage.size(), tail.size());
  EXPECT_EQ(usage.substr(usage.size() - tail.size()), tail);
}

TEST(PrintBanner, FileLinesByOption) {
  RunSettings s;
  s.inputPath = "a.vk";
  s.outputPath = "a.sco";
  // Captures the settings by reference, so the second call prints the options set after the first.
  // The 7 is the length of "Files" and its two line breaks, which drops the heading and everything
  // before it.
  auto bannerTail = [&]() {
    TextRun t;
    printBanner(s, t->files.screen);
    std::string text = t.screen();
    return text.substr(text.find("Files\n\n") + 7);
  };
  EXPECT_EQ(bannerTail(), "\n\nInput\t= \"a.vk\"\nOutput\t= \"a.sco\" [Csound score-file]\n");
  // From here each option that is on adds its own line, in the order log, expansion, picture, and
  // the MIDI flag changes the label of the output.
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
  const char* named = "";  // the name the message gives
};

TEST(CheckFileNames, RepeatedNames) {
  const NamesCase cases[] = {
      {"a", "b", nullptr, nullptr, nullptr, 0},
      {"a", "a", nullptr, nullptr, nullptr, 1, "a"},
      {"a", "b", "c", "d", "e", 0},
      {"a", "b", "b", nullptr, nullptr, 1, "b"},
      {"a", "b", "a", nullptr, nullptr, 1, "a"},
      {"a", "b", nullptr, "b", nullptr, 1, "b"},
      {"a", "b", nullptr, "a", nullptr, 1, "a"},
      {"a", "b", "c", "c", nullptr, 1, "c"},
      {"a", "b", nullptr, nullptr, "a", 1, "a"},
      {"a", "b", nullptr, nullptr, "b", 1, "b"},
      {"a", "b", "c", nullptr, "c", 1, "c"},
      {"a", "b", nullptr, "c", "c", 1, "c"},
      {"a", "./a", nullptr, nullptr, nullptr, 0},  // compared as exact strings
      // The input's "-" is the standard input, an output's the standard output.
      {"-", "-", nullptr, nullptr, nullptr, 0},
      {"-", "b", "c", nullptr, "-", 0},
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
    EXPECT_EQ(checkFileNames(s, t->reporter) ? 0 : 1, c.result)
        << c.in << c.out << (c.log ? c.log : "-") << (c.exp ? c.exp : "-") << (c.pic ? c.pic : "-");
    EXPECT_EQ(t.screen(), c.result ? std::string("\nERROR: You can't use a filename multiple times! (\"") +
                                         c.named + "\" is given twice)\n\n"
                                   : "");
  }
}

// The score and the picture cannot share the standard output, whichever the output kind.
TEST(CheckFileNames, OneStandardOutput) {
  for (int midi : {0, 1}) {
    RunSettings s;
    s.inputPath = "in";
    s.outputPath = "-";
    s.midiOutput = midi;
    s.pictureEnabled = 1;
    s.picturePath = "-";
    TextRun t;
    EXPECT_FALSE(checkFileNames(s, t->reporter));
    EXPECT_EQ(t.screen(), "\nERROR: The output and the picture can't both go to the standard output (\"-\").\n\n");
  }
}

}  // namespace
}  // namespace velk::driver

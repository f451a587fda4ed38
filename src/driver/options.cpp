#include "driver/options.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "driver/section.h"
#include "output/gm_programs.h"

namespace velk::driver {
namespace {

void printProgramLine(platform::Stream& stream) {
  platform::printTo(stream, "\nVelk (%s, %s, %s)\n", VELK_VERSION, __DATE__, __TIME__);
  platform::printTo(stream, "A generator of Csound scores and Standard MIDI Files\n\n");
}

bool beginsWithDash(const char* argument) { return argument[0] == '-'; }

// What reading one option leaves the parse to do.
enum class OptionStep {
  Next,      // read the next argument
  Answered,  // the option answered the run (--help, --version)
  Refused,   // a mistake, reported
};

// The two streams an option may write to.
struct OptionStreams {
  platform::Stream& screen;          // usage after a mistake
  platform::Stream& standardOutput;  // missing-value messages, --help, --version
};

// Applies one option to the settings; `value` is its value, empty for an option without one.
using OptionHandler = OptionStep (*)(RunSettings& settings, const std::string& value,
                                     const OptionStreams& streams);

// One option of the command line, by its letter (-l), its long name (--log) or both.
struct OptionRow {
  char letter;          // the letter after "-", 0 for a long option alone
  const char* name;     // the name after "--", nullptr for a letter alone
  const char* missing;  // takes a value: the message when it is missing; nullptr: takes none
  OptionHandler apply;
};

OptionStep setLog(RunSettings& s, const std::string& value, const OptionStreams&) {
  s.logEnabled = 1;
  s.logPath = value;
  return OptionStep::Next;
}

OptionStep setExpansions(RunSettings& s, const std::string& value, const OptionStreams&) {
  s.expansionEnabled = 1;
  s.expansionPath = value;
  return OptionStep::Next;
}

OptionStep addDefinition(RunSettings& s, const std::string& value, const OptionStreams&) {
  s.definitions.push_back(value);
  return OptionStep::Next;
}

OptionStep setPicture(RunSettings& s, const std::string& value, const OptionStreams&) {
  s.pictureEnabled = 1;
  s.picturePath = value;
  return OptionStep::Next;
}

OptionStep setMidi(RunSettings& s, const std::string&, const OptionStreams&) {
  s.midiOutput = 1;
  return OptionStep::Next;
}

OptionStep setMidiPiece(RunSettings& s, const std::string&, const OptionStreams&) {
  // -m and -M together give the whole piece, which holds the first block as well.
  s.midiOutput = 1;
  s.midiWholePiece = 1;
  return OptionStep::Next;
}

OptionStep setSilent(RunSettings& s, const std::string&, const OptionStreams&) {
  s.silent = 1;
  return OptionStep::Next;
}

OptionStep setQuiet(RunSettings& s, const std::string&, const OptionStreams&) {
  // Errors only: what -s silences, and the banner, the summaries and the hints as well.
  s.silent = 1;
  s.quiet = 1;
  return OptionStep::Next;
}

OptionStep setVerboseTempo(RunSettings& s, const std::string&, const OptionStreams&) {
  s.verboseTempo = 1;
  return OptionStep::Next;
}

OptionStep setBeatGrid(RunSettings& s, const std::string&, const OptionStreams&) {
  s.beatGrid = 1;
  return OptionStep::Next;
}

OptionStep setCsd(RunSettings& s, const std::string& value, const OptionStreams&) {
  s.csdPath = value;
  return OptionStep::Next;
}

OptionStep setDiagnostics(RunSettings& s, const std::string& value, const OptionStreams& streams) {
  if (value != "gnu") {
    diagnostics::reportOnScreen(streams.screen, diagnostics::MessageId::kMsgBadDiagnostics, {value});
    return OptionStep::Refused;
  }
  s.gnuDiagnostics = 1;
  return OptionStep::Next;
}

// --from and --to: a beat or seconds.
OptionStep setBound(SectionBound& bound, const char* option, const std::string& value, const OptionStreams& streams) {
  if (readSectionBound(bound, value)) return OptionStep::Next;
  diagnostics::reportOnScreen(streams.screen, diagnostics::MessageId::kMsgBadSectionBound, {option, value});
  return OptionStep::Refused;
}

// --meter N/D: N beats of a bar (1..255), counted in notes of 1/D (a power of two, 1..64).
OptionStep setMeter(RunSettings& s, const std::string& value, const OptionStreams& streams) {
  int beats = 0, unit = 0;
  char rest = 0;
  if (std::sscanf(value.c_str(), "%3d/%3d%c", &beats, &unit, &rest) == 2 && beats >= 1 && beats <= 255 &&
      unit >= 1 && unit <= 64 && (unit & (unit - 1)) == 0 && value.find_first_of(" +-") == std::string::npos) {
    s.meterBeats = beats;
    s.meterUnit = unit;
    return OptionStep::Next;
  }
  diagnostics::reportOnScreen(streams.screen, diagnostics::MessageId::kMsgBadMeter, {value});
  return OptionStep::Refused;
}

OptionStep setFrom(RunSettings& s, const std::string& value, const OptionStreams& streams) {
  return setBound(s.section.from, "--from", value, streams);
}

OptionStep setTo(RunSettings& s, const std::string& value, const OptionStreams& streams) {
  return setBound(s.section.to, "--to", value, streams);
}

// --solo and --mute: instruments and blocks; each list adds to the one given before.
OptionStep setLayers(LayerList& list, const char* option, const std::string& value, const OptionStreams& streams) {
  if (readLayerList(list, value)) return OptionStep::Next;
  diagnostics::reportOnScreen(streams.screen, diagnostics::MessageId::kMsgBadLayerList, {option, value});
  return OptionStep::Refused;
}

OptionStep setSolo(RunSettings& s, const std::string& value, const OptionStreams& streams) {
  return setLayers(s.section.solo, "--solo", value, streams);
}

OptionStep setMute(RunSettings& s, const std::string& value, const OptionStreams& streams) {
  return setLayers(s.section.mute, "--mute", value, streams);
}

OptionStep setWatch(RunSettings& s, const std::string&, const OptionStreams&) {
  s.watch = 1;
  return OptionStep::Next;
}

OptionStep setPlay(RunSettings& s, const std::string&, const OptionStreams&) {
  s.play = 1;
  return OptionStep::Next;
}

OptionStep setOrchestra(RunSettings& s, const std::string& value, const OptionStreams&) {
  s.orchestraPath = value;
  return OptionStep::Next;
}

OptionStep setPlayTo(RunSettings& s, const std::string& value, const OptionStreams&) {
  s.play = 1;  // a file to play into asks for the playing
  s.playTo = value;
  return OptionStep::Next;
}

// The program a --program value names: a number 1..128 or a General MIDI name. 0 after the
// message.
int programNamed(const std::string& value, const std::string& program, platform::Stream& screen) {
  using diagnostics::MessageId;
  if (program.empty()) {
    diagnostics::reportOnScreen(screen, MessageId::kMsgProgramWithoutProgram, {value});
    return 0;
  }
  if (program.find_first_not_of("0123456789") == std::string::npos) {
    int number = program.size() <= 3 ? std::atoi(program.c_str()) : 0;
    if (number >= 1 && number <= 128) return number;
    diagnostics::reportOnScreen(screen, MessageId::kMsgProgramOutOfRange, {value, program});
    return 0;
  }
  std::string candidates;
  int number = output::gmProgramOf(program, candidates);
  if (number > 0) return number;
  if (number < 0)
    diagnostics::reportOnScreen(screen, MessageId::kMsgProgramAmbiguous, {value, program, candidates});
  else
    diagnostics::reportOnScreen(screen, MessageId::kMsgProgramUnknown, {value, program});
  return 0;
}

// --program N=P: instrument N (0..32767) plays General MIDI program P, a number 1..128 or a
// name (words that fit one program only).
OptionStep setProgram(RunSettings& s, const std::string& value, const OptionStreams& streams) {
  size_t equals = value.find('=');
  bool instrumentOk = equals != std::string::npos && equals > 0 && equals <= 5 &&
                      value.find_first_not_of("0123456789") == equals;
  int instrument = instrumentOk ? std::atoi(value.substr(0, equals).c_str()) : -1;
  std::string program = instrumentOk && instrument <= 32767 ? value.substr(equals + 1) : "";
  int number = programNamed(value, program, streams.screen);
  if (number == 0) return OptionStep::Refused;
  s.programs.push_back({instrument, number});
  return OptionStep::Next;
}

OptionStep answerHelp(RunSettings&, const std::string&, const OptionStreams& streams) {
  printUsage(streams.standardOutput);
  return OptionStep::Answered;
}

OptionStep answerVersion(RunSettings&, const std::string&, const OptionStreams& streams) {
  platform::printTo(streams.standardOutput, "velk %s\n", VELK_VERSION);
  return OptionStep::Answered;
}

// Every option Velk knows. A new option is one row here and its handler above.
constexpr OptionRow kOptions[] = {
    {'D', nullptr, "\nError: No constant (name=value) after -D\n", addDefinition},
    {0, "csd", "\nError: No .csd file name after --csd\n", setCsd},
    {0, "diagnostics", "\nError: No form after --diagnostics (gnu)\n", setDiagnostics},
    {'h', "help", nullptr, answerHelp},
    {'l', nullptr, "\nError: No logfile name\n", setLog},
    {'m', nullptr, nullptr, setMidi},
    {'M', nullptr, nullptr, setMidiPiece},
    {'p', nullptr, "\nError: No picture file name\n", setPicture},
    {'q', "quiet", nullptr, setQuiet},
    {'s', nullptr, nullptr, setSilent},
    {'t', nullptr, nullptr, setVerboseTempo},
    {'T', nullptr, nullptr, setBeatGrid},
    {'V', "version", nullptr, answerVersion},
    {'w', "watch", nullptr, setWatch},
    {'x', nullptr, "\nError: No macro-expansion file name\n", setExpansions},
    {0, "from", "\nError: No beat or time after --from\n", setFrom},
    {0, "to", "\nError: No beat or time after --to\n", setTo},
    {0, "solo", "\nError: No instruments or blocks after --solo\n", setSolo},
    {0, "mute", "\nError: No instruments or blocks after --mute\n", setMute},
    {0, "play", nullptr, setPlay},
    {0, "orc", "\nError: No orchestra file name after --orc\n", setOrchestra},
    {0, "play-to", "\nError: No WAV file name after --play-to\n", setPlayTo},
    {0, "meter", "\nError: No meter (N/D) after --meter\n", setMeter},
    {0, "program", "\nError: No program (N=P) after --program\n", setProgram},
};

const OptionRow* findLetter(char letter) {
  for (const OptionRow& row : kOptions)
    if (row.letter && row.letter == letter) return &row;
  return nullptr;
}

const OptionRow* findName(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (row.name && name == row.name) return &row;
  return nullptr;
}

// Whether `argument` may stand as the value of `row` when it is the next argument: anything
// not beginning with "-", and for the picture a lone "-", the standard output.
bool isValueArgument(const OptionRow& row, const char* argument) {
  return !beginsWithDash(argument) || (row.letter == 'p' && std::string(argument) == "-");
}

// The value of `row` taken from the next argument. False after the missing-value message.
bool takeNextValue(const OptionRow& row, std::string& value, int& index, int argc,
                   const char* const* argv, const OptionStreams& streams) {
  if (index + 1 < argc && isValueArgument(row, argv[index + 1])) {
    value = argv[++index];
    return true;
  }
  platform::printTo(streams.standardOutput, "%s\n", row.missing);
  return false;
}

// An option Velk does not know ("-Q", "--verbose"): named, then the usage.
OptionStep unknownOption(const std::string& option, platform::Stream& screen) {
  diagnostics::reportOnScreen(screen, diagnostics::MessageId::kMsgUnknownOption, {option});
  printUsage(screen);
  return OptionStep::Refused;
}

// One argument of options, a cluster of letters: "-sm" is "-s -m". A letter that takes a
// value ends the cluster: the value is the rest of the argument (-lrun.log, -slrun.log) or
// the next one.
OptionStep readCluster(RunSettings& settings, int& index, int argc, const char* const* argv,
                       const OptionStreams& streams) {
  for (const char* letter = argv[index] + 1; *letter; ++letter) {
    const OptionRow* row = findLetter(*letter);
    if (!row) return unknownOption(std::string("-") + *letter, streams.screen);
    std::string value;
    if (row->missing) {
      if (letter[1]) value = letter + 1;
      else if (!takeNextValue(*row, value, index, argc, argv, streams)) return OptionStep::Refused;
    }
    OptionStep step = row->apply(settings, value, streams);
    if (step != OptionStep::Next || row->missing) return step;
  }
  return OptionStep::Next;
}

// One long option: "--name", "--name=value" or "--name value".
OptionStep readLongOption(RunSettings& settings, int& index, int argc, const char* const* argv,
                          const OptionStreams& streams) {
  std::string argument = argv[index] + 2;
  size_t equals = argument.find('=');
  std::string name = argument.substr(0, equals);
  const OptionRow* row = findName(name);
  // "--quiet=yes" gives a value to an option that takes none: it is not that option.
  if (!row || (!row->missing && equals != std::string::npos)) return unknownOption(argv[index], streams.screen);
  std::string value;
  if (row->missing) {
    if (equals != std::string::npos) value = argument.substr(equals + 1);
    else if (!takeNextValue(*row, value, index, argc, argv, streams)) return OptionStep::Refused;
  }
  return row->apply(settings, value, streams);
}

// The two file names from argument `index` on: exactly two, or two with "--" between them
// ("velk in.vk -- -out.sco"). False when the names are not two.
bool readFileNames(RunSettings& settings, int index, int argc, const char* const* argv) {
  int left = argc - index;
  if (left == 3 && std::string(argv[index + 1]) == "--") {
    settings.inputPath = argv[index];
    settings.outputPath = argv[index + 2];
    return true;
  }
  if (left != 2) return false;
  settings.inputPath = argv[index];
  settings.outputPath = argv[index + 1];
  return true;
}

// The whole command line read: a section whose ends are in one unit must be in order (one in
// beats and one in seconds wait for the tempo map). Run, or Refused after the message.
CommandLine sectionInOrder(const RunSettings& settings, platform::Stream& screen) {
  if (boundsInOrder(settings.section)) return CommandLine::Run;
  diagnostics::reportOnScreen(screen, diagnostics::MessageId::kMsgSectionOutOfOrder,
                              {describeBound(settings.section.from), describeBound(settings.section.to)});
  return CommandLine::Refused;
}

}  // namespace

CommandLine parseOptions(RunSettings& settings, int argc, const char* const* argv, platform::Stream& screen,
                         platform::Stream& standardOutput) {
  const OptionStreams streams{screen, standardOutput};
  if (argc <= 1) {
    printUsage(screen);
    return CommandLine::Refused;
  }
  // --help and --version stand on their own, anywhere before a "--".
  for (int k = 1; k < argc; ++k) {
    std::string argument = argv[k];
    if (argument == "--") break;
    if (argument == "--help") return answerHelp(settings, "", streams), CommandLine::Answered;
    if (argument == "--version") return answerVersion(settings, "", streams), CommandLine::Answered;
  }
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    std::string word = argument;
    if (word == "--") {
      // The end of the options: what follows are the two file names, whatever they begin with.
      if (readFileNames(settings, index + 1, argc, argv)) return sectionInOrder(settings, screen);
      break;
    }
    // A name, or "-", the standard input.
    if (!beginsWithDash(argument) || word == "-") {
      if (readFileNames(settings, index, argc, argv)) return sectionInOrder(settings, screen);
      break;
    }
    OptionStep step = argument[1] == '-' ? readLongOption(settings, index, argc, argv, streams)
                                         : readCluster(settings, index, argc, argv, streams);
    if (step == OptionStep::Answered) return CommandLine::Answered;
    if (step == OptionStep::Refused) return CommandLine::Refused;
  }
  printUsage(screen);
  return CommandLine::Refused;
}

bool checkFileNames(const RunSettings& s, diagnostics::Reporter& reporter) {
  // "-" names the standard input as the input and the standard output as an output, so the
  // input's "-" is no other file's; two outputs cannot share the standard output.
  if (s.pictureEnabled && s.picturePath == "-" && s.outputPath == "-") {
    diagnostics::reportMessage(reporter, diagnostics::MessageId::kMsgBothOnStandardOutput, {});
    return false;
  }
  // The names of the run's files, those of options not given left out.
  const std::pair<int, const std::string*> names[] = {{1, &s.inputPath},
                                                      {1, &s.outputPath},
                                                      {s.logEnabled, &s.logPath},
                                                      {s.expansionEnabled, &s.expansionPath},
                                                      {s.pictureEnabled, &s.picturePath}};
  for (size_t j = 1; j < std::size(names); ++j) {
    for (size_t i = 0; i < j; ++i) {
      if (!names[i].first || !names[j].first || *names[i].second != *names[j].second) continue;
      if (i == 0 && s.inputPath == "-") continue;
      // Name the file: the one given for a second purpose.
      diagnostics::reportMessage(reporter, diagnostics::MessageId::kMsgFileNameTwice, {},
                                 {*names[j].second, "given twice"});
      return false;
    }
  }
  return true;
}

void printBanner(const RunSettings& settings, platform::Stream& stream) {
  printProgramLine(stream);
  platform::printTo(stream, "\n\nInput\t= \"%s\"\nOutput\t= \"%s\" ", settings.inputPath.c_str(),
               settings.outputPath.c_str());
  platform::printTo(stream, settings.midiOutput ? "[MIDI file (type 1)]\n" : "[Csound score-file]\n");
  if (settings.logEnabled) platform::printTo(stream, "Log \t= \"%s\"\n", settings.logPath.c_str());
  if (settings.expansionEnabled) platform::printTo(stream, "MExp\t= \"%s\"\n", settings.expansionPath.c_str());
  if (settings.pictureEnabled) platform::printTo(stream, "Picture\t= \"%s\"\n", settings.picturePath.c_str());
}

void printUsage(platform::Stream& stream) {
  printProgramLine(stream);
  platform::putText(stream, "  Usage: velk [options] infile outfile\n"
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
             "  --play-to <file>   play into this WAV file instead of the sound card\n\n");
}

}  // namespace velk::driver

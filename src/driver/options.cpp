#include "driver/options.h"

#include <iterator>
#include <string>
#include <utility>

namespace velk::driver {
namespace {

void printProgramLine(FILE* stream) {
  std::fprintf(stream, "\nVelk (%s, %s, %s)\n", VELK_VERSION, __DATE__, __TIME__);
  std::fprintf(stream, "A generator of Csound scores and Standard MIDI Files\n\n");
}

bool beginsWithDash(const char* argument) { return argument[0] == '-'; }

// -l, -x and -D: the value is the rest of the argument (-lrun.log, -slrun.log) or the next
// one. Returns false after the missing-value message.
bool takeValue(std::string& path, const char* rest, int& index, int argc, const char* const* argv,
               const char* missingMessage, FILE* standardOutput) {
  if (*rest) {
    path = rest;
  } else if (index + 1 < argc && !beginsWithDash(argv[index + 1])) {
    path = argv[++index];
  } else {
    std::fprintf(standardOutput, "%s\n", missingMessage);
    return false;
  }
  return true;
}

// An option Velk does not know ("-q", "--quiet"): named, then the usage.
bool unknownOption(const std::string& option, FILE* screen) {
  std::fprintf(screen, "\nUnknown option %s\n", option.c_str());
  printUsage(screen);
  return false;
}

// One argument of options, a cluster of letters: "-sm" is "-s -m". A letter that takes a
// file name ends the cluster. False after a message.
bool readCluster(RunSettings& settings, int& index, int argc, const char* const* argv, FILE* screen,
                 FILE* standardOutput) {
  for (const char* letter = argv[index] + 1; *letter; ++letter) {
    switch (*letter) {
      case 'l':
        settings.logEnabled = takeValue(settings.logPath, letter + 1, index, argc, argv,
                                        "\nError: No logfile name\n", standardOutput);
        return settings.logEnabled;
      case 'x':
        settings.expansionEnabled = takeValue(settings.expansionPath, letter + 1, index, argc, argv,
                                              "\nError: No macro-expansion file name\n", standardOutput);
        return settings.expansionEnabled;
      case 'D': {
        std::string definition;
        if (!takeValue(definition, letter + 1, index, argc, argv,
                       "\nError: No constant (name=value) after -D\n", standardOutput))
          return false;
        settings.definitions.push_back(std::move(definition));
        return true;
      }
      case 'm':
        settings.midiOutput = 1;
        break;
      case 'M':
        // -m and -M together give the whole piece, which holds the first block as well.
        settings.midiOutput = 1;
        settings.midiWholePiece = 1;
        break;
      case 'p':
        settings.pictureEnabled = takeValue(settings.picturePath, letter + 1, index, argc, argv,
                                            "\nError: No picture file name\n", standardOutput);
        return settings.pictureEnabled;
      case 's':
        settings.silent = 1;
        break;
      case 't':
        settings.verboseTempo = 1;
        break;
      case 'T':
        settings.beatGrid = 1;
        break;
      default:
        return unknownOption(std::string("-") + *letter, screen);
    }
  }
  return true;
}

}  // namespace

CommandLine parseOptions(RunSettings& settings, int argc, const char* const* argv, FILE* screen,
                         FILE* standardOutput) {
  int index = 1;
  if (argc <= 1) {
    printUsage(screen);
    return CommandLine::Refused;
  }
  // The long options of the GNU conventions stand on their own, anywhere on the line.
  for (int k = 1; k < argc; ++k) {
    std::string argument = argv[k];
    if (argument == "--help") {
      printUsage(standardOutput);
      return CommandLine::Answered;
    }
    if (argument == "--version") {
      std::fprintf(standardOutput, "velk %s\n", VELK_VERSION);
      return CommandLine::Answered;
    }
  }
  for (;;) {
    const char* argument = argv[index];
    if (!beginsWithDash(argument)) {
      if (argc - index != 2) break;
      settings.inputPath = argument;
      settings.outputPath = argv[index + 1];
      return CommandLine::Run;
    }
    if (argument[1] == '\0') break;  // a lone "-" names no option
    if (argument[1] == '-') {
      unknownOption(argument, screen);
      return CommandLine::Refused;
    }
    if (!readCluster(settings, index, argc, argv, screen, standardOutput)) return CommandLine::Refused;
    if (++index >= argc) break;
  }
  printUsage(screen);
  return CommandLine::Refused;
}

bool checkFileNames(const RunSettings& s, FILE* screen) {
  // The names of the run's files, those of options not given left out.
  const std::pair<int, const std::string*> names[] = {{1, &s.inputPath},
                                                      {1, &s.outputPath},
                                                      {s.logEnabled, &s.logPath},
                                                      {s.expansionEnabled, &s.expansionPath},
                                                      {s.pictureEnabled, &s.picturePath}};
  for (size_t j = 1; j < std::size(names); ++j) {
    for (size_t i = 0; i < j; ++i) {
      if (!names[i].first || !names[j].first || *names[i].second != *names[j].second) continue;
      // Name the file: the one given for a second purpose.
      std::fprintf(screen, "\nERROR: You can't use a filename multiple times! (\"%s\" is given twice)\n\n",
                   names[j].second->c_str());
      return false;
    }
  }
  return true;
}

void printBanner(const RunSettings& settings, FILE* stream) {
  printProgramLine(stream);
  std::fprintf(stream, "\n\nInput\t= \"%s\"\nOutput\t= \"%s\" ", settings.inputPath.c_str(),
               settings.outputPath.c_str());
  std::fprintf(stream, settings.midiOutput ? "[MIDI file (type 1)]\n" : "[Csound score-file]\n");
  if (settings.logEnabled) std::fprintf(stream, "Log \t= \"%s\"\n", settings.logPath.c_str());
  if (settings.expansionEnabled) std::fprintf(stream, "MExp\t= \"%s\"\n", settings.expansionPath.c_str());
  if (settings.pictureEnabled) std::fprintf(stream, "Picture\t= \"%s\"\n", settings.picturePath.c_str());
}

void printUsage(FILE* stream) {
  printProgramLine(stream);
  std::fputs("  Usage: velk [options] infile outfile\n"
             "  Options:\n"
             "  -D name=value define a constant, as \"#const name value\" would (repeatable)\n"
             "  -l <logfile>  screen ouput (text)\n"
             "  -m            outfile is a MIDI file (format 1)\n"
             "  -M            outfile is a MIDI file of every i-block\n"
             "  -p <svgfile>  picture of the score (SVG)\n"
             "  -s            suppress non-error messages\n"
             "  -t            verbose tempo information\n"
             "  -T            one beat grid: beats timed by the integral of the tempo curve\n"
             "  -x <expfile>  macro expansions (text)\n\n",
             stream);
}

}  // namespace velk::driver

#include "driver/options.h"

#include <string>

namespace velk::driver {
namespace {

void printProgramLine(FILE* stream) {
  std::fprintf(stream, "\nVelk (%s, %s, %s)\n", VELK_VERSION, __DATE__, __TIME__);
  std::fprintf(stream, "A generator of Csound scores and Standard MIDI Files\n\n");
}

bool beginsWithDash(const char* argument) { return argument[0] == '-'; }

// -l, -x and -D: the value follows in the same argument (-lrun.log) or as the next one.
// Returns false after the missing-value message.
bool takeValue(std::string& path, int& flag, int& index, int argc, const char* const* argv,
                  const char* missingMessage, FILE* standardOutput) {
  const char* rest = argv[index] + 2;
  if (*rest) {
    path = rest;
  } else if (index + 1 < argc && !beginsWithDash(argv[index + 1])) {
    path = argv[++index];
  } else {
    std::fprintf(standardOutput, "%s\n", missingMessage);
    return false;
  }
  flag = 1;
  return true;
}

}  // namespace

bool parseOptions(RunSettings& settings, int argc, const char* const* argv, FILE* screen,
                  FILE* standardOutput) {
  int index = 1;
  if (argc <= 1) {
    printUsage(screen);
    return false;
  }
  for (;;) {
    const char* argument = argv[index];
    if (!beginsWithDash(argument)) {
      if (argc - index != 2) break;
      settings.inputPath = argument;
      settings.outputPath = argv[index + 1];
      return true;
    }
    switch (argument[1]) {
      case 'l':
        if (!takeValue(settings.logPath, settings.logEnabled, index, argc, argv,
                          "\nError: No logfile name\n", standardOutput))
          return false;
        break;
      case 'x':
        if (!takeValue(settings.expansionPath, settings.expansionEnabled, index, argc, argv,
                          "\nError: No macro-expansion file name\n", standardOutput))
          return false;
        break;
      case 'D': {
        std::string definition;
        int given = 0;
        if (!takeValue(definition, given, index, argc, argv,
                       "\nError: No constant (name=value) after -D\n", standardOutput))
          return false;
        settings.definitions.push_back(definition);
        break;
      }
      case 'm':
        settings.midiOutput = 1;
        break;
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
        printUsage(screen);
        return false;
    }
    if (++index >= argc) break;
  }
  printUsage(screen);
  return false;
}

bool checkFileNames(const RunSettings& s, FILE* screen) {
  bool repeated = s.inputPath == s.outputPath ||
                  (s.logEnabled && (s.logPath == s.outputPath || s.logPath == s.inputPath)) ||
                  (s.expansionEnabled &&
                   (s.expansionPath == s.outputPath || s.expansionPath == s.inputPath)) ||
                  (s.logEnabled && s.expansionEnabled && s.logPath == s.expansionPath);
  if (!repeated) return true;
  std::fprintf(screen, "\nERROR: You can't use a filename multiple times!\n\n");
  return false;
}

void printBanner(const RunSettings& settings, FILE* stream) {
  printProgramLine(stream);
  std::fprintf(stream, "\n\nInput\t= \"%s\"\nOutput\t= \"%s\" ", settings.inputPath.c_str(),
               settings.outputPath.c_str());
  std::fprintf(stream, settings.midiOutput ? "[MIDI file (type 1)]\n" : "[Csound score-file]\n");
  if (settings.logEnabled) std::fprintf(stream, "Log \t= \"%s\"\n", settings.logPath.c_str());
  if (settings.expansionEnabled) std::fprintf(stream, "MExp\t= \"%s\"\n", settings.expansionPath.c_str());
}

void printUsage(FILE* stream) {
  printProgramLine(stream);
  std::fputs("  Usage: velk [options] infile outfile\n"
             "  Options:\n"
             "  -D name=value define a constant, as \"#const name value\" would (repeatable)\n"
             "  -l <logfile>  screen ouput (text)\n"
             "  -m            outfile is a MIDI file (format 1)\n"
             "  -s            suppress non-error messages\n"
             "  -t            verbose tempo information\n"
             "  -T            one beat grid: beats timed by the integral of the tempo curve\n"
             "  -x <expfile>  macro expansions (text)\n\n",
             stream);
}

}  // namespace velk::driver

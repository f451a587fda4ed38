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

// -l, -p and -x: the name follows in the same argument (-lrun.log) or as the next one.
// Returns false after the missing-name message.
bool takeFileName(std::string& path, int& flag, int& index, int argc, const char* const* argv,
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
        if (!takeFileName(settings.logPath, settings.logEnabled, index, argc, argv,
                          "\nError: No logfile name\n", standardOutput))
          return false;
        break;
      case 'x':
        if (!takeFileName(settings.expansionPath, settings.expansionEnabled, index, argc, argv,
                          "\nError: No macro-expansion file name\n", standardOutput))
          return false;
        break;
      case 'm':
        settings.midiOutput = 1;
        break;
      case 'p':
        if (!takeFileName(settings.picturePath, settings.pictureEnabled, index, argc, argv,
                          "\nError: No picture file name\n", standardOutput))
          return false;
        break;
      case 's':
        settings.silent = 1;
        break;
      case 't':
        settings.verboseTempo = 1;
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
  // The names of the run's files, those of options not given left out.
  const std::pair<int, const std::string*> names[] = {{1, &s.inputPath},
                                                      {1, &s.outputPath},
                                                      {s.logEnabled, &s.logPath},
                                                      {s.expansionEnabled, &s.expansionPath},
                                                      {s.pictureEnabled, &s.picturePath}};
  bool repeated = false;
  for (size_t i = 0; i < std::size(names); ++i)
    for (size_t j = i + 1; j < std::size(names); ++j)
      repeated = repeated || (names[i].first && names[j].first && *names[i].second == *names[j].second);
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
  if (settings.pictureEnabled) std::fprintf(stream, "Picture\t= \"%s\"\n", settings.picturePath.c_str());
}

void printUsage(FILE* stream) {
  printProgramLine(stream);
  std::fputs("  Usage: velk [options] infile outfile\n"
             "  Options:\n"
             "  -l <logfile>  screen ouput (text)\n"
             "  -m            outfile is a MIDI file (format 1)\n"
             "  -p <svgfile>  picture of the score (SVG)\n"
             "  -s            suppress non-error messages\n"
             "  -t            verbose tempo information\n"
             "  -x <expfile>  macro expansions (text)\n\n",
             stream);
}

}  // namespace velk::driver

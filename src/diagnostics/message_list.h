#pragma once
// The messages that carry words of their own besides a code's message (a file name, a limit,
// the reason the system gives), beside the code list (diagnostics/code_list.h): each entry is
// X(name, severity, layout, format), the format read as printMessage reads it. Every error and
// warning Velk prints comes from one of the two lists, through printReport.

// What --program accepts, the end of each of its messages.
#define VELK_PROGRAM_FORM \
  "expected N=P, N an instrument number (0 to 32767) and P a General MIDI program, 1 to 128 or " \
  "its name (such as piano, strings, flute or \"alto sax\")"

// clang-format off
#define VELK_MESSAGES(X) \
  X(kMsgCannotOpen, Error, Standard, "Can't open \"%s\" (%s).") \
  X(kMsgBothOnStandardOutput, Error, Standard, "The output and the picture can't both go to the standard output (\"-\").") \
  X(kMsgFileNameTwice, Error, Standard, "You can't use a filename multiple times! (\"%s\" is %s)") \
  X(kMsgCannotOpenTemporary, Error, Standard, "Can't open temporary file (%s)") \
  X(kMsgCannotWrite, Error, Standard, "Can't write \"%s\" (%s).") \
  X(kMsgCannotWriteTemporary, Error, Standard, "Can't write the temporary file (%s).") \
  X(kMsgBadConstantOption, Error, Standard, "-D %s: %s") \
  X(kMsgCombinedTextTooLong, Error, Standard, "The input with its include files exceeds %d bytes.") \
  X(kMsgUtf16Text, Error, Standard, "\"%s\" is UTF-16 text: save it as UTF-8 and run again.") \
  X(kMsgIncludeNameTooLong, Error, Standard, "Include filename has exceeded maximum\nlength of %d characters.") \
  X(kMsgIncludeIsDevice, Error, Standard, "Include file \"%s\" is a device, not a file.") \
  X(kMsgBadIncludeName, Error, Standard, "Bad include file name: \"%s\"\n") \
  X(kMsgBadIncludeNameTried, Error, Standard, "Bad include file name: \"%s\" (tried %s)\n") \
  X(kMsgIncludeNameWithoutBar, Error, Standard, "Include filename must be preceeded by a |.") \
  X(kMsgTooManyIncludes, Error, AsWritten, "\n\nToo many embedded include files! (Max = %d)\n") \
  X(kMsgBlankPfield, Error, Standard, "P%d is blank ... OY!") \
  X(kMsgBadPfieldCount, Error, AsWritten, "\n\nERROR: Bad number of p-fields (3 - %d)\n") \
  X(kMsgEventBudget, Error, Standard, "The i-block asks for %s events (%s MiB), more than\nthe memory for the events of one block allows.") \
  X(kMsgMaximumBeats, Error, Standard, "Maximum number of beats = %f") \
  X(kMsgIntervalTooSmallAt, Error, Standard, "%s\nAdded to beat %s, it leaves the beat where it is.") \
  X(kMsgNoSuchMacro, Error, Standard, "There is no macro \"%s\" in your input file!") \
  X(kMsgTooManyParameters, Error, Standard, "The macro has exceeded the maximum number\nof parameters allowed (%d).") \
  X(kMsgMacroBodyTooLong, Error, Standard, "The macro body has exceeded the maximum number\nof characters allowed (%d).") \
  X(kMsgNameTooLong, Error, Standard, "The %s name has exceeded the maximum number\nof characters allowed (%d).") \
  X(kMsgMacroSelfExpanding, Error, Standard, "Macro \"%s\" keeps expanding into itself (more than %d nested expansions).") \
  X(kMsgMacroExpansionsPerLine, Error, Standard, "Macro \"%s\" takes the line past %d macro expansions (the most for one line).") \
  X(kMsgMacroLineTooLong, Error, Standard, "Expanding macro \"%s\" makes the line exceed the maximum number\nof characters allowed (%d).") \
  X(kMsgNoSuchConstant, Error, Standard, "There is no constant \"%s\" in your input file!") \
  X(kMsgConstantTooLarge, Error, Standard, "The value of const \"%s\" is too large to be written out.") \
  X(kMsgConstantLineTooLong, Error, Standard, "Expanding const \"%s\" makes the line exceed the maximum number\nof characters allowed (%d).") \
  X(kMsgTempoConflict, Warning, Standard, "Tempo #%d conflicts with previous tempo's end time!") \
  X(kMsgCannotOpenCsd, Error, Standard, "Can't open \"%s\" (%s), the file of --csd.") \
  X(kMsgCsdWithoutScore, Error, Standard, "\"%s\" has no <CsScore> section, the file of --csd.") \
  X(kMsgRunExpansionsBudget, Error, Standard, "%s \"%s\" takes the run past %d expansions of macros and constants (the most for one run).") \
  X(kMsgRunExpandedBytesBudget, Error, Standard, "%s \"%s\" takes the run past %d bytes of expanded text (the most for one run).") \
  X(kMsgValueGivesNoNumber, Error, Standard, "I-block #%d (i%d), p%d (%s): the value %s gives %s, which no score can hold.") \
  X(kMsgValueNoNumber, Error, Standard, "I-block #%d (i%d), p%d (%s): the value is %s, which no score can hold.") \
  X(kMsgEventTimeNoNumber, Error, Standard, "I-block #%d (i%d), p%d (re): the %s comes to %s seconds, which no score can hold.") \
  X(kMsgValueHeld, Warning, AsWritten, "I-block #%d (i%d), p%d (%s): the value %s is held to %d.\n") \
  X(kMsgInputNotAFile, Error, Standard, "The input \"%s\" is %s, not a file.") \
  X(kMsgIncludeIsFifo, Error, Standard, "Include file \"%s\" is a FIFO or a socket, not a file.") \
  X(kMsgBadDiagnostics, Error, Standard, "--diagnostics takes \"gnu\", not \"%s\".") \
  X(kMsgBadSectionBound, Error, Standard, "%s %s: expected a beat (32) or a time in seconds (12.5s), 0 or more.") \
  X(kMsgBadLayerList, Error, Standard, "%s %s: expected instrument numbers or block numbers with \"#\", separated by commas (1,10 or #3).") \
  X(kMsgUnknownOption, Error, AsWritten, "\nUnknown option %s\n") \
  X(kMsgBadMeter, Error, AsWritten, "\nError: --meter %s: expected N/D, N beats a bar (1 to 255) and D the note they are counted in, a power of two from 1 to 64 (such as 4/4, 3/4 or 6/8)\n") \
  X(kMsgProgramWithoutProgram, Error, AsWritten, "\nError: --program %s: " VELK_PROGRAM_FORM "\n") \
  X(kMsgProgramOutOfRange, Error, AsWritten, "\nError: --program %s: program %s is outside 1 to 128; " VELK_PROGRAM_FORM "\n") \
  X(kMsgProgramAmbiguous, Error, AsWritten, "\nError: --program %s: \"%s\" could be %s; " VELK_PROGRAM_FORM "\n") \
  X(kMsgProgramUnknown, Error, AsWritten, "\nError: --program %s: no General MIDI program is called \"%s\"; " VELK_PROGRAM_FORM "\n") \
  X(kMsgSectionOutOfOrder, Error, Standard, "--from %s is not before --to %s.") \
  X(kMsgSectionOutOfOrderInSeconds, Error, Standard, "--from %s is not before --to %s (%s secs and %s secs).") \
  X(kMsgSectionPastEnd, Warning, AsWritten, "WARNING: --from %s is past the end of the piece (%s secs): the section is empty.\n") \
  X(kMsgNoBlockPlaysInstrument, Warning, AsWritten, "WARNING: %s %d: no i-block of the piece plays instrument %d.\n") \
  X(kMsgNoSuchBlock, Warning, AsWritten, "WARNING: %s #%d: the piece has no block #%d (it has %d).\n") \
  X(kMsgWatchNeedsFiles, Error, Standard, "-w runs again on every change of the input: it needs the input and every output named as files, not \"-\".") \
  X(kMsgCallWithoutName, Error, Standard, "velk_add_file: the file has no name (NULL).") \
  X(kMsgCallWithoutData, Error, Standard, "velk_add_file: the file has no data (NULL).") \
  X(kMsgAddFileOutOfMemory, Error, Standard, "velk_add_file: out of memory.") \
  X(kMsgRunMadeAlready, Error, Standard, "velk_main: this run has been made already; make a new one.") \
  X(kMsgRunWithoutArguments, Error, Standard, "velk_main: no arguments (argv[0] is the program's name).") \
  X(kMsgNullArgument, Error, Standard, "velk_main: an argument is NULL.") \
  X(kMsgRunOutOfMemory, Error, Standard, "velk_main: out of memory.")
// clang-format on

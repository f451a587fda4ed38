/*
 * Holds two lists as macros that produce nothing until a caller passes in a macro of its own as X,
 * which is then applied to each entry in turn. The enumerations take only the name and the number
 * from an entry and ignore the text. An error number has to stay above 0, since 0 and the negative
 * values are outcomes that are no errors, and clear of 999 and 1000, which the enumeration adds
 * itself. Gaps are harmless, but a repeated number would still compile as an enumerator. The size
 * of a number matters too: 9 falls within kHighestCodeWithoutLine, while 11 lies above it.
 */
#pragma once
// Every ErrorCode and WarningCode of Velk with its number and its exact message: the one list
// from which both the enumerations (diagnostics/codes.h) and the message tables
// (diagnostics/codes.cpp) are made, so that a code and its message cannot drift apart.
// Each entry is X(name, number, message); the numbers are part of Velk's behaviour.

// clang-format off
#define VELK_ERROR_CODES(X) \
  X(kUnclosedComment, 3, "Comments seemed to be mismatched... reached EOF.") \
  X(kEndBeforeBrace, 5, "Reached end-of-file before \"}\" was found.") \
  X(kMissingBodyEnd, 8, "EOF reached: missing macro body end (#).") \
  X(kTemporaryReopenFailed, 9, "Ouch! Can't open the temporary file (huh?).") \
  X(kBadInstrument, 11, "Bad i-number.") \
  X(kBadStart, 12, "Bad i-start time.") \
  X(kBadBeats, 13, "Bad number of beats.") \
  X(kBadEvents, 14, "Bad number of events.") \
  X(kP2First, 15, "P2 must be specifed first (others may be out of numerical order).") \
  X(kBadPfield, 16, "Bad p-field number.") \
  X(kBadSpecifier, 17, "Invalid output specifier or precision out of range.") \
  X(kTimesMustBeReal, 18, "P2 and P3 must output floats.") \
  X(kMissingParen, 19, "Missing \")\".") \
  X(kInvalidCommand, 20, "Invalid command.") \
  X(kBadP2Mode, 21, "P2 input must be \"re\", \"in\" or \"rh\".") \
  X(kInvalidGlobalCommand, 22, "Invalid G-block command or character.") \
  X(kBadValue, 23, "Value out of bounds or syntax error.") \
  X(kBadRepeatCount, 24, "\"x\" operator must be followed by a digit.") \
  X(kOpenComment, 25, "Reached EOF! (missing comment \"*/\"?)") \
  X(kBadP3Mode, 26, "P3 input must be \"re\" or \"in\".") \
  X(kDataOutOfBounds, 27, "Data is out of bounds.") \
  X(kBadDeviation, 28, "Format DV/RD(f): f = real number >= 0 and < 100 (1 = 100%)") \
  X(kBadSeed, 29, "Format RS(ui): ui = UNSIGNED INT (0-65535).") \
  X(kMissingBrace, 30, "Missing i-block initiator ({).") \
  X(kOutOfMemory, 32, "Yikes, out of memory!") \
  X(kMissingEquals, 34, "Instrument number must be followed by \"=\".") \
  X(kBadPfieldCount, 35, "Bad number of parameters?") \
  X(kNoOpenParen, 36, "Illegal characters between DDF name and \"(\".") \
  X(kTooManyValues, 37, "A maximum of two values expected.") \
  X(kNoShare, 38, "Percentage value expected. (Missing \")\" in last DDF?)") \
  X(kBadBracketValue, 39, "Value missing in []s, bad input type, or out of bounds") \
  X(kBadSpan, 40, "Bad number of beats or events.") \
  X(kBadSingleValue, 41, "Value(s) or []s missing?") \
  X(kSharesNotOne, 42, "Percentages must add up to 1.0.") \
  X(kBadLoop, 43, "Bad loop syntax (missing \"<\" or bad placement?)") \
  X(kPfieldAboveCount, 44, "P-field out of bounds! (More than specified in i-header)") \
  X(kLoopEntryRefused, 45, "misplaced \"<\" (or memory error).") \
  X(kBadSingleTempo, 46, "Format te(f): f = real number.") \
  X(kInvalidGlobalData, 47, "Invalid global-block data") \
  X(kBadExShare, 48, "Error in EX data (equations need to be in []s).") \
  X(kMultipleFuse, 49, "Multiple ':'s! ") \
  X(kBadWindow, 50, "RW command: Window % value out of range (must be 0-1).") \
  X(kBadWalkStart, 51, "RW command: Starting value out of range.") \
  X(kBadRangeValue, 52, "RW command: Bad range value.") \
  X(kBadTimeFactor, 53, "TIME Varibale: Bad time percentage.") \
  X(kZeroInterval, 54, "Must specify EVENTS when using a start interval of 0.") \
  X(kBadOperation, 55, "EX command: Missing or bad operation: use +, -, /, or *.") \
  X(kBadReference, 57, "EX command: Error getting p-field (must be previously defined).") \
  X(kNoReference, 58, "EX command: A pfield must be used at least once.") \
  X(kDivisionByZero, 59, "EX command: Yikes, can't divide by 0!") \
  X(kDivisionByPfieldZero, 60, "EX command: Division by pfield produces a / 0 error!") \
  X(kHoNotClosed, 61, "HO command: Missing final \")\".") \
  X(kS2TooEarly, 62, "S2 command may only be used in P4 and above.") \
  X(kBadExponent, 63, "Bad user-defined curve type (must be > 0).") \
  X(kBeatRelatedRefused, 64, "Beat-related move (*) not allowed when DDF time = events or in TE)") \
  X(kBadSampleRate, 65, "Format SR(uli): uli = UNSIGNED LONG INT (0-65535+).") \
  X(kDuplicatePfield, 70, "Duplicate p-fields are not allowed.") \
  X(kSkippedPfields, 71, "Whoops, some p-fields were skipped.") \
  X(kZeroP2InBeats, 72, "Can't have a P2 of 0 when specifying beats in a DDF.") \
  X(kInvalidCharacter, 73, "Invalid I-block command or character.") \
  X(kBadDirective, 80, "Error in macro \"#define\" or \"#undef\" statement.") \
  X(kBodyNotEnclosed, 81, "Macro body must be enclosed in #s") \
  X(kTooManyArguments, 82, "Stray \"'\" found -- too many macro arguments in call?") \
  X(kMacroAlreadyDefined, 84, "Oy! You've already defined a macro with that name!") \
  X(kMissingArgumentParen, 85, "Error in macro call: missing (.") \
  X(kUnclosedArguments, 86, "Error in macro syntax. (Bad # of arguments?)") \
  X(kBadMacroName, 88, "Macro name (or argument name) must start with an alphabetic character.") \
  X(kNothingToUndefine, 91, "There are no macros to undefine.") \
  X(kCharactersBeforeParen, 96, "Illegal characters between command name and \"(\"") \
  X(kEmptyGroups, 97, "Didn't enter anything?") \
  X(kConstAlreadyDefined, 100, "Eeek! You've already defined a \"const\" with that name!") \
  X(kBadConstStatement, 101, "Error in \"const\" statement.") \
  X(kConstOutOfMemory, 102, "Yikes, not enough memory to allocate constant!") \
  X(kMacroInConst, 103, "Sorry but you can't use a macro name in a \"const\" definition.") \
  X(kBadConstOption, 104, "Format -D name=value: a constant name, \"=\" and a number (-D seed=7).") \
  X(kEquationNotClosed, 105, "\"const\" equations must be contained on a single line, sorry :(") \
  X(kBadTimeVariable, 106, "\"@\" must be followed by a 1, 2, 3, or 4") \
  X(kIllegalEquationCharacter, 107, "Oops, illegal character in \"const\" equation.") \
  X(kTermsAndOperations, 108, "Illegal number of terms or operations in\"const\" equation.") \
  X(kBadConstName, 109, "Constant name must start with an alphabetic character.") \
  X(kMismatchedElse, 110, "\"#if\" statement: mismatched \"#else\" (no \"#if\" is open).") \
  X(kSecondElse, 111, "\"#if\" statement: a second \"#else\" (an \"#if\" takes one, before its \"#endif\").") \
  X(kBadIf, 114, "Error in \"#if\" Statement. \n(N.B. #if and #endif must be isolated to their own lines \n" "with no other data than whitespace.)") \
  X(kBadIfValue, 115, "\"#if\" Statement expects a floating-point value within ()s. ") \
  X(kMissingIfParen, 116, "\"#if\" statement is missing terminal \")\"") \
  X(kSkippedToEnd, 117, "Reached EOF. \"#if\" statement is missing \"#endif\"? \n(N.B. #if and #endif must be isolated\n" "to their own lines with no other data than whitespace.)") \
  X(kMismatchedEndif, 118, "\"#if\" statement: mismatched \"#endif\". \n(N.B. #if and #endif must be isolated to their own\n" " lines with no other data than whitespace.)") \
  X(kUnclosedIf, 119, "\"#if\" statement: missing an \"#endif\"? \n(N.B. #if and #endif must be isolated to their own\n" " lines with no other data than whitespace.)") \
  X(kLengthSkipped, 120, "ZOINKS! You skipped the i-block duration!") \
  X(kBadLength, 121, "Ack! Error getting the i-block duration!") \
  X(kBadFactor, 125, "Format PF(f): f = real number.") \
  X(kFactorInP2, 126, "PF only valid in P3 and higher P-fields.") \
  X(kBadTempoStart, 150, "\"te\" term1, expecting a tempo or start time.") \
  X(kBadTempoEndTime, 151, "\"te\" term2, bad end time.") \
  X(kBadStartTempo, 152, "\"te\" term3, bad start tempo.") \
  X(kBadEndTempo, 153, "\"te\" term4, bad end tempo.") \
  X(kTempoStartOutOfRange, 155, "\"te\" term1 (start time), out of range.") \
  X(kTempoEndOutOfRange, 156, "\"te\" term2 (end time), out of range.") \
  X(kStartTempoOutOfRange, 157, "\"te\" term3 (start tempo), out of range.") \
  X(kEndTempoOutOfRange, 158, "\"te\" term4 (end tempo), out of range.") \
  X(kTempoTimesBackwards, 159, "\"te\" term1 and term2 (times), are backwards!") \
  X(kBadQuantizeGrid, 160, "Format QU(grid [strength [offset]]): grid = real number >= 0 (0 ends it).") \
  X(kBadQuantizeStrength, 161, "QU strength must be a real number from 0 to 1.") \
  X(kBadAccumulateMode, 162, "Format AC(mode [low high] [init]): mode = on, li, mi, wr or of.") \
  X(kBadAccumulateBounds, 163, "AC on takes no bounds and of nothing; li, mi and wr take low and high, low < high.") \
  X(kBadOscillatorShape, 164, "OS shape: s, c, t, q, u, d, or v with its power > 0 (v2), then a space.") \
  X(kBadOscillatorPeriod, 165, "OS period missing or not > 0 (beats, or events for a span in events).") \
  X(kBadOscillatorBounds, 166, "OS bounds: [low high], two values in []s, then maybe a second [low high].") \
  X(kBadDistributionParameters, 167, "Distribution parameters in ()s right after the letter: g(spread), l(rate), h(rate) or k(scale) > 0, b(a b) each > 0 and <= 10000; f, t and x take none.") \
  X(kBadNumber, 500, "Expecting a digit or decimal point in floating-point number.") \
  X(kIntervalTooSmall, 600, "P2 interval too small to move the beat position on.") \
  X(kNulByte, 700, "This line holds a NUL byte: is the input a text file?") \
  X(kNumberTooLarge, 730, "This number is too large: a whole number here is at most 18446744073709551615.")

// Warnings are numbered apart from errors, so a bare number does not identify a message: 3 is
// kUnclosedComment among the errors and kWarnKeyOutOfRange here. The number also fixes the place
// in warningTable(), which is indexed by code - 1: kWarnTwoDecimalPoints, 38, belongs at index 37,
// and the unused numbers 5 to 9 leave indexes 4 to 8 with the unspecified text. Numbers therefore
// start at 1, and a much larger one would stretch the table. kWarnKeyOutOfRange is the one entry
// with conversions; its values must come in the order block, instrument, key, count of notes.
// Every entry but the last needs its trailing backslash, or the list ends early.
#define VELK_WARNING_CODES(X) \
  X(kWarnNegativeDuration, 1, "P3 Duration < 0! (Event turned into rest...)") \
  X(kWarnBlockSkipped, 2, "I-block skipped! (i-no < 0)") \
  X(kWarnKeyOutOfRange, 3, "i-block #%d (i%d): MIDI key %s is outside 0..127: %d of its notes left out of the MIDI file.") \
  X(kWarnNoNotes, 4, "No note sounds: the MIDI file holds empty tracks.") \
  X(kWarnValueNotAdded, 10, "Reached end of i-time or i-events -- event(s) not added.") \
  X(kWarnDataTruncated, 11, "Reached end of i-time or i-events, DDF data truncated") \
  X(kWarnRepeatTruncated, 12, "Reached end of i-time or i-events, (repeat truncated)") \
  X(kWarnDurationAltered, 14, "Reached end of i-time of i-events, duration altered.") \
  X(kWarnLoopTerminated, 15, "Previous loop terminated.") \
  X(kWarnManyPfields, 19, "Are you sure you want that many p-fields?!") \
  X(kWarnLateStart, 20, "Are you sure you want such a late start time?!") \
  X(kWarnLongBlock, 21, "Are you sure you want such a long duration?!") \
  X(kWarnDivisionByPfield, 22, "EX Command: Division by a pfield may / by 0!") \
  X(kWarnExDurationCodes, 24, "Be aware of p3 codes when using the EX command!") \
  X(kWarnDeviationAboveOne, 26, "Yowza! Should RD be > 1 (100%)?") \
  X(kWarnFastStartTempo, 30, "Tempo1 is quite fast. Is that okay?") \
  X(kWarnSlowStartTempo, 31, "Tempo1 is quite slow. Is that okay?") \
  X(kWarnFastEndTempo, 32, "Tempo2 is quite fast. Is that okay?") \
  X(kWarnSlowEndTempo, 33, "Tempo2 is quite slow. Is that okay?") \
  X(kWarnLateChange, 34, "This change starts quite late. Is that okay?") \
  X(kWarnLongChange, 35, "This tempo change is quite long. Is that okay?") \
  X(kWarnNoteRunsOn, 36, "A note name runs into a letter that begins another note.") \
  X(kWarnValueClamped, 37, "A value beyond the integer range is held to its nearest end.") \
  X(kWarnTwoDecimalPoints, 38, "A number with two decimal points reads as two numbers.")
// clang-format on

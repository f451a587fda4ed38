#pragma once
// The hints, beside the code list (diagnostics/code_list.h) and the message list
// (diagnostics/message_list.h): a line "hint: ..." that follows a message where Velk can say
// more about the mistake behind it than the message does. Each entry is X(name, format), the
// format read as printMessage reads it (%L a line of the combined text). Nothing else spells
// a hint; printReport writes them.

// clang-format off
#define VELK_HINTS(X) \
  X(kHintUnknownWord, "\"%s\" is no %s; the nearest: %s.") \
  X(kHintSmallI, "an i-block begins with a small \"i\": i1 = ...") \
  X(kHintNoExponent, "numbers are written without an exponent: 1000, not 1e3.") \
  X(kHintBlockNotClosed, "the i-block opened on line %L has no \"}\" before the next block.") \
  X(kHintSecondP2, "the i-block opened on line %L has no \"}\" before the block of line %L.") \
  X(kHintBlockNotClosedAtEnd, "the i-block opened on line %L has no \"}\".") \
  X(kHintCommentNotClosed, "the \"/*\" of line %L has no \"*/\".") \
  X(kHintBodyNotClosed, "the macro body begun on line %L has no closing \"#\".") \
  X(kHintIfWithoutEndif, "the \"#if\" of line %L has no \"#endif\".") \
  X(kHintSharpIsS, "a sharp is written s (cs4), a flat f (df4), a natural n.") \
  X(kHintOctaveRange, "octaves run 0 to 9; \"%s\" asks for octave %s.") \
  X(kHintDecibelRange, "decibels run 0 to 96; %s is outside.") \
  X(kHintMissingPfields, "the i-block of line %L has %d p-fields, and no statement for %s.") \
  X(kHintStatementWithoutP, "a p-field statement begins with p and its number: is the \"p\" of \"p%s\" missing?") \
  X(kHintRangeClosesWithBracket, "a range in []s ends with \"]\": \"%s\".") \
  X(kHintRangeInGenerator, "a range in []s is an argument of a generator command: ra(T 1 [60 70]).") \
  X(kHintSeedIsWhole, "the seed of rs is a whole number from 0 to 65535, not %s.") \
  X(kHintMacroArguments, "macro \"%s\" takes %d argument%s; the call gives %d.") \
  X(kHintTwoDecimalPoints, "\"%s\" reads as %s and then %s; a space or a comma between two values makes that plain.")
// clang-format on

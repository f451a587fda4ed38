#pragma once
// The 128 programs of General MIDI by number and name, for --program.

#include <string>
#include <string_view>

namespace velk::output {

// The name of General MIDI program `program` (1..128), such as "Acoustic Grand Piano";
// nullptr outside that range.
const char* gmProgramName(int program);

// The program a name gives, 1..128: a program's whole name, or words that begin the words of
// one name only (case, spaces, "-" and "_" aside: "grand piano", "tremolo", "alto-sax"), or
// one of a few family words that stand for the first of their family ("piano", "organ",
// "guitar", "bass", "strings", "brass", "choir", "synth lead", "drums"...).
// 0 for a name that fits none; -1 when it fits several, whose numbers go to `candidates`
// (such as "39 Synth Bass 1, 40 Synth Bass 2").
int gmProgramOf(std::string_view name, std::string& candidates);

}  // namespace velk::output

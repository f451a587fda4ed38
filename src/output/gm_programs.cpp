/*
 * Looks up General MIDI programs both ways, from number to name and from free text to number. The
 * text and the names go through the same word splitter, so case, spaces and brackets play no part
 * in a match. The search runs from strict to loose: a whole name, then a family word, then word
 * beginnings. Only the last step can find several programs, and it then lists them for the caller.
 */
#include "output/gm_programs.h"

#include <cctype>
#include <iterator>
#include <vector>

namespace velk::output {
namespace {

// Entry i is program i + 1, so moving a name changes its number.
constexpr const char* kNames[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavinet",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

// Family words that many names share, each standing for the first program of its family.
struct Family {
  const char* word;
  int program;
};
constexpr Family kFamilies[] = {
    {"piano", 1},   {"epiano", 5},     {"organ", 17},  {"guitar", 25}, {"bass", 33},
    {"strings", 49}, {"ensemble", 49}, {"brass", 62},  {"sax", 66},    {"choir", 53},
    {"voice", 53},  {"synth lead", 81}, {"lead", 81},  {"pad", 89},    {"synth pad", 89},
    {"fx", 99},     {"synth bass", 39}, {"synth strings", 51}, {"synth brass", 63},
};

// The words of a name, lower case, split at spaces, "-", "_" and brackets.
std::vector<std::string> wordsOf(std::string_view text) {
  // Starts with one empty word so that back() is valid from the first character. A run of
  // separators opens at most one new word, and an empty last one is removed at the end: "Lead 1
  // (square)" gives lead, 1, square.
  std::vector<std::string> words(1);
  for (char c : text) {
    // std::isalnum and std::tolower are undefined for negative values other than EOF, which a
    // plain char can hold.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '+') {
      words.back() += static_cast<char>(std::tolower(u));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// Whether every query word begins a word of the name, in order.
bool wordsBegin(const std::vector<std::string>& query, const std::vector<std::string>& name) {
  // Taking the earliest word that fits is enough, as it leaves the most words for the rest of the
  // query.
  size_t at = 0;
  for (const std::string& q : query) {
    while (at < name.size() && name[at].compare(0, q.size(), q) != 0) ++at;
    if (at == name.size()) return false;
    // A word of the name serves one query word only; otherwise the s of "synth s" would match
    // Synth itself.
    ++at;
  }
  return true;
}

}  // namespace

const char* gmProgramName(int program) {
  if (program < 1 || program > 128) return nullptr;
  return kNames[program - 1];
}

int gmProgramOf(std::string_view name, std::string& candidates) {
  candidates.clear();
  std::vector<std::string> query = wordsOf(name);
  // wordsBegin is true for an empty query, so text without words would otherwise fit all the
  // names.
  if (query.empty()) return 0;
  // Whole names come first: "flute" gives 74 here, while the search by beginnings would also find
  // 76, Pan Flute.
  for (int p = 1; p <= 128; ++p)
    if (wordsOf(kNames[p - 1]) == query) return p;
  for (const Family& f : kFamilies)
    if (wordsOf(f.word) == query) return f.program;
  std::vector<int> fits;
  for (int p = 1; p <= 128; ++p)
    if (wordsBegin(query, wordsOf(kNames[p - 1]))) fits.push_back(p);
  if (fits.size() == 1) return fits[0];
  if (fits.empty()) return 0;
  // For "steel" the list becomes "26 Acoustic Guitar (steel), 115 Steel Drums".
  for (int p : fits) {
    if (!candidates.empty()) candidates += ", ";
    candidates += std::to_string(p);
    candidates += ' ';
    candidates += kNames[p - 1];
  }
  return -1;
}

}  // namespace velk::output

/*
 * Recognises the two-letter command words and finds suggestions for words that are not commands.
 * Lookups by letters and by code search the same constant table, so the places and role of a word
 * are stated once. The place test looks ahead without moving the position; recognition consumes
 * the word and its suffix but does not check the place, so a caller that cares about the place has
 * to test it separately. An unknown word is tried against a list of everyday names before it is
 * compared by spelling. No state is kept between calls.
 */
#include "source/command_table.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "diagnostics/nearest_words.h"
#include "diagnostics/report.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::source {
namespace {

using Role = CommandRole;

constexpr unsigned kStatementWord = kInStatement;
constexpr unsigned kStatementAndSpecifier = kInStatement | kInSpecifier;

// Letters are written in lower case because a lookup folds only the text of the line, not the
// table. Each letter pair and each code occurs once, so the first match is the only one. "#" and
// ">" have no row and are handled before the table is searched.
constexpr CommandWord kWords[] = {
    {'e', 'x', kEx, Role::Generator, kStatementWord},
    {'t', 'e', kTe, Role::None, kInGlobalBlock},
    {'d', 'b', kDb, Role::InputMode, kStatementAndSpecifier},
    {'d', 'v', kDv, Role::Setting, kStatementWord},
    {'h', 'z', kHz, Role::None, kInSpecifier},
    {'h', 'o', kHo, Role::Generator, kStatementWord},
    {'i', 'n', kIn, Role::InputMode, kStatementAndSpecifier},
    {'m', 'o', kMo, Role::Generator, kStatementWord},
    {'s', 'e', kSe, Role::Generator, kStatementWord},
    {'n', 'o', kNo, Role::InputMode, kStatementWord},
    {'o', 'p', kOp, Role::InputMode, kStatementAndSpecifier},
    {'p', 'f', kPf, Role::Setting, kInGlobalBlock | kInStatement},
    {'o', 'd', kOd, Role::None, kInSpecifier},
    {'r', 'e', kRe, Role::InputMode, kStatementAndSpecifier},
    {'r', 'h', kRh, Role::InputMode, kStatementWord},
    {'r', 'a', kRa, Role::Generator, kStatementWord},
    {'r', 'd', kRd, Role::Setting, kInGlobalBlock | kInBlockBody | kInStatement},
    {'r', 's', kRs, Role::Setting, kInGlobalBlock | kInBlockBody | kInStatement},
    {'r', 'w', kRw, Role::Generator, kStatementWord},
    {'m', 's', kMs, Role::Generator, kStatementWord},
    {'x', 'x', kXx, Role::None, kInSpecifier},
    {'s', '2', kS2, Role::Generator, kStatementWord},
    {'t', 'r', kTr, Role::None, kInSpecifier},
    {'b', 'n', kBn, Role::None, kInSpecifier},
    {'s', 'r', kSr, Role::None, kInGlobalBlock},
    {'q', 'u', kQu, Role::Setting, kStatementWord},
    {'a', 'c', kAc, Role::Setting, kStatementWord},
    {'o', 's', kOs, Role::Generator, kStatementWord},
};

// Digits directly after "re" or "bn": a whole number no greater than `limit`, or `fallback`
// when no digit follows.
bool readSuffixNumber(const char* line, int& pos, int32_t limit, int32_t fallback, int32_t& value) {
  if (!isDigit(line[pos])) {
    value = fallback;
    return true;
  }
  // With the limit of 7 for "re", "re5" yields 5 and "re9" fails.
  return scanInt16(value, line, pos) && value <= limit;
}

// The table entry of the two-letter word (either letter in any case), or nullptr.
const CommandWord* findCommandWord(char first, char second) {
  char a = toLower(first);
  char b = toLower(second);
  for (const CommandWord& word : kWords)
    if (word.first == a && word.second == b) return &word;
  return nullptr;
}

}  // namespace

const CommandWord* commandWordFor(int code) {
  for (const CommandWord& word : kWords)
    if (word.code == code) return &word;
  return nullptr;
}

// `place` must be a single bit: "#" and ">" compare it for equality, so a mask of several places
// would refuse them although the table words test by bits.
bool mayStartCommand(const char* line, int pos, CommandPlace place) {
  char a = line[pos];
  if (a == '#') return place == kInGlobalBlock || place == kInStatement;
  if (a == '>') return place == kInGlobalBlock;
  // Returning here keeps the lookup below from reading past the terminator.
  if (a == '\0') return false;
  // Only two characters are compared, so "raa(" passes as "ra".
  const CommandWord* word = findCommandWord(a, line[pos + 1]);
  if (!word || (word->places & place) == 0) return false;
  // "ac" also begins notes (a, then c4): it is the word only with its "(" on the same line.
  if (word->code == kAc) {
    int next = pos + 2;
    while (line[next] == ' ' || line[next] == '\t') ++next;
    return line[next] == '(';
  }
  return true;
}

// Expects a fresh record: `word` is not written for "#" and ">", and `suffix` only for "re" and
// "bn", so a reused record would keep old values. When a suffix is refused, `pos` has already
// moved past the two letters.
bool recogniseCommand(RecognisedCommand& command, const char* line, int& pos) {
  char a = toLower(line[pos]);
  if (a == '#') {
    command.code = toLower(line[pos + 1]) == 'c' ? kConst : kMacro;
    // Only the "#" is consumed; the "c" that selects kConst is still at `pos` afterwards.
    pos += 1;
    return true;
  }
  if (a == '>') {
    command.code = kPassThrough;
    pos += 1;
    return true;
  }
  if (a == '\0') return false;
  const CommandWord* word = findCommandWord(a, line[pos + 1]);
  if (!word) return false;
  command.code = word->code;
  command.word = word;
  pos += 2;
  switch (word->code) {
    case kRe:
      return readSuffixNumber(line, pos, kMaxDecimals, kDefaultDecimals, command.suffix);
    case kBn:
      return readSuffixNumber(line, pos, kMaxTableIndex, kDefaultTableIndex, command.suffix);
    case kNo:
    case kOp:
      command.quarterTones = toLower(line[pos]) == 'x';
      if (command.quarterTones) ++pos;
      return true;
    default:
      return true;
  }
}

// Words a composer may write for a command, by what it does, each with the command meant.
struct CommandAlias {
  const char* word;
  CommandCode code;
};
constexpr CommandAlias kAliases[] = {
    {"tempo", kTe},     {"seed", kRs},   {"random", kRa},   {"rand", kRa},       {"walk", kRw},
    {"move", kMo},      {"hold", kHo},   {"select", kSe},   {"sequence", kSe},   {"quantize", kQu},
    {"accumulate", kAc}, {"deviation", kDv}, {"factor", kPf}, {"rate", kSr},    {"note", kNo},
    {"notes", kNo},     {"rhythm", kRh}, {"decibels", kDb}, {"real", kRe},
};

std::string nearestCommandWords(std::string_view word, unsigned places, bool called) {
  for (const CommandAlias& alias : kAliases) {
    std::string_view name = alias.word;
    // The sizes are compared first because std::equal reads as many characters from `word` as the
    // alias has.
    bool same = name.size() == word.size() &&
                std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) { return toLower(a) == toLower(b); });
    const CommandWord* entry = commandWordFor(alias.code);
    // An alias counts only where its command may stand: "Tempo" gives "te" in a g-block, but in a
    // statement it falls through to the comparison by spelling.
    if (same && entry && (entry->places & places)) return std::string{entry->first, entry->second};
  }
  std::vector<std::string> names;
  for (const CommandWord& entry : kWords) {
    // "te" and "sr" have no role inside a statement, yet they take a list, so the role alone would
    // miss them.
    bool takesList = entry.role == Role::Generator || entry.role == Role::Setting || entry.code == kTe ||
                     entry.code == kSr;
    if ((entry.places & places) && (!called || takesList)) names.push_back({entry.first, entry.second});
  }
  // The views are made once `names` is complete, since growing the vector could move the strings
  // they point into.
  std::vector<std::string_view> views(names.begin(), names.end());
  return diagnostics::nearestWords(word, views);
}

void hintUnknownWord(diagnostics::Reporter& reporter, const char* line, int wordStart, unsigned places, int code) {
  int end = wordStart;
  while (std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
  // Digits end the run, so "s2" counts as a single letter here and gets no hint.
  if (end - wordStart < 2) return;
  std::string written(line + wordStart, end - wordStart);
  // A word of the language is known; what went wrong is elsewhere.
  if (written.size() == 2 && findCommandWord(written[0], written[1])) return;
  int after = end;
  skipSpaceInLine(line, after);
  std::string nearest = nearestCommandWords(written, places, line[after] == '(');
  if (!nearest.empty())
    diagnostics::setHint(reporter, code, diagnostics::HintId::kHintUnknownWord, {written, "command", nearest});
}

}  // namespace velk::source

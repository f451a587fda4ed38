/*
 * Turns the two code lists into constant tables at compile time and looks messages up in them.
 * Errors stay in list order and are searched, while warnings are spread into a table indexed by
 * code, so a lookup there is one bounds check and one access. Both lookups answer an unlisted code
 * with a fixed text, never null.
 */
#include "diagnostics/codes.h"

#include <array>

namespace velk::diagnostics {
namespace {

constexpr const char* kUnspecifiedError = "Unspecified error...";
constexpr const char* kUnspecifiedWarning = "Unspecified warning...";

constexpr CodeText kErrors[] = {
#define VELK_ERROR_ENTRY(name, number, text) {number, text},
    VELK_ERROR_CODES(VELK_ERROR_ENTRY)
#undef VELK_ERROR_ENTRY
};

constexpr CodeText kListedWarnings[] = {
#define VELK_WARNING_ENTRY(name, number, text) {number, text},
    VELK_WARNING_CODES(VELK_WARNING_ENTRY)
#undef VELK_WARNING_ENTRY
};

// The warnings by position code - 1, up to the highest code listed; the numbers without a
// warning of their own hold the unspecified text.
constexpr int kHighestWarning = [] {
  int highest = 0;
  for (const CodeText& entry : kListedWarnings) highest = entry.code > highest ? entry.code : highest;
  return highest;
}();

// Filling every slot first gives the gaps a valid text and their own number; the listed entries
// then overwrite theirs, so code 10 lands in slot 9.
constexpr auto kWarnings = [] {
  std::array<CodeText, kHighestWarning> table{};
  for (int i = 0; i < kHighestWarning; ++i) table[i] = {i + 1, kUnspecifiedWarning};
  for (const CodeText& entry : kListedWarnings) table[entry.code - 1] = entry;
  return table;
}();

}  // namespace

const char* errorMessage(int code) {
  for (const CodeText& entry : kErrors)
    if (entry.code == code) return entry.text;
  return kUnspecifiedError;
}

// The range check must come before the access, since code 0 would index slot -1.
const char* warningMessage(int code) {
  if (code < 1 || code > static_cast<int>(std::size(kWarnings))) return kUnspecifiedWarning;
  return kWarnings[code - 1].text;
}

std::span<const CodeText> errorTable() { return kErrors; }
std::span<const CodeText> warningTable() { return kWarnings; }

}  // namespace velk::diagnostics

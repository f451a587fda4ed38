// Every ErrorCode and WarningCode of the code list is raised by some case: its message stands in
// the expected screen of an end-to-end case, or after a head (": ") in the screen a unit test
// expects, or a unit test names its enumerator (the tables of bad input with their codes). A
// code that nothing raises is either a case missing or a code to remove from the list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/codes.h"

namespace velk::diagnostics {
namespace {

namespace fs = std::filesystem;

struct ListedCode {
  const char* kind;  // "ErrorCode" or "WarningCode"
  const char* name;  // its enumerator
  int number;
  const char* text;
};

constexpr ListedCode kListed[] = {
#define VELK_ERROR_LISTED(name, number, text) {"ErrorCode", #name, number, text},
    VELK_ERROR_CODES(VELK_ERROR_LISTED)
#undef VELK_ERROR_LISTED
#define VELK_WARNING_LISTED(name, number, text) {"WarningCode", #name, number, text},
    VELK_WARNING_CODES(VELK_WARNING_LISTED)
#undef VELK_WARNING_LISTED
};

// Codes no input can raise on a machine that works: each is kept because the run checks for
// it, and named here with the reason.
constexpr const char* kRaisedOnlyByFailingMachines[] = {
    "kTemporaryReopenFailed",  // rewinding the run's own temporary file fails
    "kConstOutOfMemory",       // memory runs out while a constant is recorded
};

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The expected screens of every end-to-end case, and the text of every other test.
struct Cases {
  std::string screens;
  std::string tests;
};

Cases readCases(const fs::path& testsRoot) {
  Cases cases;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(testsRoot)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& path = entry.path();
    std::string name = path.filename().string();
    if (name == "@stderr") {
      cases.screens += readWhole(path);
    } else if (path.extension() == ".cpp" || path.extension() == ".sh" || path.extension() == ".py") {
      if (name != "code_cases_test.cpp") cases.tests += readWhole(path);
    }
  }
  return cases;
}

bool exempt(const std::string& name) {
  for (const char* kept : kRaisedOnlyByFailingMachines)
    if (name == kept) return true;
  return false;
}

// Whether `text` stands in `shown` as a message shows it: each "%" conversion of the text
// stands for whatever its argument printed, within one line.
bool showsMessage(const std::string& shown, const std::string& text) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      ++i;
      pieces.emplace_back();
    } else {
      pieces.back() += text[i];
    }
  }
  for (size_t at = shown.find(pieces[0]); at != std::string::npos; at = shown.find(pieces[0], at + 1)) {
    size_t end = at + pieces[0].size();
    bool whole = true;
    for (size_t k = 1; whole && k < pieces.size(); ++k) {
      size_t next = shown.find(pieces[k], end);
      whole = next != std::string::npos && shown.find('\n', end) >= next;
      if (whole) end = next + pieces[k].size();
    }
    if (whole) return true;
  }
  return false;
}

TEST(CodeList, ShowsMessageTakesConversionsAsTheirArguments) {
  EXPECT_TRUE(showsMessage("x\nkey 200 is outside 0..127: 2 notes\n", "key %s is outside 0..127: %d notes"));
  EXPECT_TRUE(showsMessage("Bad i-number.", "Bad i-number."));
  EXPECT_FALSE(showsMessage("key 200 is\n outside 0..127: 2 notes", "key %s is outside 0..127: %d notes"));
  EXPECT_FALSE(showsMessage("key 200 is inside", "key %s is outside"));
}

TEST(CodeList, EveryCodeIsRaisedBySomeCase) {
  Cases cases = readCases(fs::path(VELK_SOURCE_DIR) / ".." / "tests");
  ASSERT_FALSE(cases.screens.empty()) << "no end-to-end case found";
  for (const ListedCode& code : kListed) {
    bool covered = showsMessage(cases.screens, code.text) || showsMessage(cases.tests, std::string(": ") + code.text) ||
                   cases.tests.find(code.name) != std::string::npos || exempt(code.name);
    EXPECT_TRUE(covered) << code.kind << " " << code.number << " (" << code.name << ", \"" << code.text
                         << "\") is raised by no case: add an end-to-end case whose screen shows it, or a"
                         << " unit test that names " << code.name << ", or remove the code";
  }
}

}  // namespace
}  // namespace velk::diagnostics

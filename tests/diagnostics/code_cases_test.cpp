// Every ErrorCode and WarningCode of the code list is raised by some case: its message stands in
// the expected screen of an end-to-end case, or a unit test names its enumerator (the tables of
// bad input with their codes). A code that nothing raises is either a case missing or a code
// to remove from the list.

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

TEST(CodeList, EveryCodeIsRaisedBySomeCase) {
  Cases cases = readCases(fs::path(VELK_SOURCE_DIR) / ".." / "tests");
  ASSERT_FALSE(cases.screens.empty()) << "no end-to-end case found";
  for (const ListedCode& code : kListed) {
    bool covered = cases.screens.find(code.text) != std::string::npos ||
                   cases.tests.find(code.name) != std::string::npos || exempt(code.name);
    EXPECT_TRUE(covered) << code.kind << " " << code.number << " (" << code.name << ", \"" << code.text
                         << "\") is raised by no case: add an end-to-end case whose screen shows it, or a"
                         << " unit test that names " << code.name << ", or remove the code";
  }
}

}  // namespace
}  // namespace velk::diagnostics

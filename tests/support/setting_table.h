#pragma once
// A table of one setting command's cases: each input read and parsed from just after the
// command's name, then its result, the setting, the rest of the line and warning 26 compared.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "source/cursor.h"
#include "support/text_run.h"

namespace velk::testing {

// Reads the fixture's first line and leaves the cursor just after the command's two-letter name,
// where a setting command's parser starts.
inline void startAfterName(TextRun& t) {
  ASSERT_EQ(source::readLine(t.run().reader), 0);
  t->cursor.pos = 2;
}

struct SettingCase {
  const char* input;  // the command name and what follows; parsing starts after the name
  int result;
  float value;        // the setting afterwards, when the scanner succeeded
  const char* rest;   // the line from pos on afterwards
  bool warned;        // WarningCode 26 was shown
};

inline void runTable(const std::function<int(RunContext&)>& parse,
                     const std::function<double(RunContext&)>& setting,
                     std::initializer_list<SettingCase> cases, int pfield = 4) {
  for (const SettingCase& c : cases) {
    TextRun t(c.input);
    t->iblock.pfield = pfield;
    startAfterName(t);
    EXPECT_EQ(parse(t.run()), c.result) << c.input;
    if (c.result == 0 || c.result == 28 || c.result == 19) {
      EXPECT_FLOAT_EQ(setting(t.run()), c.value) << c.input;
    }
    EXPECT_EQ(t.rest(), c.rest) << c.input;
    EXPECT_EQ(t.screen().find("Yowza!") != std::string::npos, c.warned) << c.input;
  }
}

}  // namespace velk::testing

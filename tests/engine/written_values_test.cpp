#include "engine/written_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "driver/run_context.h"
#include "engine/event_list.h"
#include "source/command_table.h"
#include "support/text_run.h"

namespace velk::engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A block i3 with p4 under `code`, read on a line of its own, as the block's second one.
void prepare(RunContext& run, int32_t code) {
  source::setLine(run.cursor, "p4 x\n");
  run.cursor.lineNumber = 7;
  run.blockNumber = 2;
  run.iblock.instrument = 3;
  run.iblock.pfieldCount = 4;
  run.iblock.outputFormat = {source::kRe, source::kRe, code};
  run.iblock.tableSizeIndex = {4, 4, 4};
}

// Each specifier on values at and past its edges: the outcome and the text on the screen.
TEST(WrittenValues, FiniteClampedAndRefused) {
  struct Case {
    int32_t code;
    float value;
    ErrorCode result;
    const char* screen;  // a fragment of it, "" for a silent check
  };
  const Case cases[] = {
      {source::kRe, 1e30f, kOk, ""},
      {source::kRe, kInf, kSelfReportedLine, "I-block #2 (i3), p4 (re): the value is inf, which no score can hold."},
      {source::kRe, -kNan, kSelfReportedLine, "p4 (re): the value is -nan,"},
      {source::kHz, 1400, kOk, ""},
      {source::kHz, 1500, kSelfReportedLine, "I-block #2 (i3), p4 (hz): the value 1500 gives inf, which no score"},
      {source::kTr, 1500, kOk, ""},
      {source::kTr, 2000, kSelfReportedLine, "p4 (tr): the value 2000 gives inf"},
      {source::kOp, 1e30f, kOk, ""},
      {source::kOd, kInf, kSelfReportedLine, "p4 (od): the value is inf"},
      {source::kIn, 2147483520.0f, kOk, ""},  // the largest float below 2^31
      {source::kIn, 99999999999.0f, kOk, "I-block #2 (i3), p4 (in): the value 1e+11 is held to 2147483647."},
      {source::kIn, -99999999999.0f, kOk, "the value -1e+11 is held to -2147483648."},
      {source::kIn, kNan, kSelfReportedLine, "p4 (in): the value is nan"},
      {source::kDb, 1e10f, kOk, "p4 (db): the value 1e+10 is held to 2147483647."},
      {source::kBn, 57, kOk, ""},
      {source::kBn, 2000, kOk, "p4 (bn): the value 2000 is held to 2147483647."},
      {source::kXx, kInf, kOk, ""},  // written as nothing at all
  };
  for (const Case& c : cases) {
    testing::TextRun t;
    prepare(t.run(), c.code);
    EXPECT_EQ(checkStoredValue(t.run().engine, 4, c.code, c.value), c.result) << c.code << " " << c.value;
    std::string screen = t.screen();
    if (*c.screen == '\0') {
      EXPECT_EQ(screen, "") << c.code << " " << c.value;
    } else {
      EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    }
    if (c.result == kSelfReportedLine) {
      EXPECT_EQ(screen.rfind("\n\nERROR: Line 7: ", 0), 0u) << screen;
    }
  }
}

// A clamp is told once per block and p-field, and not at all under -s; a MIDI file, which
// reads no specifier, is not checked.
TEST(WrittenValues, ClampToldOncePerPfield) {
  testing::TextRun t;
  prepare(t.run(), source::kIn);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(checkStoredValue(t.run().engine, 4, source::kIn, 1e12f), kOk);
  std::string screen = t.screen();
  EXPECT_EQ(screen.find("WARNING"), screen.rfind("WARNING")) << screen;
  EXPECT_NE(screen.find("WARNING: Line 7: A value beyond the integer range is held to its nearest end.\np4 x"),
            std::string::npos);

  testing::TextRun quiet;
  prepare(quiet.run(), source::kIn);
  quiet->reporter.silent = true;
  EXPECT_EQ(checkStoredValue(quiet.run().engine, 4, source::kIn, 1e12f), kOk);
  EXPECT_EQ(quiet.screen(), "");

  testing::TextRun midi;
  prepare(midi.run(), source::kHz);
  midi->settings.midiOutput = 1;
  EXPECT_EQ(checkStoredValue(midi.run().engine, 4, source::kHz, 5000), kOk);
}

TEST(WrittenValues, EventTimes) {
  testing::TextRun t;
  prepare(t.run(), source::kRe);
  Event e{};
  e.start = 1;
  e.duration = 2;
  EXPECT_EQ(checkEventTimes(t.run().engine, e.start, e.duration, 3), kOk);
  e.duration = -kNan;
  EXPECT_EQ(checkEventTimes(t.run().engine, e.start, e.duration, 3), kSelfReportedLine);
  e.start = kInf;
  EXPECT_EQ(checkEventTimes(t.run().engine, e.start, e.duration, 2), kSelfReportedLine);
  EXPECT_EQ(t.screen(),
            "\n\nERROR: Line 7: I-block #2 (i3), p3 (re): the duration comes to -nan seconds, which no score can hold.\n"
            "\n\nERROR: Line 7: I-block #2 (i3), p2 (re): the start time comes to inf seconds, which no score can hold.\n");
}

}  // namespace
}  // namespace velk::engine

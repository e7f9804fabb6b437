// The terminal probe on its own: what its answers say, in any order and with
// strays among them, and the bookkeeping of its answers as they come (when
// they are awaited, when its wait ends, when a late answer may change the wire).
#include "doorkit/kit/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendaric {
namespace {

using namespace std::chrono_literals;
using Kind = ProbeReading::Kind;

TEST(ProbeReading, WhatTheAnswersSay) {
  struct Case {
    const char* what;
    std::vector<CursorAnswer> answers;
    bool test_repeat;
    Kind kind;
    Charset charset;
    bool repeat, known, settled;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"no answer", {}, true, Kind::Silent, Charset::Cp437, false, false, false},
      {"UTF-8", {{1, 2}, {1, 2}}, false, Kind::Utf8, Charset::Utf8, false, true, true},
      {"UTF-8 with REP", {{1, 5}, {1, 1}}, true, Kind::Utf8, Charset::Utf8, true, true, true},
      {"REP not asked: column 5 is no answer, the second alone is unclear", {{1, 5}, {1, 1}}, false, Kind::Unclear, Charset::Ascii, false, false, false},
      {"code page 437", {{1, 3}, {1, 2}}, true, Kind::Cp437, Charset::Cp437, false, true, true},
      {"8-bit with C1 controls", {{1, 3}, {1, 1}}, false, Kind::EightBitC1, Charset::Latin1, false, true, true},
      {"in the wrong order: known, not settled", {{1, 2}, {1, 3}}, false, Kind::Cp437, Charset::Cp437, false, true, false},
      {"a stray report among them", {{9, 40}, {1, 3}, {1, 2}}, false, Kind::Cp437, Charset::Cp437, false, true, true},
      {"two answers on different rows", {{1, 3}, {2, 2}}, false, Kind::Unclear, Charset::Ascii, false, false, false},
      {"one answer that fits either question", {{1, 2}}, false, Kind::Unclear, Charset::Ascii, false, false, false},
      {"a lone first answer only UTF-8 with REP gives", {{1, 5}}, true, Kind::Utf8, Charset::Utf8, true, false, false},
      {"pairs that name two terminals", {{1, 3}, {1, 2}, {1, 1}}, false, Kind::Unclear, Charset::Ascii, false, false, false},
      {"an answer that fits no question", {{1, 9}}, false, Kind::Garbage, Charset::Ascii, false, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProbeReading reading = ReadProbeAnswers(c.answers, c.test_repeat);
    EXPECT_EQ(reading.kind, c.kind) << ProbeKindName(reading.kind);
    EXPECT_EQ(reading.charset, c.charset);
    EXPECT_EQ(reading.repeat, c.repeat);
    EXPECT_EQ(reading.known, c.known);
    EXPECT_EQ(reading.settled, c.settled);
  }
}

TEST(ProbeBytes, TwoQuestionsAndREPOnlyWhenAsked) {
  EXPECT_EQ(TerminalProbeBytes(false), "\r\xC3\xA9\x1b[6n\r\x80\x1b[6n");
  EXPECT_EQ(TerminalProbeBytes(true), "\r\xC3\xA9\x1b[3b\x1b[6n\r\x80\x1b[6n");
}

// From the probe's write on: its wait, its grace for an answer begun, and
// the late window; answers are awaited until they settle the reading in the
// wait, and after it until they name the terminal.
TEST(ProbeAnswers, AwaitedUntilTheReadingIsEnoughOrTheLateWindowEnds) {
  const Millis sent = 1000ms;
  const Millis late_end = sent + ProbeAnswers::kWait + ProbeAnswers::kGrace + ProbeAnswers::kLateWindow;
  ProbeAnswers probe;
  EXPECT_FALSE(probe.Awaiting(sent)) << "nothing is awaited before the probe goes out";
  probe.Expect(true, sent);
  EXPECT_EQ(probe.WaitEnds(false), sent + 1500ms);
  EXPECT_EQ(probe.WaitEnds(true), sent + 2000ms);
  EXPECT_TRUE(probe.Awaiting(late_end - 1ms));
  EXPECT_FALSE(probe.Awaiting(late_end));
  EXPECT_EQ(probe.LeftToAwait(sent), late_end - sent);

  // In the wait, an answer never asks for a new wire: the wait's end sets it.
  EXPECT_FALSE(probe.Take({1, 2}, sent + 10ms));
  EXPECT_TRUE(probe.Awaiting(sent + 20ms)) << "one answer settles nothing";
  probe.EndWait();
  EXPECT_EQ(probe.Reading().kind, Kind::Unclear);
  // After it, the answer that names the terminal does, and then no more are awaited.
  EXPECT_TRUE(probe.Take({1, 1}, sent + 3000ms));
  EXPECT_EQ(probe.Reading().kind, Kind::Utf8);
  EXPECT_FALSE(probe.Awaiting(sent + 3001ms));
  EXPECT_FALSE(probe.Take({1, 2}, sent + 3002ms)) << "a report nobody awaits is dropped";

  TerminalOptions current;
  current.rows = 25;
  const TerminalOptions wire = probe.Wire(current);
  EXPECT_EQ(wire.charset, Charset::Utf8);
  EXPECT_FALSE(wire.repeat);
  EXPECT_EQ(wire.rows, 25) << "only the character set and REP are the probe's";
}

TEST(ProbeAnswers, SettledInTheWaitAwaitsNoMore) {
  ProbeAnswers probe;
  probe.Expect(false, 0ms);
  probe.Take({1, 3}, 10ms);
  probe.Take({1, 2}, 11ms);
  EXPECT_TRUE(probe.Reading().settled);
  EXPECT_FALSE(probe.Awaiting(12ms));
  // REP was not asked about: the wire's REP stays as it was.
  TerminalOptions current;
  current.repeat = true;
  EXPECT_TRUE(probe.Wire(current).repeat);
  EXPECT_EQ(probe.Wire(current).charset, Charset::Cp437);
}

}  // namespace
}  // namespace vendaric

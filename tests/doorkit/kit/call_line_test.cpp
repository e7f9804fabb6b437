// The caller's line as the kit waits on it, driven directly over the
// in-memory line: one write per wait, keys typed during the start thrown
// away, late probe answers swallowed, and the call's limits ending the call.
#include "doorkit/kit/call_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doorkit/line/scripted_line.h"
#include "support/bare_kit.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

struct LineSetup {
  DoorVars vars;
  BareKit kit{vars};
  KeptActivity activity;
  CallLine line{vars, kit.clock, kit.Failures(), kit.Activity()};
  ScriptedLine* memory = nullptr;

  LineSetup() {
    auto owned = std::make_unique<ScriptedLine>(kit.clock);
    // Taken before the move, which leaves the local pointer null.
    memory = owned.get();
    line.Open(std::move(owned));
    kit.SetActivitySink(&activity);
    // An hour and no idle limit keep the limits out of the way of tests that do not restart the
    // timer.
    line.StartTimer(3600, 0);
  }
};

TEST(CallLine, AFlushIsOneWriteOfWhatWasKeptAndWhatChanged) {
  LineSetup s;
  s.line.KeepForNextWrite("AB");
  s.line.Screen().Write("x");
  s.line.Flush();
  ASSERT_EQ(s.memory->Writes().size(), 1u);
  // The kept bytes must lead the write. The x is only searched for, since screen control bytes may
  // stand around it.
  EXPECT_EQ(s.memory->Writes()[0].substr(0, 2), "AB");
  EXPECT_NE(s.memory->Writes()[0].find('x'), std::string::npos);
  s.line.Flush();
  EXPECT_EQ(s.memory->Writes().size(), 1u) << "nothing changed, nothing written";
}

// Keys on the line before the probe and keys typed among its answers come
// before the first screen: none of them is read; the caller's next key is.
TEST(CallLine, KeysTypedDuringTheProbeNeverAnswerTheFirstScreen) {
  LineSetup s;
  s.memory->AddWaitingInput("h\r");
  s.memory->AddInput("x\x1b[1;3Ry\x1b[1;2Rz", 20ms);
  s.memory->AddInput("k", 100ms);
  const ProbeReading reading = s.line.ProbeTerminal(false);
  EXPECT_EQ(reading.kind, ProbeReading::Kind::Cp437);
  s.line.DiscardKeysTypedBeforeTheDoor();
  EXPECT_EQ(s.line.Wire().charset, Charset::Cp437);
  const InputEvent ev = s.line.WaitForEvent();
  EXPECT_EQ(ev.kind, InputEvent::Kind::Key);
  EXPECT_EQ(ev.key, 'k');
}

// Answers that come after the probe's wait are no keys; where the wait
// ended without a reading, the pair that names the terminal chooses the
// wire after all, and the screen goes out again on it.
TEST(CallLine, LateProbeAnswersAreNoKeysAndNameTheTerminalStillUnknown) {
  struct Late {
    const char* what;
    std::string in_time;  ///< answers before the wait ended
    std::string late;
    Charset wire;
    bool repeat;
    bool recorded;  ///< the activity log hears of late answers that chose the wire
  };
  // clang-format off
  const std::vector<Late> cases = {
      {"silent, then UTF-8 with REP", "", "\x1b[1;5R\x1b[1;2R", Charset::Utf8, true, true},
      {"silent, then 8-bit C1 reports", "", "\x9B" "1;3R" "\x9B" "1;1R", Charset::Latin1, false, true},
      {"only the second in time, then the first", "\x1b[1;2R", "\x1b[1;3R", Charset::Cp437, false, true},
      {"settled in time, an extra report late", "\x1b[1;3R\x1b[1;2R", "\x1b[1;2R", Charset::Cp437, false, false},
      {"silent, then one answer that names nothing", "", "\x1b[1;2R", Charset::Cp437, false, false},
  };
  // clang-format on
  for (const Late& c : cases) {
    SCOPED_TRACE(c.what);
    LineSetup s;
    if (!c.in_time.empty()) s.memory->AddInput(c.in_time, 20ms);
    // Well after the probe's wait of 1.5 seconds, within its late window.
    s.memory->AddInput(c.late + "q", 2000ms);
    s.line.ProbeTerminal(true);
    s.line.Screen().Write("\xCD\xCD\xCD\xCD");
    const InputEvent ev = s.line.WaitForEvent();
    EXPECT_EQ(ev.kind, InputEvent::Kind::Key);
    EXPECT_EQ(ev.key, 'q');
    EXPECT_EQ(s.line.Wire().charset, c.wire);
    EXPECT_EQ(s.line.Wire().repeat, c.repeat);
    EXPECT_EQ(!s.activity.events.empty(), c.recorded);
    if (c.recorded) {
      s.line.Flush();
      const std::string& last = s.memory->Writes().back();
      EXPECT_EQ(last.find("\x1b[2J") != std::string::npos, true) << "the screen again, whole, on its wire";
    }
  }
}

// With a fixed head the board's relay may hand on the key that chose the
// door after the first screen's write: keys within 250 ms of it are dropped.
TEST(CallLine, KeysRightAfterTheFirstWriteAreTheBoards) {
  struct Edge {
    Millis after;
    bool counts;
  } const cases[] = {{100ms, false}, {249ms, false}, {250ms, true}, {400ms, true}};
  for (const Edge& c : cases) {
    SCOPED_TRACE(c.after.count());
    LineSetup s;
    s.line.DropKeysSoonAfterNextWrite(250ms);
    s.line.Screen().Write("Press any key");
    s.memory->AddInput("\r", c.after);
    s.memory->AddInput("k", 1000ms);
    const InputEvent ev = s.line.WaitForEvent();
    if (c.counts) {
      EXPECT_EQ(ev.kind, InputEvent::Kind::Enter);
      EXPECT_EQ(s.line.WaitForEvent().key, 'k');
    } else {
      EXPECT_EQ(ev.key, 'k') << "the Enter was dropped";
    }
    s.line.Screen().Write("the next screen");
    s.memory->AddInput("z", 10ms);
    EXPECT_EQ(s.line.WaitForEvent().key, 'z') << "only the first write opens the window";
  }
}

TEST(CallLine, AWaitWithADeadlineEndsWithNoKey) {
  LineSetup s;
  // The deadline is a point on the kit's clock, not a length of time. A key of 0 is how the wait
  // says that none came.
  const Millis until = s.kit.clock.Now() + 200ms;
  const InputEvent ev = s.line.WaitForEvent(until);
  EXPECT_EQ(ev.kind, InputEvent::Kind::Key);
  EXPECT_EQ(ev.key, 0);
  EXPECT_GE(s.kit.clock.Now(), until);
}

struct Ending {
  const char* what;
  long long seconds;
  int idle_minutes;
  // How far the clock runs before the wait starts: 61 s against a 60 s call, or 121 s against two
  // idle minutes, so the limit has already passed.
  Millis later;
  bool hang_up;
  std::string shown;  ///< on the caller's last row, "" for nothing
  std::string event;
};

TEST(CallLine, TheCallsLimitsAndAHangUpEndTheCall) {
  // clang-format off
  const std::vector<Ending> cases = {
      {"the call's time", 60, 0, 61'000ms, false, "Your time for this call is used up.",
       "time-out: the caller's time is used up"},
      {"the idle limit", 3600, 2, 121'000ms, false, "No key pressed for too long.",
       "idle end: no key pressed for 2 minutes"},
      {"a hang-up", 3600, 0, 0ms, true, "", "hang-up: the caller's line closed"},
  };
  // clang-format on
  for (const Ending& c : cases) {
    SCOPED_TRACE(c.what);
    LineSetup s;
    s.line.StartTimer(c.seconds, c.idle_minutes);
    s.kit.clock.Advance(c.later);
    s.memory->HangUpWhenDone(c.hang_up);
    try {
      s.line.WaitForEvent();
      ADD_FAILURE() << "the wait came back";
    } catch (const DoorExited& exited) {
      EXPECT_EQ(exited.reason, ExitReason::CallEnded);
      EXPECT_EQ(exited.exit_code, 0);
    }
    ASSERT_EQ(s.activity.events.size(), 1u);
    EXPECT_EQ(s.activity.events[0], c.event);
    if (!c.shown.empty()) {
      EXPECT_NE(s.memory->Output().find(c.shown), std::string::npos) << s.memory->Output();
      // The output shows that the text was sent, the screen model that it starts in column 1 of
      // the last row; columns count from 1.
      const ScreenModel& screen = s.line.Screen().Model();
      std::string last_row;
      for (int col = 1; col <= static_cast<int>(c.shown.size()); ++col) {
        last_row.push_back(static_cast<char>(screen.At(screen.Rows(), col).glyph));
      }
      EXPECT_EQ(last_row, c.shown) << "on the last row";
    }
  }
}

}  // namespace
}  // namespace vendaric

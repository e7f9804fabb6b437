// The caller's line as the kit waits on it, driven directly over the
// in-memory line: one write per wait, keys held from the start first, late
// probe answers swallowed, and the call's limits ending the call.
#include "doorkit/kit/call_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doorkit/line/scripted_line.h"
#include "support/bare_kit.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

// Members are built in declaration order: the kit takes the vars, and the line takes the kit and
// its clock, so reordering them would hand over members not yet built. The memory pointer only
// observes the scripted line, which is moved into the caller's line.
struct LineSetup {
  DoorVars vars;
  BareKit kit{vars};
  KeptActivity activity;
  CallLine line{kit, kit.clock};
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

TEST(CallLine, KeysHeldFromTheStartComeBeforeTheLinesKeys) {
  LineSetup s;
  s.line.HoldTypeAhead({InputEvent::Kind::Key, 'h', 0, 0});
  s.memory->AddInput("k", 10ms);
  EXPECT_EQ(s.line.WaitForEvent().key, 'h');
  EXPECT_EQ(s.line.WaitForEvent().key, 'k');
}

TEST(CallLine, ALateProbeAnswerIsNoKey) {
  LineSetup s;
  // One answer is owed until ten seconds from now. The cursor report below arrives at 10 ms, well
  // inside that, so the wait swallows it and returns the q that follows in the same input.
  s.line.OweReports(1, s.kit.clock.Now() + 10'000ms);
  ASSERT_TRUE(s.line.AwaitingReports(s.kit.clock.Now()));
  s.memory->AddInput("\x1b[3;4Rq", 10ms);
  const InputEvent ev = s.line.WaitForEvent();
  EXPECT_EQ(ev.kind, InputEvent::Kind::Key);
  EXPECT_EQ(ev.key, 'q');
  EXPECT_FALSE(s.line.AwaitingReports(s.kit.clock.Now())) << "the answer owed has come";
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

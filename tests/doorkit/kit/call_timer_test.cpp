// The call's clock on its own: the minutes it shows, the limits it reports,
// the warnings it hands out once each and how long a wait may last.
#include "doorkit/kit/call_timer.h"

#include <gtest/gtest.h>

namespace vendaric {
namespace {

using namespace std::chrono_literals;

TEST(CallTimer, MinutesLeftCountBegunMinutesAndAreHeldTo16Bits) {
  const struct {
    long long seconds;
    Millis elapsed;
    int minutes;
  } cases[] = {
      {2700, 0s, 45},
      {2700, 30s, 45},                   // 44:30 left: a begun minute counts
      {2700, 60s, 44},
      {90, 0s, 2},
      {60, 59'500ms, 1},                 // half a second left is still a minute
      {60, 60s, 0},
      {0, 0s, 0},
      {-5, 0s, 0},                       // a board's negative time is none
      {74'040, 0s, 1234},                // past the 546 minutes that 16-bit seconds hold
      {740'700, 0s, 12345},
      {32767LL * 60 + 100, 0s, 32767},   // held to the 16-bit count of minutes
      {1LL << 40, 0s, 32767},
      {1LL << 40, 100min, 32767 - 100},  // held when the call starts, then counted down
  };
  for (const auto& c : cases) {
    ManualClock clock;
    CallTimer timer(clock);
    timer.Start(c.seconds, 0s);
    clock.Advance(c.elapsed);
    EXPECT_EQ(timer.MinutesLeft(), c.minutes) << c.seconds << " s after " << c.elapsed.count() << " ms";
  }
}

TEST(CallTimer, TheTimeEndsFirstThenTheIdleLimitWhichAKeyPutsOff) {
  using L = CallTimer::Limit;
  ManualClock clock;
  CallTimer timer(clock);
  timer.Start(600, 3min);
  EXPECT_EQ(timer.Reached(clock.Now() + 2min + 59s, true), L::None);
  EXPECT_EQ(timer.Reached(clock.Now() + 3min, true), L::Idle);
  EXPECT_EQ(timer.Reached(clock.Now() + 3min, false), L::None) << "a pause of the door's own";
  clock.Advance(2min);
  timer.KeyPressed();
  EXPECT_EQ(timer.Reached(clock.Now() + 2min + 59s, true), L::None);
  EXPECT_EQ(timer.Reached(clock.Now() + 3min, true), L::Idle);
  // Both due: the call's time is what ended it.
  EXPECT_EQ(timer.Reached(clock.Now() + 8min, true), L::TimeUp);
  EXPECT_EQ(timer.Reached(clock.Now() + 8min, false), L::TimeUp);

  timer.Start(600, 0s);  // no idle limit
  EXPECT_EQ(timer.Reached(clock.Now() + 9min, true), L::None);
  EXPECT_EQ(timer.Reached(clock.Now() + 10min, true), L::TimeUp);
}

TEST(CallTimer, EachWarningIsDueOnceAtItsMark) {
  const struct {
    const char* what;
    long long seconds;
    std::vector<std::pair<Millis, int>> steps;  // time since the start, warning due then
  } cases[] = {
      {"ten minutes",
       600,
       {{4min + 59s, 0}, {5min, 5}, {5min + 1s, 0}, {8min + 59s, 0}, {9min, 1}, {9min + 30s, 0}}},
      {"three minutes: the five-minute warning at once", 180, {{0s, 5}, {1s, 0}, {2min, 1}, {2min + 1s, 0}}},
      {"59 seconds: only the last one", 59, {{0s, 1}, {1s, 0}}},
  };
  for (const auto& c : cases) {
    ManualClock clock;
    CallTimer timer(clock);
    timer.Start(c.seconds, 0s);
    for (const auto& [at, warning] : c.steps) {
      EXPECT_EQ(timer.TakeDueWarning(clock.Now() + at), warning) << c.what << " at " << at.count();
    }
  }
}

TEST(CallTimer, AWaitLastsUntilTheNextLimitOrWarningAndAMinuteAtMost) {
  ManualClock clock;
  CallTimer timer(clock);
  timer.Start(600, 0s);
  const Millis start = clock.Now();
  EXPECT_EQ(timer.UntilNext(start, true, true), 60s);
  EXPECT_EQ(timer.UntilNext(start + 4min + 30s, true, true), 30s);  // to the five-minute mark
  EXPECT_EQ(timer.UntilNext(start + 4min + 30s, false, true), 60s);  // warnings off
  ASSERT_EQ(timer.TakeDueWarning(start + 5min), 5);
  EXPECT_EQ(timer.UntilNext(start + 5min, true, true), 60s);
  EXPECT_EQ(timer.UntilNext(start + 8min + 50s, true, true), 10s);  // to the one-minute mark
  ASSERT_EQ(timer.TakeDueWarning(start + 9min), 1);
  EXPECT_EQ(timer.UntilNext(start + 9min + 45s, true, true), 15s);  // to the end

  timer.Start(600, 20s);
  EXPECT_EQ(timer.UntilNext(clock.Now(), true, true), 20s);
  EXPECT_EQ(timer.UntilNext(clock.Now(), true, false), 60s) << "idleness not counted";
}

}  // namespace
}  // namespace vendaric

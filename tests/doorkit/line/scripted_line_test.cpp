// The in-memory line the kit's tests, `show` and the benchmark run calls on:
// chunks due on the manual clock, every write kept, failures on request.
#include "doorkit/line/scripted_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/base/failure.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

TEST(ScriptedLine, ScriptedChunksArriveOnTheManualClockWithoutSleeping) {
  ManualClock clock;
  ScriptedLine line(clock);
  line.AddInput("ab");
  line.AddInput("cde", 3000ms);
  char buffer[16];

  EXPECT_EQ(line.Read(buffer, 1, 100ms), 1u);
  EXPECT_EQ(buffer[0], 'a');
  // The rest of a chunk comes on its own, not merged with the next one.
  ASSERT_EQ(line.Read(buffer, sizeof buffer, 100ms), 1u);
  EXPECT_EQ(buffer[0], 'b');
  EXPECT_EQ(clock.Now(), 0ms);

  EXPECT_EQ(line.Read(buffer, sizeof buffer, 1000ms), 0u);
  EXPECT_EQ(clock.Now(), 1000ms);
  ASSERT_EQ(line.Read(buffer, sizeof buffer, 5000ms), 3u);
  EXPECT_EQ(std::string(buffer, 3), "cde");
  EXPECT_EQ(clock.Now(), 3000ms) << "the wait ends when the chunk is due";
  EXPECT_TRUE(line.InputDone());

  EXPECT_EQ(line.Read(buffer, sizeof buffer, 250ms), 0u);
  EXPECT_EQ(clock.Now(), 3250ms);
  line.HangUpWhenDone();
  EXPECT_THROW(line.Read(buffer, sizeof buffer, 250ms), CarrierLost);
}

TEST(ScriptedLine, KeepsEachWriteAndFailsOnRequest) {
  ManualClock clock;
  ScriptedLine line(clock);
  line.WriteAll("ab");
  line.WriteAll("");
  line.WriteAll("c");
  EXPECT_EQ(line.Output(), "abc");
  EXPECT_EQ(line.Writes(), (std::vector<std::string>{"ab", "c"}));
  EXPECT_EQ(line.WriteCalls(), 2);

  line.FailWrites();
  try {
    line.WriteAll("d");
    ADD_FAILURE() << "write went through";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.error_number, 57);
  }
  EXPECT_EQ(line.Output(), "abc");

  line.AddInput("never read");
  line.HangUpNow();
  char buffer[4];
  EXPECT_THROW(line.Read(buffer, sizeof buffer, 10ms), CarrierLost);
  EXPECT_THROW(line.WriteAll("e"), CarrierLost);
}

}  // namespace
}  // namespace vendaric

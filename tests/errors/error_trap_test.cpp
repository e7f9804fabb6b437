// The error trap: its decision table, its counters, and the failure report.
#include "errors/error_trap.h"

#include <gtest/gtest.h>

#include "errors/error_messages.h"
#include "support/fake_session.h"

namespace vendaric {
namespace {

// Checks how the error trap answers a failure: pass over the step, run it again, end the
// configuration read or end the door. Each table row sets the trap's inputs by hand, enters it
// once, and compares the outcome with what is left in ExpectedError and ErrorRetries. The later
// tests let those two values carry over from one failure to the next, some of them through
// RunStep, and check the lines, delays and exit code that result.
struct TrapCase {
  const char* what;
  int error;
  // The number announced before the failure. Rows with nothing announced hold 1, the value a
  // passed-over failure leaves, or 0 in the rows for 62.
  std::int16_t expected_error;
  std::int16_t retries;
  // Only exactly 1 means the configuration is being read: error 62 ends that read at 1, but ends
  // the door at 0 and at 2.
  std::int16_t reading_config;
  TrapOutcome outcome;
  std::int16_t expected_after;  // ExpectedError afterwards
  std::int16_t retries_after;   // ErrorRetries afterwards
};

// EndDoor rows: the report sets ExpectedError to the error and ErrorRetries to -1.
const TrapCase kTrapCases[] = {
    {"announced 53 passed over", 53, 53, 0, 0, TrapOutcome::ContinueAfterStep, 1, 0},
    {"unannounced 53", 53, 1, 0, 0, TrapOutcome::EndDoor, 53, -1},
    {"53 while 57 announced", 53, 57, 0, 0, TrapOutcome::EndDoor, 53, -1},
    {"54 always ends", 54, 54, 0, 1, TrapOutcome::EndDoor, 54, -1},
    {"first announced port error", 57, 57, 0, 0, TrapOutcome::ContinueAfterStep, 1, 1},
    {"tenth announced port error", 57, 57, 9, 0, TrapOutcome::ContinueAfterStep, 1, 10},
    {"eleventh announced port error", 57, 57, 10, 0, TrapOutcome::EndDoor, 57, -1},
    {"unannounced port error", 57, 1, 0, 0, TrapOutcome::EndDoor, 57, -1},
    {"61 always ends", 61, 61, 0, 0, TrapOutcome::EndDoor, 61, -1},
    {"62 while reading the configuration", 62, 0, 0, 1, TrapOutcome::EndConfigurationRead, 0, 0},
    {"62 after the configuration", 62, 0, 0, 0, TrapOutcome::EndDoor, 62, -1},
    {"62 with the flag at 2", 62, 0, 0, 2, TrapOutcome::EndDoor, 62, -1},
    {"locked file, first retry", 70, 70, 0, 0, TrapOutcome::RetryStep, 70, 1},
    {"locked file, fiftieth retry", 70, 70, 49, 0, TrapOutcome::RetryStep, 70, 50},
    {"locked file, fifty-first failure", 70, 70, 50, 0, TrapOutcome::EndDoor, 70, -1},
    {"63 under an announced 70", 63, 70, 0, 0, TrapOutcome::RetryStep, 70, 1},
    {"63 under an announced 63", 63, 63, 0, 0, TrapOutcome::EndDoor, 63, -1},
    {"70 with nothing announced", 70, 1, 0, 0, TrapOutcome::EndDoor, 70, -1},
    {"70 while 57 announced", 70, 57, 0, 0, TrapOutcome::EndDoor, 70, -1},
    {"negative retries count as below the limit", 70, 70, -5, 0, TrapOutcome::RetryStep, 70, -4},
    {"64 always ends", 64, 70, 0, 0, TrapOutcome::EndDoor, 64, -1},
    {"75", 75, 75, 0, 0, TrapOutcome::EndDoor, 75, -1},
    {"76", 76, 76, 0, 0, TrapOutcome::EndDoor, 76, -1},
    {"unknown number", 5, 5, 0, 0, TrapOutcome::EndDoor, 5, -1},
};

// A new fixture is built for each TEST_F, so the counters never leak between tests, though they
// persist within one.
class TrapFixture : public ::testing::Test, protected FakeSession<> {
 protected:
  void SetUp() override {
    vars.RemoteActive = 1;
    InstallTrap();
  }
  // Runs the trap on one failure; an ending door comes back as EndDoor.
  TrapOutcome Enter(int error, int* exit_code = nullptr) {
    try {
      return trap.Handle(error);
    } catch (const DoorExited& exited) {
      if (exit_code != nullptr) *exit_code = exited.exit_code;
      return TrapOutcome::EndDoor;
    }
  }
};

TEST_F(TrapFixture, DecisionTable) {
  for (const auto& c : kTrapCases) {
    SCOPED_TRACE(c.what);
    vars.ExpectedError = c.expected_error;
    vars.ErrorRetries = c.retries;
    door.ReadingConfig = c.reading_config;
    // Calls left from the row before would otherwise supply the first shown line and the delay
    // checked below.
    kit.calls.clear();
    // No row has error -100, so an ending that did not come through DoorExited would fail the exit
    // code check.
    int exit_code = -100;
    EXPECT_EQ(Enter(c.error, &exit_code), c.outcome);
    EXPECT_EQ(vars.ExpectedError, c.expected_after);
    EXPECT_EQ(vars.ErrorRetries, c.retries_after);
    if (c.outcome == TrapOutcome::EndDoor) {
      EXPECT_EQ(exit_code, c.error);
      EXPECT_EQ(ShownLines().front(), ErrorMessage(c.error));
    }
    // Only a retry may wait, for 3 seconds each time: in the RunStep test below, 50 retries move
    // the fake clock by 150,000 ms.
    bool delayed = !kit.CallsOf("Delay").empty();
    EXPECT_EQ(delayed, c.outcome == TrapOutcome::RetryStep);
    if (delayed) {
      EXPECT_EQ(kit.CallsOf("Delay").front().number, 3);
    }
  }
}

TEST_F(TrapFixture, ReportLinesByteForByte) {
  door.location = 9795;
  int code = 0;
  EXPECT_EQ(Enter(70, &code), TrapOutcome::EndDoor);
  EXPECT_EQ(code, 70);
  const std::vector<std::string> expected = {
      "Permission denied. (File Error)",
      "Please notify SysOp: Program failure in Main Module of Vendaric.",
      "Error # 70 in line 9795.",
  };
  EXPECT_EQ(ShownLines(), expected);
  EXPECT_EQ(kit.calls.back().op, "DoorExit");
}

TEST_F(TrapFixture, MessagesForEveryNumber) {
  const std::pair<int, const char*> table[] = {
      {53, "File not found."},
      {54, "Bad file mode or file not open. (Contact Author)"},
      {57, "Comm Port I/O Error. Check your modem settings and settings in config."},
      {61, "Disk is full! Make some disk space"},
      {62, "Input past end of file. Check your config file!"},
      {63, "Bad record number. (Contact Author)"},
      {64, "Bad file name specified. (Contact Author)"},
      {70, "Permission denied. (File Error)"},
      {75, "Path/File access error."},
      {76, "Path not found."},
      {0, "Unknown error. (Contact Author)"},
      {52, "Unknown error. (Contact Author)"},
  };
  // 0 and 52 have no text of their own and must get the fallback.
  for (const auto& [number, text] : table) EXPECT_EQ(ErrorMessage(number), text) << number;
}

TEST_F(TrapFixture, TenPortErrorsPassOverThenTheEleventhEndsTheDoor) {
  for (int i = 1; i <= 10; ++i) {
    // A passed-over error sets ExpectedError back to 1, so without this line the second 57 would
    // count as unannounced and end the door. ErrorRetries is left to climb from 1 to 10.
    vars.ExpectedError = 57;  // announced anew before every operation
    ASSERT_EQ(Enter(57), TrapOutcome::ContinueAfterStep) << i;
    EXPECT_EQ(vars.ErrorRetries, i);
  }
  vars.ExpectedError = 57;
  EXPECT_EQ(Enter(57), TrapOutcome::EndDoor);
  EXPECT_EQ(ShownLines().front(), ErrorMessage(57));
}

TEST_F(TrapFixture, LockedFileRetriedFiftyTimesThroughRunStep) {
  vars.ExpectedError = 70;
  int attempts = 0;
  int code = 0;
  try {
    RunStep(trap, [&] {
      ++attempts;
      // Odd attempts throw 70 and even ones 63. Both add to the same count, because 63 is retried
      // too while 70 is announced.
      throw DoorFailure{attempts % 2 == 0 ? 63 : 70};  // a retried step may fail either way
    });
  } catch (const DoorExited& exited) {
    code = exited.exit_code;
  }
  // The first try and 50 retries make 51 runs; the last one fails with ErrorRetries already at 50
  // and gets no delay.
  EXPECT_EQ(attempts, 51);
  EXPECT_EQ(kit.CallsOf("Delay").size(), 50u);
  EXPECT_EQ(kit.clock.Now(), Millis(150'000));
  EXPECT_EQ(code, 70);  // the fifty-first failure was a 70
  EXPECT_EQ(ShownLines().front(), "Permission denied. (File Error)");
}

TEST_F(TrapFixture, RetriedStepThatSucceedsGoesOn) {
  vars.ExpectedError = 70;
  int attempts = 0;
  EXPECT_TRUE(RunStep(trap, [&] {
    if (++attempts < 3) throw DoorFailure{70};
  }));
  EXPECT_EQ(attempts, 3);
  // Success does not reset the count, so it still holds the two failed attempts.
  EXPECT_EQ(vars.ErrorRetries, 2);
}

TEST_F(TrapFixture, AnnouncedMissingFileShowsTheKitsTextAndGoesOn) {
  vars.ExpectedError = 53;
  vars.DoorText = "Sorry, that file is not on this board.";
  EXPECT_FALSE(RunStep(trap, [] { throw DoorFailure{53}; }));
  ASSERT_EQ(ShownLines().size(), 1u);
  EXPECT_EQ(ShownLines()[0], "Sorry, that file is not on this board.");
  EXPECT_EQ(vars.ExpectedError, 1);
  // A second 53 before a new announcement ends the door.
  EXPECT_EQ(Enter(53), TrapOutcome::EndDoor);
  EXPECT_EQ(ShownLines()[1], "File not found.");
}

TEST_F(TrapFixture, LocalScreenWhenTheKitsDisplayIsNotActive) {
  // Only exactly 1 counts as an active display; 2 and -1 behave like 0.
  for (std::int16_t remote : {0, 2, -1}) {
    SCOPED_TRACE(remote);
    kit.calls.clear();
    kit.local_lines.clear();
    vars.RemoteActive = remote;
    // The round before left ExpectedError at 53. Kept, it would make the next 53 look announced,
    // and the trap would pass over it instead of ending the door.
    vars.ExpectedError = 0;
    vars.ErrorRetries = 0;
    door.location = 1;
    EXPECT_EQ(Enter(53), TrapOutcome::EndDoor);
    EXPECT_TRUE(kit.CallsOf("ShowLine").empty());
    const std::vector<std::string> expected = {
        "File not found.",
        "Please notify SysOp: Program failure in Main Module of Vendaric.",
        "Error # 53 in line 1.",
    };
    EXPECT_EQ(kit.local_lines, expected);
    EXPECT_TRUE(vars.DoorText.empty());
  }
}

}  // namespace
}  // namespace vendaric

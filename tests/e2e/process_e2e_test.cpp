// The built door and what a board or a console does to its process: signals
// sent while a caller is in the order form, the standard descriptors left
// closed, and a limit on open files too small to run.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

/// The first child of a process (the door under the board's shell), or -1.
pid_t FirstChild(pid_t parent, milliseconds limit = milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const std::string path = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path);
    pid_t child = -1;
    if (in >> child && child > 0) return child;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return -1;
}

/// The example shop (CP437 on the wire) and a caller's DOOR.SYS in a fresh folder.
struct Shop {
  TempFolder folder;
  std::string config = CopyExampleShopWithCharset(folder, "CP437");
  std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
};

/// The door started by the board's shell running `script` ("$0" is the door,
/// "$@" its arguments: `options`, then the drop file and the configuration).
DoorLaunch ShellLaunch(const Shop& shop, DoorLaunch::Stdio stdio, const std::string& script,
                       std::vector<std::string> options = {}) {
  DoorLaunch launch;
  launch.stdio = stdio;
  launch.cwd = shop.folder.Path();
  launch.program = "/bin/sh";
  launch.args = {"-c", script, DoorBinary()};
  options.insert(options.end(), {"-D", shop.drop, shop.config});
  launch.args.insert(launch.args.end(), options.begin(), options.end());
  return launch;
}

void ExpectRecordEndedByTheCall(const TempFolder& folder) {
  const std::vector<std::string> log = SplitCrLfLines(folder.Read("orders.log"));
  ASSERT_EQ(log.size(), 6u) << folder.Read("orders.log");
  EXPECT_EQ(log[4], "Call ended before the order was saved...");
  EXPECT_EQ(log[5], std::string(74, '*'));
}

struct SignalCase {
  const char* name;
  int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndingSignalTest : public ::testing::TestWithParam<SignalCase> {};

// On a board's cooked pty, in the middle of an answer: SIGPIPE changes
// nothing, and each signal that would kill or stop the door ends the call as
// a hang-up does: exit status 0, the open record finished, and the pty's
// settings as the board's shell had them before the door.
TEST_P(EndingSignalTest, TheCallEndsAsAtAHangUpAndThePtyIsRestored) {
  const SignalCase& c = GetParam();
  Shop shop;
  BoardSession s(ShellLaunch(shop, DoorLaunch::Stdio::Pty,
                             "stty -a > before.txt; \"$0\" \"$@\"; status=$?; stty -a > after.txt; exit $status"));
  std::string why;
  ASSERT_TRUE(EnterOrderForm(s, "Ada Lov", &why)) << why;
  const pid_t door = FirstChild(s.Pid());
  ASSERT_GT(door, 0);

  ASSERT_EQ(kill(door, SIGPIPE), 0);
  s.Send("elace");
  ASSERT_TRUE(s.ReadUntilScreen("Ada Lovelace")) << "SIGPIPE ended the door\n" << s.ScreenDump();

  ASSERT_EQ(kill(door, c.signal_number), 0);
  EXPECT_EQ(s.WaitExit(milliseconds(5000)), 0) << s.Stderr();
  ExpectRecordEndedByTheCall(shop.folder);
  const std::string before = shop.folder.Read("before.txt");
  ASSERT_NE(before.find("icanon"), std::string::npos) << before;
  EXPECT_EQ(shop.folder.Read("after.txt"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalTest,
    ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Quit", SIGQUIT},
                      SignalCase{"User1", SIGUSR1}, SignalCase{"Alarm", SIGALRM},
                      SignalCase{"CpuLimit", SIGXCPU}, SignalCase{"TerminalStop", SIGTSTP},
                      SignalCase{"BackgroundRead", SIGTTIN}, SignalCase{"BackgroundWrite", SIGTTOU}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

/// What descriptors 0 to 2 of a running process are open on.
std::string DescriptorTarget(pid_t pid, int fd) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error)
      .string();
}

// A board that closes standard input and output and hands the door nothing
// else: the door must not talk to its own descriptors and report success.
TEST(ClosedDescriptorsTest, AStdioDoorWithoutItsDescriptorsIsAFailureReport) {
  Shop shop;
  BoardSession s(ShellLaunch(shop, DoorLaunch::Stdio::Pipes, "exec \"$0\" \"$@\" 0<&- 1>&-"));
  EXPECT_EQ(s.WaitExit(milliseconds(5000)), 57);
  EXPECT_NE(s.Stderr().find("Error # 57"), std::string::npos) << s.Stderr();
}

// A socket door started with descriptors 0 to 2 closed: they are /dev/null
// while the order log is open, so nothing written to standard error can land
// in the log or the configuration.
TEST(ClosedDescriptorsTest, ASocketDoorKeepsTheStandardNumbersOnDevNull) {
  Shop shop;
  LoopbackPair pair = MakeLoopbackPair();
  DoorLaunch launch = ShellLaunch(shop, DoorLaunch::Stdio::DevNull, "exec \"$0\" \"$@\" 0<&- 1>&- 2>&-", {"-S", "5"});
  launch.handed_fd = pair.door.Get();
  BoardSession s(launch);
  s.AttachCaller(std::move(pair.caller));
  std::string why;
  ASSERT_TRUE(EnterOrderForm(s, "Ada Lov", &why)) << why;
  for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(DescriptorTarget(s.Pid(), fd), "/dev/null") << "descriptor " << fd;
  s.HangUp();
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectRecordEndedByTheCall(shop.folder);
}

// With almost no descriptors to open (the board's ulimit -n), the door
// reports the failure on standard error and ends with its number; it never
// aborts.
TEST(DescriptorLimitTest, TooFewOpenFilesIsAFailureReportNeverAnAbort) {
  for (int limit : {4, 5}) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    Shop shop;
    BoardSession s(ShellLaunch(shop, DoorLaunch::Stdio::Pty,
                               "ulimit -n " + std::to_string(limit) + "; exec \"$0\" \"$@\""));
    const int status = s.WaitExit(milliseconds(5000));
    EXPECT_EQ(status, 75) << s.Stderr();
    EXPECT_NE(s.Stderr().find("Error # 75"), std::string::npos) << s.Stderr();
  }
}

}  // namespace
}  // namespace vendaric

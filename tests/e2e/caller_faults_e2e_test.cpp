// The built door and callers who would hold the node: one who keeps typing but
// never reads what the door sends, and one who floods keys while the door
// waits for the terminal's answer to its start-up probe.
#include <signal.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/sanitized.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

/// True once the process has ended (a zombie waiting to be collected). Unlike
/// BoardSession::WaitExit it never reads the caller's end, which would let a
/// door blocked in a write go on.
bool HasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
}

/// A door on a socket handed over as descriptor 5, or on a pty, with the
/// caller's end attached; the socket's buffers kept small, so that a caller
/// who stops reading fills them after a few screens.
struct CallerLine {
  std::optional<LoopbackPair> pair;
  std::unique_ptr<BoardSession> session;
};

CallerLine StartOnLine(bool socket, const std::string& cwd, std::vector<std::string> args) {
  CallerLine c;
  DoorLaunch launch;
  launch.cwd = cwd;
  if (socket) {
    c.pair = MakeLoopbackPair();
    const int small = 4096;
    setsockopt(c.pair->door.Get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(c.pair->caller.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    launch.handed_fd = c.pair->door.Get();
    args.insert(args.begin(), {"-S", "5"});
  } else {
    launch.stdio = DoorLaunch::Stdio::Pty;
    launch.cooked = false;
  }
  launch.args = std::move(args);
  c.session = std::make_unique<BoardSession>(launch);
  if (c.pair) c.session->AttachCaller(std::move(c.pair->caller));
  return c;
}

struct StalledCase {
  const char* name;
  bool socket;
};

void PrintTo(const StalledCase& c, std::ostream* os) { *os << c.name; }

class StalledCallerTest : public ::testing::TestWithParam<StalledCase> {};

// A caller with ten seconds left walks into a department and from then on
// keeps pressing "b" (item B, any key back, item B again: a screen for every
// key, and no key that leaves) without reading a byte. The door's writes stall;
// the call's time limit still ends the call, with the status of a call that ended.
TEST_P(StalledCallerTest, TheCallsTimeLimitEndsACallerWhoTypesButNeverReads) {
  const StalledCase& c = GetParam();
  TempFolder folder;
  const std::string config = CopyExampleShopWithCharset(folder, "CP437");
  const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", "10", "1"));
  const auto start = SteadyClock::now();
  CallerLine line = StartOnLine(c.socket, folder.Path(), {"-D", drop, config});
  BoardSession& s = *line.session;
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilScreen("MINLEFT")) << s.ScreenDump();

  // One key at a time, so that each brings its own screen (keys read together
  // would be painted once, and an even number of them not at all).
  std::size_t offered = 0;
  while (!HasEnded(s.Pid()) && SteadyClock::now() - start < milliseconds(40000)) {
    offered += s.Offer("b");
    std::this_thread::sleep_for(milliseconds(1));
  }
  const auto took = std::chrono::duration_cast<milliseconds>(SteadyClock::now() - start);
  EXPECT_TRUE(HasEnded(s.Pid())) << "still running " << took.count() << " ms after the start, "
                                 << offered << " keys typed";
  EXPECT_GE(took, milliseconds(9000)) << "ended before its time";
  EXPECT_EQ(s.WaitExit(), 0) << s.Stderr();
  EXPECT_GT(offered, 1000u) << "the caller did not keep typing";
}

INSTANTIATE_TEST_SUITE_P(Lines, StalledCallerTest,
                         ::testing::Values(StalledCase{"TcpPeerNeverReads", true},
                                           StalledCase{"PtyNobodyReads", false}),
                         [](const ::testing::TestParamInfo<StalledCase>& info) {
                           return std::string(info.param.name);
                         });

// With the character set AUTO the door asks the terminal a question at start
// and waits 1.5 seconds for the answer, keeping the keys typed meanwhile for
// the first read. A caller who floods keys through that wait (and never
// answers) must not grow the door: the type-ahead is bounded, the rest dropped.
TEST(TypeAheadTest, AFloodDuringTheStartUpProbeLeavesTheDoorSmall) {
  constexpr long kMostKib = 16 * 1024;
  // Under the sanitizers freed memory would be held in their quarantine.
  if (kSanitized) WithoutSanitizerQuarantine();
  TempFolder folder;
  const std::string config = CopyExampleShopWithCharset(folder, "AUTO");
  const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  CallerLine line = StartOnLine(true, folder.Path(), {"-D", drop, config});
  BoardSession& s = *line.session;
  // Keys that never leave a screen: "b" shows department B, then its item B.
  const std::string keys(65536, 'b');
  std::size_t offered = 0;
  const auto start = SteadyClock::now();
  // Four MiB of keys (64 MiB of key events when all are kept), taken by the
  // door while it waits for the answer; measured just before the wait ends.
  while (offered < (4u << 20) && SteadyClock::now() - start < milliseconds(1300)) {
    offered += s.Offer(keys);
  }
  std::this_thread::sleep_until(start + milliseconds(1400));
  const long kib = UnsharedKib(s.Pid());
  RecordProperty("keys_typed_in_the_probe", static_cast<int>(offered));
  RecordProperty("private_dirty_kib", static_cast<int>(kib));
  ASSERT_GT(kib, 0);
  EXPECT_GT(offered, 1u << 20) << "too few keys to show a leak";
  EXPECT_LT(kib, kMostKib) << offered << " keys typed during the probe";
  s.HangUp();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
}

}  // namespace
}  // namespace vendaric

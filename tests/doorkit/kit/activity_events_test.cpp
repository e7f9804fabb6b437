// The events of whole calls on the real kit (in-memory line, manual clock), as
// the activity log holds them: how the call started, what happened in it and
// how it ended, each from the layer that knows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/caller_view.h"
#include "support/kit_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using Events = std::vector<std::string>;

const std::regex kStamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node (\d+) (.*)$)");

// The events of the log, in order, without their stamps; a line that is not
// a well-formed event comes back whole, marked, so the comparison shows it.
Events EventsOf(const std::string& log, int node) {
  Events events;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = log.substr(start, end - start);
    std::smatch m;
    if (!std::regex_match(line, m, kStamp) || std::stoi(m[1]) != node) {
      events.push_back("MALFORMED: " + line);
      continue;
    }
    events.push_back(m[2]);
  }
  if (start != log.size()) events.push_back("CUT: " + log.substr(start));
  return events;
}

const std::string kStarted = "started: caller \"Sysop\", drop file none, connection local, CP437";
const Events kOrderAnswers = {"Ada Lovelace\r", "555-0100\r", "12 Main Street\r", "1 x mug\r",
                              "4111-1111-1111-1111\r", "12/27\r"};

struct Chunk {
  std::string bytes;
  Millis delay{0};
};

struct EventCase {
  const char* what;
  std::vector<std::string> options;  ///< before the configuration
  std::vector<Chunk> keys;
  Events events;
};

Events Then(Events first, const Events& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

std::vector<Chunk> Keys(const Events& keys) {
  std::vector<Chunk> chunks;
  for (const auto& k : keys) chunks.push_back({k});
  return chunks;
}

class ActivityEvents : public testing::Test {
 protected:
  // Runs one call on a copy of the shop (shop_ unless told) with the log on
  // the command line and returns the log's events, which must all name the node.
  Events Call(const EventCase& c, int node = 0, const ShopCopy* copy = nullptr) {
    const ShopCopy& shop = copy != nullptr ? *copy : shop_;
    ::unlink(shop.Path("activity.log").c_str());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-A", shop.Path("activity.log"), shop.Config()});
    KitSession session(args);
    for (const auto& chunk : c.keys) session.Line().AddInput(chunk.bytes, chunk.delay);
    session.Run();
    return EventsOf(shop.Read("activity.log"), node);
  }
  ShopCopy shop_{"CP437"};
};

TEST_F(ActivityEvents, EachWayACallGoesLeavesItsEvents) {
  const std::string ended_call = "ended: the call ended, after 0h00m00s";
  const EventCase cases[] = {
      {"the caller leaves by the support screen", {"-L"}, {{" "}, {"Q"}, {" ", Millis(5000)}},
       {kStarted, "ended: the caller left, after 0h00m05s"}},
      {"the caller hangs up at the main menu", {"-L"}, Keys({" "}),
       {kStarted, "hang-up: the caller's line closed", ended_call}},
      {"the call's time runs out", {"-L", "-M", "1"}, {{" ", Millis(120'000)}},
       {kStarted, "time-out: the caller's time is used up", "ended: the call ended, after 0h01m00s"}},
      {"the caller presses no key for the head's idle minutes", {"-L"}, {{" ", Millis(20 * 60'000)}},
       {kStarted, "idle end: no key pressed for 10 minutes", "ended: the call ended, after 0h10m00s"}},
      {"an order aborted", {"-L"}, Keys(Then(Then({" ", "1", "y\r"}, kOrderAnswers), {"n\r"})),
       {kStarted, "order aborted: the caller did not save it", "hang-up: the caller's line closed",
        ended_call}},
      {"a hang-up in the order form", {"-L"}, Keys({" ", "1", "y\r", "Ada\r"}),
       {kStarted, "hang-up: the caller's line closed", "order not saved: the door ended in the order form",
        ended_call}},
  };
  for (const auto& c : cases) {
    ::unlink(shop_.Path("activity.log").c_str());
    EXPECT_EQ(Call(c), c.events) << c.what;
  }
}

// A caller who stops taking output ten seconds into the call: the write
// waits out the call's time when that is shorter than the stall limit (a
// time-out), and the stall limit otherwise (the caller has gone).
TEST_F(ActivityEvents, ACallerWhoStopsReadingEndsByTheCallsTimeOrAsGone) {
  struct StallCase {
    const char* what;
    std::vector<std::string> options;
    Events events;
  };
  const StallCase cases[] = {
      {"a minute's call: its time ends the write", {"-L", "-M", "1"},
       {kStarted, "time-out: the caller's time is used up", "ended: the call ended, after 0h01m00s"}},
      {"an hour's call: a minute without output ends it", {"-L"},
       {kStarted, "hang-up: the caller's line closed", "ended: the call ended, after 0h01m10s"}},
  };
  for (const auto& c : cases) {
    ::unlink(shop_.Path("activity.log").c_str());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-A", shop_.Path("activity.log"), shop_.Config()});
    KitSession session(args);
    session.Line().AddInput(" ", Millis(10'000));
    session.Line().StallWhenDone();
    session.Run();
    EXPECT_EQ(EventsOf(shop_.Read("activity.log"), 0), c.events) << c.what;
  }
}

TEST_F(ActivityEvents, AnItemFileThatIsMissingIsNamedWithTheSystemsWords) {
  shop_.Remove("items/mug.txt");
  const Events events = Call({"", {"-L"}, Keys({" ", "G", "B", " "}), {}});
  ASSERT_EQ(events.size(), 4u) << testing::PrintToString(events);
  EXPECT_EQ(events[1], "file not available: " + shop_.Path("items/mug.txt") + ": No such file or directory");
  EXPECT_EQ(events[2], "hang-up: the caller's line closed");
}

// Another node holds the order log's lock past the deadline: the wait, the
// failure report naming the side file that took the order, and the end.
TEST_F(ActivityEvents, AnOrderLogLockedTooLongIsAWaitAndThenAFailureReport) {
  const std::string log = shop_.Path("orders.log");
  shop_.Write("orders.log", "");
  ASSERT_EQ(::chmod(log.c_str(), 0600), 0);
  const int held = HoldFileLock(log);
  ASSERT_GE(held, 0);
  // The caller stays on the line through the wait.
  std::vector<Chunk> keys = Keys(Then(Then({" ", "1", "y\r"}, kOrderAnswers), {"y\r"}));
  keys.push_back({" ", Millis(10 * 60'000)});
  const Events events = Call({"", {"-L"}, keys, {}});
  ::close(held);
  ASSERT_EQ(events.size(), 4u) << testing::PrintToString(events);
  EXPECT_EQ(events[1], "waiting for the order log: another node holds its lock");
  EXPECT_EQ(events[2].rfind("failure report: error 70 in line 9795, ", 0), 0u) << events[2];
  EXPECT_NE(events[2].find(log + ": locked by another node or program for 10 s; the order was saved to " +
                           log + ".node0"),
            std::string::npos)
      << events[2];
  // The order is kept, so no "order not saved" line.
  EXPECT_EQ(events[3].rfind("ended: failure report, exit status 70, after 0h00m1", 0), 0u) << events[3];
  EXPECT_NE(shop_.Read("orders.log.node0").find("4111"), std::string::npos);
  // No answer, and so no card number, ever reaches the activity log.
  EXPECT_EQ(shop_.Read("activity.log").find("4111"), std::string::npos);
}

// A drop file that is not there ends the door before the call starts: the
// report names the file and gives the system's words.
TEST_F(ActivityEvents, AFailureReportAtStartNamesTheFileAndTheSystemsWords) {
  const std::string missing = shop_.Path("node3/DOOR.SYS");
  const Events node3 = Call({"", {"-D", missing, "-N", "3"}, {}, {}}, 3);
  ASSERT_EQ(node3.size(), 2u) << testing::PrintToString(node3);
  EXPECT_EQ(node3[0], "failure report: error 53 in line 1, File not found. " + missing +
                          ": No such file or directory");
  EXPECT_EQ(node3[1], "ended: failure report, exit status 53, after 0h00m00s");
}

// Every call that gets as far as its caller is recorded as started, with the
// head's AUTO and its probe too: `-M 0` is no limit; a call the drop file
// gives no time (or less than the probe would take) is not probed, so its
// start is recorded before its time ends it; a caller who hangs up during
// the probe has the start before the hang-up. A drop file without a node is
// said once.
TEST_F(ActivityEvents, EveryCallIsRecordedAsStartedWhateverItsTime) {
  const ShopCopy shop("AUTO");
  auto door32 = [&](const std::string& minutes, const std::string& node_line) {
    shop.Write("DOOR32.SYS", "0\r\n-1\r\n38400\r\nTest BBS\r\n1\r\nGrace Hopper\r\nGrace\r\n100\r\n" + minutes +
                                 "\r\n1\r\n" + node_line);
    return shop.Path("DOOR32.SYS");
  };
  const std::string grace_started = "started: caller \"Grace Hopper\", drop file " + shop.Path("DOOR32.SYS") +
                                    ", connection auto (stdio), CP437";
  const std::string read = "drop file " + shop.Path("DOOR32.SYS") + " read: named by -D";
  const std::string time_out = "time-out: the caller's time is used up";
  struct StartCase {
    const char* what;
    std::function<std::vector<std::string>()> options;
    std::vector<Chunk> keys;
    Events events;
    int node;
  };
  const StartCase cases[] = {
      {"-M 0 is no limit: the call goes on", [] { return std::vector<std::string>{"-L", "-M", "0"}; },
       {{" ", Millis(2000)}, {"Q"}, {" ", Millis(5000)}},
       {"started: caller \"Sysop\", drop file none, connection local, CP437, probe: no answer",
        "ended: the caller left, after 0h00m07s"},
       0},
      {"the caller hangs up during the probe", [] { return std::vector<std::string>{"-L"}; }, {},
       {"started: caller \"Sysop\", drop file none, connection local, CP437",
        "hang-up: the caller's line closed", "ended: the call ended, after 0h00m00s"},
       0},
      {"no time left in the drop file",
       [&] { return std::vector<std::string>{"-D", door32("0", "3\r\n")}; }, {},
       {grace_started, read, time_out, "ended: the call ended, after 0h00m00s"}, 3},
      {"a drop file's minute, with -M 0 and no node line: said once",
       [&] { return std::vector<std::string>{"-M", "0", "-D", door32("1", "")}; }, {{" ", Millis(120'000)}},
       {grace_started + ", probe: no answer", read,
        "no node: the drop file names none and -N gives none, so this call is node 0", time_out,
        "ended: the call ended, after 0h01m00s"},
       0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Call({c.what, c.options(), c.keys, {}}, c.node, &shop), c.events) << c.what;
  }
}

TEST_F(ActivityEvents, AnEmptyLogNameOnTheCommandLineOverridesTheHead) {
  std::string config = shop_.Read("vendaric.cfg");
  config.replace(config.find("AUTO"), 4, "AUTO LOG=head.log");
  shop_.Write("vendaric.cfg", config);
  {
    KitSession session({"-L", shop_.Config()});
    session.Keys({" "});
    session.Run();
  }
  EXPECT_EQ(EventsOf(shop_.Read("head.log"), 0).front(), kStarted);
  ::unlink(shop_.Path("head.log").c_str());
  {
    KitSession session({"-L", "--log", "", shop_.Config()});
    session.Keys({" "});
    session.Run();
  }
  EXPECT_EQ(::access(shop_.Path("head.log").c_str(), F_OK), -1);
}

}  // namespace
}  // namespace vendaric

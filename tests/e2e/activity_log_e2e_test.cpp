// The sysop's activity log end to end: the built door in a pty on a copy of
// the example shop, a whole call with an order, and nodes that share a log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/caller_view.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

struct LogLine {
  int node;
  std::string event;
};

// Every line of the log with its node; a line that is no well-formed event
// fails the test where it stands.
std::vector<LogLine> LinesOf(const std::string& log) {
  static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node (\d+) (.*)$)");
  std::vector<LogLine> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = log.substr(start, end - start);
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, stamp)) << "not an event line: " << line;
    if (m.size() == 3) lines.push_back({std::stoi(m[1]), m[2]});
  }
  EXPECT_EQ(start, log.size()) << "the log ends in a cut line";
  return lines;
}

struct Step {
  std::string wait_for;
  std::string keys;
};

// The door's question and the caller's answer, one after another.
const Step kOrderCall[] = {
    {"Press any key to continue...", " "},
    {"Ordering Section", "1"},
    {"Do you want to continue [y/N]?", "y\r"},
    {"Your full name for shipping:", "Ada Lovelace\r"},
    {"Daytime telephone number:", "555-0100\r"},
    {"Shipping address", "12 Main Street, Springfield\r"},
    {"Catalogue items and quantities you want:", "1 x Heron Coffee Mug\r"},
    {"Card number", "4111-1111-1111-1111\r"},
    {"Card expiry date:", "12/27\r"},
    {"Do you want to save your answers [y/N]??", "y\r"},
    {"Thank you for your order!", " "},
    {"Gifts & Shirts", "Q"},
    {"Lanternfish Software", " "},
};

TEST(ActivityLogEndToEnd, AWholeCallWithAnOrderSavedIsStartedSavedAndEnded) {
  ShopCopy shop("CP437");
  const std::string log = shop.Path("activity.log");
  PtyCaller caller({"-L", "-A", log, shop.Config()}, shop.Folder());
  for (const Step& step : kOrderCall) {
    ASSERT_TRUE(caller.WaitForText(step.wait_for)) << step.wait_for << "\n" << Dump(caller.Screen());
    caller.Send(step.keys);
  }
  ASSERT_EQ(caller.Pty().WaitExit(milliseconds(15000)), 0);

  const std::string text = shop.Read("activity.log");
  const auto lines = LinesOf(text);
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_EQ(lines[0].event, "started: caller \"Sysop\", drop file none, connection local, CP437");
  EXPECT_EQ(lines[1].event, "order saved: 6 answers in orders.log");
  EXPECT_TRUE(std::regex_match(lines[2].event, std::regex(R"(ended: the caller left, after 0h00m\d\ds)")))
      << lines[2].event;
  for (const auto& line : lines) EXPECT_EQ(line.node, 0);
  // The order log has the card number; the activity log never does.
  EXPECT_NE(shop.Read("orders.log").find("4111-1111-1111-1111"), std::string::npos);
  EXPECT_EQ(text.find("4111"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Four nodes of a board start at once on one shop whose head names the log;
// each caller looks at the main menu and hangs up. Every line is whole, and
// each node's lines stand in the order of its call.
TEST(ActivityLogEndToEnd, NodesSharingTheLogEachLeaveTheirWholeLines) {
  ShopCopy shop("CP437");
  std::string config = shop.Read("vendaric.cfg");
  config.replace(config.find("AUTO"), 4, "AUTO LOG=logs/activity.log");
  shop.Write("vendaric.cfg", config);
  ASSERT_EQ(mkdir(shop.Path("logs").c_str(), 0700), 0);

  constexpr int kNodes = 4;
  std::vector<std::unique_ptr<PtyCaller>> callers;
  for (int node = 1; node <= kNodes; ++node) {
    std::string door_sys = SampleDoorSys("Caller " + std::to_string(node), "555-010" + std::to_string(node), 30);
    // Line 4 of DOOR.SYS is the node.
    const std::string node_line = "\r\n8\r\n1\r\n";
    door_sys.replace(door_sys.find(node_line), node_line.size(), "\r\n8\r\n" + std::to_string(node) + "\r\n");
    const std::string drop = "node" + std::to_string(node) + "/DOOR.SYS";
    ASSERT_EQ(mkdir(shop.Path("node" + std::to_string(node)).c_str(), 0700), 0);
    shop.Write(drop, door_sys);
    callers.push_back(std::make_unique<PtyCaller>(std::vector<std::string>{"-D", shop.Path(drop), shop.Config()},
                                                  shop.Folder()));
  }
  for (auto& caller : callers) {
    ASSERT_TRUE(caller->WaitForText("Press any key to continue...")) << Dump(caller->Screen());
    caller->Send(" ");
  }
  for (auto& caller : callers) {
    ASSERT_TRUE(caller->WaitForText("Gifts & Shirts")) << Dump(caller->Screen());
    caller->Pty().HangUp();
  }
  for (auto& caller : callers) EXPECT_EQ(caller->Pty().WaitExit(milliseconds(15000)), 0);

  const auto lines = LinesOf(shop.Read("logs/activity.log"));
  ASSERT_EQ(lines.size(), 4u * kNodes);
  for (int node = 1; node <= kNodes; ++node) {
    std::vector<std::string> events;
    for (const auto& line : lines) {
      if (line.node == node) events.push_back(line.event);
    }
    ASSERT_EQ(events.size(), 4u) << "node " << node;
    const std::string drop = shop.Path("node" + std::to_string(node) + "/DOOR.SYS");
    EXPECT_EQ(events[0], "started: caller \"Caller " + std::to_string(node) + "\", drop file " + drop +
                             ", connection auto (stdio), CP437");
    EXPECT_EQ(events[1], "drop file " + drop + " read: named by -D");
    EXPECT_EQ(events[2], "hang-up: the caller's line closed");
    EXPECT_EQ(events[3].rfind("ended: the call ended, after ", 0), 0u) << events[3];
  }
}

// A board that hands the door its socket (DOOR32.SYS line 2) and AUTO in the
// head: the started line says what AUTO found.
TEST(ActivityLogEndToEnd, TheStartedLineSaysWhatAutoFoundOnASocket) {
  ShopCopy shop("CP437");
  const std::string drop = shop.Path("DOOR32.SYS");
  shop.Write("DOOR32.SYS", Door32Sys("2", "5", "Synchronet 3.20", "Ada Lovelace", 30));
  LoopbackPair pair = MakeLoopbackPair();
  DoorLaunch launch;
  launch.cwd = shop.Folder();
  launch.handed_fd = pair.door.Get();
  launch.args = {"-D", drop, "-N", "2", "-A", shop.Path("activity.log"), shop.Config()};
  BoardSession session(launch);
  session.AttachCaller(OwnedFd(dup(pair.caller.Get())));
  ASSERT_TRUE(session.ReadUntilScreen("Press any key to continue...")) << session.ScreenDump();
  session.HangUp();
  pair.caller.Reset();
  EXPECT_EQ(session.WaitExit(milliseconds(15000)), 0);
  const auto lines = LinesOf(shop.Read("activity.log"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].node, 2);
  EXPECT_EQ(lines[0].event, "started: caller \"Ada Lovelace\", drop file " + drop +
                                ", connection auto (socket), CP437");
  EXPECT_EQ(lines[1].event, "drop file " + drop + " read: named by -D");
  EXPECT_EQ(lines[2].event, "hang-up: the caller's line closed");
}

// One call of the built door on a pty for the caller a DOOR.SYS names, with
// `log` as its activity log; the caller hangs up at the first pause. With a
// shell line, the door runs under it (a file-size limit). Returns what the
// door wrote on standard error.
std::string OneCallWithLog(const ShopCopy& shop, const std::string& caller, const std::string& log,
                           const std::string& shell = "") {
  shop.Write("DOOR.SYS", SampleDoorSys(caller, "555-0100", 30));
  DoorLaunch launch;
  launch.cwd = shop.Folder();
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.args = {"-D", shop.Path("DOOR.SYS"), "-A", log, shop.Config()};
  if (!shell.empty()) {
    launch.program = "/bin/sh";
    launch.args.insert(launch.args.begin(), {"-c", shell + "; exec \"$0\" \"$@\"", DoorBinary()});
  }
  BoardSession session(launch);
  EXPECT_TRUE(session.ReadUntilScreen("Press any key to continue...")) << session.ScreenDump();
  session.HangUp();
  EXPECT_EQ(session.WaitExit(milliseconds(15000)), 0) << session.Stderr();
  return session.Stderr();
}

// A name that is no plain file: the door writes nothing through it, creates
// nothing at a dangling link's end, says so once and takes the call.
TEST(ActivityLogEndToEnd, ALinkADanglingLinkOrADeviceIsRefusedAndTheCallGoesOn) {
  struct Case {
    const char* name;
    const char* log;     ///< the activity log's name in the shop, or an absolute path
    const char* target;  ///< where the link leads, "" for none
    const char* says;
  };
  const Case cases[] = {
      {"a link to a file", "link.log", "notes.txt", "a link, which the door never follows"},
      {"a dangling link", "dangling.log", "missing.txt", "a link, which the door never follows"},
      {"/dev/full", "/dev/full", "", "not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopCopy shop("CP437");
    shop.Write("notes.txt", "the sysop's notes\n");
    const std::string log = c.log[0] == '/' ? std::string(c.log) : shop.Path(c.log);
    if (*c.target != '\0') {
      ASSERT_EQ(symlink(shop.Path(c.target).c_str(), log.c_str()), 0);
    }
    const std::string err = OneCallWithLog(shop, "Ada Lovelace", log);
    EXPECT_NE(err.find("vendaric: activity log " + log + ": " + c.says + "; the call goes on without it"),
              std::string::npos)
        << err;
    EXPECT_EQ(shop.Read("notes.txt"), "the sysop's notes\n");
    struct stat st {};
    EXPECT_NE(lstat(shop.Path("missing.txt").c_str(), &st), 0);
  }
}

// A full disk (a file-size limit) cuts the first line: the door says so once
// on standard error, whatever it still has to log; the next call closes the
// cut line before its own.
TEST(ActivityLogEndToEnd, AFullDiskIsSaidOnceAndTheCutLineIsClosedByTheNextCall) {
  ShopCopy shop("CP437");
  const std::string log = shop.Path("activity.log");
  // Earlier lines up to 40 bytes short of the shell's unit of 512.
  const std::string earlier_line = "2026-12-22 09:29:00 node 1 hang-up: the caller's line closed\n";
  std::string earlier;
  while (earlier.size() + earlier_line.size() <= 472) earlier += earlier_line;
  earlier.resize(472, '#');
  earlier.back() = '\n';
  shop.Write("activity.log", earlier);
  chmod(log.c_str(), 0600);
  const std::string err = OneCallWithLog(shop, "Ada Lovelace", log, "ulimit -f 1");
  const std::string said = "vendaric: activity log " + log + ": File too large";
  const std::size_t at = err.find(said);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said more than once:\n" << err;
  const std::string cut = shop.Read("activity.log");
  ASSERT_EQ(cut.size(), 512u);
  ASSERT_NE(cut.back(), '\n');

  OneCallWithLog(shop, "Grace Hopper", log);
  const std::string text = shop.Read("activity.log");
  ASSERT_EQ(text.substr(0, cut.size()), cut);
  ASSERT_EQ(text[cut.size()], '\n');
  const auto lines = LinesOf(text.substr(cut.size() + 1));
  ASSERT_EQ(lines.size(), 4u) << text;
  EXPECT_EQ(lines[0].event.rfind("started: caller \"Grace Hopper\"", 0), 0u) << lines[0].event;
}

// A caller's name with a CSI (0x9B) or its UTF-8 form (C2 9B): no C1 byte
// reaches the log, and a code page 437 letter shows as itself in UTF-8.
TEST(ActivityLogEndToEnd, NoC1ControlOfACallersNameReachesTheLog) {
  const std::pair<std::string, std::string> names[] = {
      {"Ada\x9B" "2J Lovelace", "Ada\xC2\xA2" "2J Lovelace"},
      {"Ada\xC2\x9B" "2J Lovelace", "Ada?2J Lovelace"},
      {"J\x81rgen", "J\xC3\xBCrgen"},
  };
  for (const auto& [name, logged] : names) {
    SCOPED_TRACE(name);
    ShopCopy shop("CP437");
    OneCallWithLog(shop, name, shop.Path("activity.log"));
    const std::string text = shop.Read("activity.log");
    const auto lines = LinesOf(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0].event.rfind("started: caller \"" + logged + "\"", 0), 0u) << lines[0].event;
    for (unsigned char c : text) EXPECT_FALSE(c < 0x20 && c != '\n') << "a C0 byte " << int(c);
    EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos);
    // Every byte 0x80 to 0x9F is a continuation of a longer UTF-8 sequence.
    for (std::size_t k = 1; k < text.size(); ++k) {
      const auto b = static_cast<unsigned char>(text[k]);
      if (b >= 0x80 && b <= 0x9F) {
        EXPECT_GE(static_cast<unsigned char>(text[k - 1]), 0x80u) << k;
      }
    }
  }
}

}  // namespace
}  // namespace vendaric

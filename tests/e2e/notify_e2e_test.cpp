// The notification program end to end: the built door on a copy of the
// example shop, on a pty and on an inherited socket, with a program that
// records what it got. Each saved order reaches it once as the JSON object
// `vendaric orders --json` prints, cards masked; every record and whole cards
// when the sysop asks; a slow program holds up neither the caller nor the
// door's end; a missing one is reported and the order stays saved; 32 nodes
// run 32 programs at once; the caller's line never reaches the program; the
// ready examples mail and post what they got.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/board_harness.h"
#include "support/notify_programs.h"
#include "support/pty_session.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

// Detached programs and many doors share the machine: every wait is long.
constexpr milliseconds kWait(30000);

const char* const kPrompts[] = {"Your full name for shipping:",
                                "Daytime telephone number:",
                                "Shipping address (street, city, state and ZIP):",
                                "Catalogue items and quantities you want:",
                                "Card number (Visa, MasterCard or Discover):",
                                "Card expiry date:"};
const char* const kCard = "4111 1111 1111 1111";
const char* const kMaskedCard = "**** **** **** 1111";

enum class Ending { Saved, Aborted, HungUp };

std::string Answer(int q, const std::string& who) {
  const std::string answers[] = {who,   "555-0100", "12 Main Street", "Two HeronTerm 2.1",
                                 kCard, "12/27"};
  return answers[q];
}

// From the opening screen to the main menu.
bool EnterMainMenu(BoardSession& s) {
  if (!s.ReadUntilScreen("Press any key to continue...", kWait)) return false;
  s.Send(" ");
  return s.ReadUntilScreen("MINLEFT", kWait);
}

// One visit to the order form from the main menu, ended as asked; false with
// the screen in `why` when a screen did not come. A caller who hangs up does
// so at the fourth question.
bool Visit(BoardSession& s, Ending ending, std::string& why,
           const std::string& who = "Ada Lovelace") {
  const auto failed = [&](const std::string& what) {
    why = "no " + what + "\n" + s.ScreenDump();
    return false;
  };
  s.Send("1");
  if (!s.ReadUntilScreen("Do you want to continue [y/N]?", kWait))
    return failed("continue question");
  s.Send("y\r");
  for (int q = 0; q < 6; ++q) {
    if (!s.ReadUntilScreen(kPrompts[q], kWait)) return failed(kPrompts[q]);
    if (ending == Ending::HungUp && q == 3) {
      s.HangUp();
      return true;
    }
    s.Send(Answer(q, who) + "\r");
  }
  if (!s.ReadUntilScreen("Do you want to save your answers [y/N]??", kWait))
    return failed("save question");
  s.Send(ending == Ending::Saved ? "y\r" : "n\r");
  if (ending == Ending::Saved) {
    if (!s.ReadUntilScreen("Thank you for your order!", kWait)) return failed("closing file");
    s.Send(" ");
  }
  if (!s.ReadUntil([&] { return s.ScreenHas("MINLEFT") && !s.ScreenHas("Thank you"); }, kWait)) {
    return failed("main menu after the form");
  }
  return true;
}

// One call: into the main menu, the visits in turn (each by the caller named
// beside it, Ada Lovelace where none is), then the caller hangs up unless a
// visit did; the door must end with 0. "" or what went wrong; what the door
// wrote on standard error in *stderr_text when asked.
std::string OneCall(Transport transport, const TempFolder& shop,
                    const std::vector<std::string>& options, const std::vector<Ending>& visits,
                    const std::vector<std::string>& names = {}, std::string* stderr_text = nullptr,
                    const std::vector<std::string>& wrapper = {}) {
  SweepDoor door(transport, shop, options, VtermScreen::Wire::Cp437, wrapper);
  BoardSession& s = door.Session();
  std::string why;
  if (!EnterMainMenu(s)) why = "no main menu\n" + s.ScreenDump();
  for (std::size_t v = 0; why.empty() && v < visits.size(); ++v) {
    Visit(s, visits[v], why, v < names.size() ? names[v] : "Ada Lovelace");
  }
  if (visits.empty() || visits.back() != Ending::HungUp) s.HangUp();
  const int status = s.WaitExit(kWait);
  if (why.empty() && status != 0) why = "exit status " + std::to_string(status);
  if (stderr_text != nullptr) *stderr_text = s.Stderr();
  return why;
}

// What a sysop's tool prints: `vendaric ARGS`, its standard output.
std::string ToolOutput(const TempFolder& folder, const std::vector<std::string>& args) {
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pipes;
  launch.cwd = folder.Path();
  launch.args = args;
  BoardSession s(launch);
  s.ReadUntil([] { return false; }, milliseconds(3000));
  s.WaitExit(kWait);
  return s.Output();
}

// The objects of `vendaric orders LOG --json`, one line each as the door's
// program gets them.
std::vector<std::string> ToolJson(const TempFolder& folder, bool full) {
  std::vector<std::string> args = {"orders", folder.File("orders.log"), "--json"};
  if (full) args.push_back("--full");
  const std::string out = ToolOutput(folder, args);
  std::vector<std::string> objects;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = out.substr(start, end - start);
    if (line.rfind(" {", 0) != 0) continue;
    line.erase(0, 1);
    if (!line.empty() && line.back() == ',') line.pop_back();
    objects.push_back(line + "\n");
  }
  return objects;
}

// The configuration's second line, the connection field of the head, replaced.
void SetConnectionField(const TempFolder& folder, const std::string& field) {
  ReplaceFileLine(folder.File("vendaric.cfg"), 2, field);
}

// A line of the program's environment, "" when it has none of the name.
std::string EnvValue(const std::string& env, const std::string& name) {
  const std::size_t at = ("\n" + env).find("\n" + name + "=");
  if (at == std::string::npos) return "(unset)";
  const std::size_t start = at + name.size() + 1;
  return env.substr(start, env.find('\n', start) - start);
}

// The program's open descriptors lead nowhere near the caller's line.
void ExpectNoCallerLine(const std::string& fds) {
  EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("/dev/pts"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("ptmx"), std::string::npos) << fds;
  EXPECT_NE(fds.find(" 0 -> pipe:"), std::string::npos) << fds;
}

struct Recorded {
  std::string json, env, fds, args, self;
};

// Every run the recorder saw, in the order of their records in the log.
std::vector<Recorded> RecordedRuns(const std::string& folder) {
  std::vector<Recorded> runs;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().string();
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
    const std::string stem = name.substr(0, name.size() - 5);
    runs.push_back({ReadFileBytes(name), ReadFileBytes(stem + ".env"), ReadFileBytes(stem + ".fd"),
                    ReadFileBytes(stem + ".args"), ReadFileBytes(stem + ".self")});
  }
  const auto line = [](const Recorded& r) {
    return std::atoi(r.json.c_str() + r.json.find(':') + 1);
  };
  std::sort(runs.begin(), runs.end(),
            [&](const Recorded& a, const Recorded& b) { return line(a) < line(b); });
  return runs;
}

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

// The shop copy, the folder the recorder writes into and the recorder.
class NotifyShop {
 protected:
  NotifyShop() {
    SweepShop(shop_);
    std::filesystem::create_directory(got_);
    recorder_ = WriteRecorder(shop_, "recorder.sh", got_);
  }
  std::size_t Runs() const { return FilesEndingIn(got_, ".json").size(); }
  std::string Activity() const { return shop_.Read("activity.log"); }

  TempFolder shop_;
  std::string got_ = shop_.File("got");
  std::string recorder_;
};

class NotifyE2eTest : public testing::TestWithParam<Transport>, protected NotifyShop {};

TEST_P(NotifyE2eTest, EverySavedOrderReachesTheProgramOnceAsTheToolsJsonWithTheCardMasked) {
  ASSERT_EQ(OneCall(GetParam(), shop_,
                    {"-N", "3", "--notify", recorder_, "-A", shop_.File("activity.log")},
                    {Ending::Saved, Ending::Aborted, Ending::Saved}),
            "");
  ASSERT_TRUE(WaitFor([&] { return Count(Activity(), "notification: ") == 2; }, kWait))
      << Activity();
  const std::vector<Recorded> runs = RecordedRuns(got_);
  ASSERT_EQ(runs.size(), 2u) << "the aborted record is not told without --notify-all";
  const std::vector<std::string> tool = ToolJson(shop_, false);
  ASSERT_EQ(tool.size(), 3u);
  EXPECT_EQ(runs[0].json, tool[0]);
  EXPECT_EQ(runs[1].json, tool[2]);
  for (const Recorded& run : runs) {
    EXPECT_EQ(Count(run.json, "\n"), 1u) << run.json;
    EXPECT_NE(run.json.find(std::string("\"answer\": \"") + kMaskedCard + "\""), std::string::npos)
        << run.json;
    EXPECT_EQ(run.json.find(kCard), std::string::npos) << run.json;
    EXPECT_NE(run.json.find("\"ended\": \"saved\""), std::string::npos) << run.json;
    EXPECT_EQ(EnvValue(run.env, "VENDARIC_NODE"), "3");
    EXPECT_EQ(EnvValue(run.env, "VENDARIC_ORDER_LOG"), shop_.File("orders.log"));
    EXPECT_EQ(EnvValue(run.env, "VENDARIC_RECORD"), "saved");
    EXPECT_EQ(EnvValue(run.env, "VENDARIC_CARDS"), "masked");
    EXPECT_EQ(run.args, "0\n");
    ExpectNoCallerLine(run.fds);
    EXPECT_EQ(InheritedDescriptors(run.self), (std::vector<int>{0, 1, 2})) << run.self;
  }
  EXPECT_EQ(Count(Activity(), "node 3 notification: " + recorder_ + " exited with status 0\n"), 2u)
      << Activity();
}

TEST_P(NotifyE2eTest, ASlowProgramHoldsUpNeitherTheCallersNextScreenNorTheDoorsEnd) {
  const std::string slow =
      WriteScript(shop_, "slow.sh", "echo $$ > '" + got_ + "'/slow.$$.pid\nexec sleep 600\n");
  {
    SweepDoor door(GetParam(), shop_, {"--notify", slow, "-A", shop_.File("activity.log")});
    BoardSession& s = door.Session();
    std::string why;
    ASSERT_TRUE(EnterMainMenu(s));
    // Two orders: each closing screen and the main menu after it come while
    // the programs sleep.
    ASSERT_TRUE(Visit(s, Ending::Saved, why)) << why;
    ASSERT_TRUE(Visit(s, Ending::Saved, why)) << why;
    // The caller leaves: the line closes with the door's end, long before the
    // programs would end; neither they nor their supervisors hold it open.
    s.Send("Q");
    ASSERT_TRUE(s.ReadUntilScreen("Lanternfish Software", kWait)) << s.ScreenDump();
    s.Send(" ");
    const auto leaving = std::chrono::steady_clock::now();
    s.ReadUntil([] { return false; }, kWait);
    EXPECT_LT(std::chrono::steady_clock::now() - leaving, kWait) << "the caller's line stayed open";
    EXPECT_EQ(s.WaitExit(kWait), 0);
  }
  ASSERT_TRUE(WaitFor([&] { return FilesEndingIn(got_, ".pid").size() == 2; }, kWait));
  EXPECT_EQ(ToolJson(shop_, false).size(), 2u);
  for (const std::string& text : FilesEndingIn(got_, ".pid")) {
    const pid_t pid = std::atoi(text.c_str());
    // Still running with the door gone, in a process group of its own.
    EXPECT_TRUE(ProcessExists(pid));
    EXPECT_EQ(getpgid(pid), pid);
    kill(-pid, SIGKILL);
  }
  EXPECT_TRUE(WaitFor([&] { return Count(Activity(), "ended by signal 9") == 2; }, kWait))
      << Activity();
}

INSTANTIATE_TEST_SUITE_P(Transports, NotifyE2eTest,
                         testing::Values(Transport::Pty, Transport::Socket),
                         [](const testing::TestParamInfo<Transport>& info) {
                           return std::string(TransportName(info.param));
                         });

struct EveryRecordCase {
  const char* what;
  const char* head;                  ///< the connection field
  std::vector<std::string> options;  ///< the recorder's path stands for RECORDER
};
void PrintTo(const EveryRecordCase& c, std::ostream* os) { *os << c.what; }

class NotifyEveryRecord : public testing::TestWithParam<EveryRecordCase>, protected NotifyShop {};

TEST_P(NotifyEveryRecord, AbortedAndCallEndedRecordsToldTooWithWholeCards) {
  const EveryRecordCase& c = GetParam();
  SetConnectionField(shop_, c.head);
  std::vector<std::string> options = c.options;
  for (std::string& o : options) {
    if (o == "RECORDER") o = recorder_;
  }
  ASSERT_EQ(
      OneCall(Transport::Socket, shop_, options, {Ending::Saved, Ending::Aborted, Ending::HungUp}),
      "");
  ASSERT_TRUE(WaitFor([&] { return Runs() == 3; }, kWait)) << Activity();
  const std::vector<Recorded> runs = RecordedRuns(got_);
  const std::vector<std::string> tool = ToolJson(shop_, true);
  ASSERT_EQ(tool.size(), 3u);
  const char* const endings[] = {"saved", "aborted", "call ended"};
  for (std::size_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(endings[r]);
    EXPECT_EQ(runs[r].json, tool[r]);
    EXPECT_NE(runs[r].json.find(std::string("\"ended\": \"") + endings[r] + "\""),
              std::string::npos);
    EXPECT_EQ(EnvValue(runs[r].env, "VENDARIC_RECORD"), endings[r]);
    EXPECT_EQ(EnvValue(runs[r].env, "VENDARIC_CARDS"), "whole");
  }
  EXPECT_NE(runs[0].json.find(std::string("\"answer\": \"") + kCard + "\""), std::string::npos)
      << runs[0].json;
}

INSTANTIATE_TEST_SUITE_P(
    Sysop, NotifyEveryRecord,
    testing::Values(EveryRecordCase{"the head's words", "AUTO NOTIFY ALL FULL=recorder.sh", {}},
                    EveryRecordCase{"the command line",
                                    "AUTO",
                                    {"--notify", "RECORDER", "--notify-all", "--notify-full"}},
                    EveryRecordCase{"the command line widening the head's program",
                                    "AUTO NOTIFY=recorder.sh",
                                    {"--notify-all", "--notify-full"}}),
    [](const testing::TestParamInfo<EveryRecordCase>& info) {
      return CaseName(info.index, info.param.what);
    });

class NotifyHead : public testing::Test, protected NotifyShop {};

TEST_F(NotifyHead, TheHeadsProgramIsTakenFromTheConfigurationsFolderWhereverTheDoorRuns) {
  std::filesystem::create_directory(shop_.File("notify"));
  const std::string program = WriteRecorder(shop_, "notify/recorder.sh", got_);
  SetConnectionField(shop_, "AUTO NOTIFY=notify/recorder.sh");
  // The board starts the door in the root folder.
  ASSERT_EQ(OneCall(Transport::Socket, shop_, {}, {Ending::Saved}, {}, nullptr,
                    {"/bin/sh", "-c", "cd / && exec \"$0\" \"$@\""}),
            "");
  ASSERT_TRUE(WaitFor([&] { return Runs() == 1; }, kWait));
}

TEST_F(NotifyHead, AnEmptyNotifyOnTheCommandLineStartsNoneOfTheHeads) {
  SetConnectionField(shop_, "AUTO NOTIFY ALL=recorder.sh LOG=activity.log");
  ASSERT_EQ(OneCall(Transport::Socket, shop_, {"--notify", "", "--notify-all"},
                    {Ending::Saved, Ending::Aborted}),
            "");
  ASSERT_EQ(ToolJson(shop_, false).size(), 2u);
  // Long enough for a program started at the save to have written its files.
  EXPECT_FALSE(WaitFor([&] { return !FilesEndingIn(got_, ".pid").empty(); }, milliseconds(1000)));
  EXPECT_EQ(Activity().find("notification"), std::string::npos) << Activity();
}

TEST_F(NotifyHead, AnOrderSavedToTheNodesSideFileIsToldWithThatFile) {
  const std::string log = shop_.File("orders.log");
  shop_.Write("orders.log", "");
  ASSERT_EQ(chmod(log.c_str(), 0600), 0);
  // A program of the sysop's holds the log's lock past the door's deadline.
  const int held = HoldFileLock(log);
  ASSERT_GE(held, 0);
  {
    SweepDoor door(Transport::Socket, shop_, {"-N", "5", "--notify", recorder_});
    BoardSession& s = door.Session();
    std::string why;
    ASSERT_TRUE(EnterMainMenu(s));
    Visit(s, Ending::Saved, why);  // the closing screen never comes: the door reports the held log
    EXPECT_EQ(s.WaitExit(kWait), 70) << s.Stderr();
  }
  close(held);
  ASSERT_TRUE(WaitFor([&] { return Runs() == 1; }, kWait));
  const Recorded run = RecordedRuns(got_).at(0);
  EXPECT_NE(run.json.find("{\"line\": 1, \"file\": \"orders.log.node5\", "), std::string::npos)
      << run.json;
  EXPECT_NE(run.json.find(kMaskedCard), std::string::npos) << run.json;
  EXPECT_EQ(EnvValue(run.env, "VENDARIC_ORDER_LOG"), log + ".node5");
  EXPECT_EQ(shop_.Read("orders.log"), "");
}

class NotifyProgramFaults : public testing::Test, protected NotifyShop {};

TEST_F(NotifyProgramFaults, AProgramThatCannotBeStartedIsReportedAndTheOrderStaysSaved) {
  struct Case {
    const char* what;
    std::string program;
    const char* why;
  };
  shop_.Write("not-executable.sh", "#!/bin/sh\n");
  const Case cases[] = {
      {"missing", shop_.File("missing.sh"), "No such file or directory"},
      {"not executable", shop_.File("not-executable.sh"), "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(shop_.File("orders.log"));
    std::filesystem::remove(shop_.File("activity.log"));
    std::string said;
    ASSERT_EQ(
        OneCall(Transport::Socket, shop_, {"--notify", c.program, "-A", shop_.File("activity.log")},
                {Ending::Saved}, {}, &said),
        "");
    const std::string line = "notification " + c.program + " cannot be started: " + c.why;
    EXPECT_EQ(Count(said, "vendaric: " + line + "\n"), 1u) << said;
    EXPECT_EQ(Count(Activity(),
                    "node 1 notification: " + c.program + " cannot be started: " + c.why + "\n"),
              1u)
        << Activity();
    const std::vector<std::string> saved = ToolJson(shop_, false);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NE(saved[0].find("\"ended\": \"saved\""), std::string::npos) << saved[0];
  }
}

TEST_F(NotifyProgramFaults, ThirtyTwoNodesSavingAtOnceRunThirtyTwoProgramsAtOnce) {
  constexpr int kNodes = 32;
  // Each program waits, after saying it runs, until every one of them runs:
  // none waits for another's end, so all 32 must be running at once.
  const std::string waiting =
      WriteScript(shop_, "waiting.sh",
                  "echo $VENDARIC_NODE > '" + got_ +
                      "'/running.$$\n"
                      "n=0\nwhile [ ! -e '" +
                      shop_.File("go") +
                      "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n"
                      "exec '" +
                      recorder_ + "'\n");
  std::vector<std::string> failures(kNodes);
  std::vector<std::thread> calls;
  for (int n = 1; n <= kNodes; ++n) {
    const std::string node = "node" + std::to_string(n);
    std::filesystem::create_directory(shop_.File(node));
    shop_.Write(node + "/DOOR.SYS", SampleDoorSys("Caller " + std::to_string(n), "555-0100", 60));
  }
  for (int n = 1; n <= kNodes; ++n) {
    calls.emplace_back([&, n] {
      const std::string node = "node" + std::to_string(n);
      const std::string why = OneCall(
          Transport::Socket, shop_,
          {"-D", shop_.File(node + "/DOOR.SYS"), "-N", std::to_string(n), "--notify", waiting},
          {Ending::Saved}, {"Caller " + std::to_string(n)});
      failures[static_cast<std::size_t>(n - 1)] = why.empty() ? "" : node + ": " + why;
    });
  }
  for (std::thread& call : calls) call.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  const bool all_running =
      WaitFor([&] { return FilesEndingIn(got_, "").size() == kNodes; }, milliseconds(60000));
  shop_.Write("go", "");
  ASSERT_TRUE(all_running) << FilesEndingIn(got_, "").size() << " programs ran at once";
  ASSERT_TRUE(WaitFor([&] { return Runs() == kNodes; }, milliseconds(60000))) << Runs();
  std::set<std::string> nodes;
  for (const Recorded& run : RecordedRuns(got_)) {
    const std::string node = EnvValue(run.env, "VENDARIC_NODE");
    nodes.insert(node);
    // The record a program got is its own node's.
    EXPECT_NE(run.json.find("\"caller\": \"Caller " + node + "\""), std::string::npos) << run.json;
  }
  EXPECT_EQ(nodes.size(), static_cast<std::size_t>(kNodes));
}

// The ready examples, run by the door with a fake sendmail and curl first on
// PATH that keep what they were given.
class NotifyExamples : public testing::Test, protected NotifyShop {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(shop_.File("bin"));
    for (const char* fake : {"sendmail", "mail", "curl"}) {
      WriteScript(shop_, std::string("bin/") + fake,
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + got_ + "'/" + fake +
                      ".$$.args\n"
                      "cat > '" +
                      got_ + "'/" + fake + ".$$.input\n");
    }
    // The door itself, where a sysop's PATH has it, for mail.sh's record as text.
    std::filesystem::create_symlink(DoorBinary(), shop_.File("bin/vendaric"));
    old_path_ = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", (shop_.File("bin") + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

  // The example copied into the shop as a sysop does, edited by `edit` (sed).
  std::string CopyExample(const std::string& name, const std::string& edit) {
    const std::string path = shop_.Write(
        name, ReadFileBytes(std::string(VENDARIC_SOURCE_DIR) + "/examples/notify/" + name));
    chmod(path.c_str(), 0755);
    if (!edit.empty()) {
      EXPECT_EQ(std::system(("sed -i -e '" + edit + "' '" + path + "'").c_str()), 0);
    }
    return path;
  }

  // One call of two saved orders with the program named in the head.
  void TwoOrders(const std::string& program) {
    SetConnectionField(shop_, "AUTO NOTIFY=" + program + " LOG=activity.log");
    ASSERT_EQ(OneCall(Transport::Socket, shop_, {"-N", "2"}, {Ending::Saved, Ending::Saved},
                      {"Ada Lovelace", "Bob \"the\" Builder\\"}),
              "");
    ASSERT_TRUE(WaitFor([&] { return Count(Activity(), "notification: ") == 2; }, kWait))
        << Activity();
  }

  std::string old_path_;
};

TEST_F(NotifyExamples,
       TheMailExampleSendsOneMessagePerOrderWithTheCardMaskedThroughSendmailOrMail) {
  struct Case {
    const char* mailer;  ///< MAILER= as the sysop sets it
    const char* fake;    ///< the fake that must have sent the mails
    std::string args;    ///< what it was started with
    std::string starts;  ///< how each mail it got starts
  };
  const Case cases[] = {
      {"", "sendmail", "-i\n-f\nvendaric@localhost\norders@shop.example\n",
       "To: orders@shop.example\nFrom: vendaric@localhost\nSubject: Order saved on node 2: Ada Lovelace\n"
       "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n"
       "Order saved on node 2\n\nRecord at line "},
      {"mail", "mail", "-s\nOrder saved on node 2: Ada Lovelace\norders@shop.example\n",
       "Order saved on node 2\n\nRecord at line "},
  };
  // The caller is the same on both orders; the first answer, the name to ship to, is not.
  const std::string names[] = {"Ada Lovelace", "Bob \"the\" Builder\\"};
  const auto name_in = [&](const std::string& mail) { return names[mail.find("Bob") != std::string::npos ? 1 : 0]; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fake);
    std::filesystem::remove_all(got_);
    std::filesystem::create_directory(got_);
    std::filesystem::remove(shop_.File("orders.log"));
    std::filesystem::remove(shop_.File("activity.log"));
    CopyExample("mail.sh", std::string("s/^TO=.*/TO=orders@shop.example/; s/^MAILER=.*/MAILER=") +
                               c.mailer + "/");
    TwoOrders("mail.sh");
    EXPECT_EQ(Count(Activity(), "mail.sh exited with status 0\n"), 2u) << Activity();
    const std::vector<std::string> args = FilesEndingIn(got_, ".args");
    const std::vector<std::string> mails = FilesEndingIn(got_, ".input");
    ASSERT_EQ(mails.size(), 2u);
    std::size_t from_fake = 0;
    for (const auto& entry : std::filesystem::directory_iterator(got_)) {
      from_fake +=
          entry.path().filename().string().rfind(std::string(c.fake) + ".", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(from_fake, 4u) << "the arguments and the mail of each order, from " << c.fake;
    const std::vector<std::string> tool = ToolJson(shop_, false);
    ASSERT_EQ(tool.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) {
      EXPECT_EQ(args[m], c.args);
      EXPECT_EQ(mails[m].rfind(c.starts, 0), 0u) << mails[m];
      // The record as a person reads it (as `vendaric orders` prints it): the
      // caller, then each answer on a line of its own.
      EXPECT_NE(mails[m].find(", Ada Lovelace, phone 555-0100: saved, card check passed\n"), std::string::npos)
          << mails[m];
      EXPECT_NE(mails[m].find("\n  Your full name for shipping:\n    " + name_in(mails[m]) +
                              "\n  Daytime telephone number:\n    555-0100\n"),
                std::string::npos)
          << mails[m];
      EXPECT_NE(mails[m].find(std::string("\n  Card number (Visa, MasterCard or Discover):\n    ") + kMaskedCard +
                              "  (card check passed)\n"),
                std::string::npos)
          << mails[m];
      EXPECT_NE(mails[m].find("\nOrder log: " + shop_.File("orders.log") + "\n"), std::string::npos)
          << mails[m];
      EXPECT_NE(mails[m].find(kMaskedCard), std::string::npos) << mails[m];
      EXPECT_EQ(mails[m].find(kCard), std::string::npos) << mails[m];
    }
    // Each record whole in one of the mails, after the text, for scripts.
    for (const std::string& record : tool) {
      EXPECT_EQ(std::count_if(mails.begin(), mails.end(),
                              [&](const std::string& mail) {
                                return mail.find("\nThe record as JSON, for scripts:\n" + record) !=
                                       std::string::npos;
                              }),
                1)
          << record;
    }
  }
}

TEST_F(NotifyExamples, TheWebHookExamplePostsEachOrderAsAJsonText) {
  CopyExample("webhook.sh", "");
  TwoOrders("webhook.sh");
  // The address left as it came: refused, and said why in the activity log.
  EXPECT_EQ(Count(Activity(),
                  "webhook.sh exited with status 2, standard error \"webhook.sh: put your hook's "
                  "address in URL first\"\n"),
            2u)
      << Activity();
  EXPECT_EQ(FilesEndingIn(got_, ".input").size(), 0u);

  std::filesystem::remove(shop_.File("orders.log"));
  std::filesystem::remove(shop_.File("activity.log"));
  CopyExample("webhook.sh", "s|^URL=.*|URL=https://chat.example/hooks/abc|");
  TwoOrders("webhook.sh");
  EXPECT_EQ(Count(Activity(), "webhook.sh exited with status 0\n"), 2u) << Activity();
  const std::vector<std::string> args = FilesEndingIn(got_, ".args");
  const std::vector<std::string> posts = FilesEndingIn(got_, ".input");
  ASSERT_EQ(posts.size(), 2u);
  const std::string read =
      shop_.Write("read.py",
                  "import json, sys\n"
                  "for name in sys.argv[1:]:\n"
                  "  text = json.load(open(name, 'rb'))['text']\n"
                  "  sys.stdout.buffer.write((text + '\\n').encode('utf-8'))\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(got_)) {
    const std::string name = entry.path().string();
    if (name.find("curl.") != std::string::npos && name.size() > 6 &&
        name.compare(name.size() - 6, 6, ".input") == 0) {
      names.push_back(name);
    }
  }
  const std::string texts = PythonOutput(read, names);
  const std::vector<std::string> tool = ToolJson(shop_, false);
  ASSERT_EQ(tool.size(), 2u);
  for (const std::string& record : tool) {
    // The record exactly, read back out of the chat service's text.
    EXPECT_EQ(Count(texts, "Order saved on node 2: Ada Lovelace, 6 answers\n" + record), 1u)
        << texts << record;
  }
  for (std::size_t p = 0; p < 2; ++p) {
    EXPECT_NE(args[p].find("--data-binary\n@-\nhttps://chat.example/hooks/abc\n"),
              std::string::npos)
        << args[p];
    EXPECT_EQ(posts[p].find(kCard), std::string::npos) << posts[p];
  }
}
// mail.sh run as the door runs it, on records of every ending: the subject
// says what happened and whose order it is, as RFC 2047 encoded words of
// at most 75 characters when the name is not ASCII, which a mail reader
// decodes back to the name; without a mailer it fails and names the packages.
TEST_F(NotifyExamples, TheMailSubjectSaysWhatHappenedInWordsAMailReaderDecodes) {
  struct Case {
    const char* record;  ///< VENDARIC_RECORD
    std::string caller;  ///< in the JSON, UTF-8
    std::string subject;
  };
  const std::string long_name = "Zo\xC3\xAB \xC3\x86r\xC3\xB8sk\xC3\xB8""bing-Stra\xC3\x9F""enbahnf\xC3\xBChrerin "
                                "\xE6\x9D\xB1\xE4\xBA\xAC \"the\" Lovelace";
  const Case cases[] = {
      {"saved", "Ada Lovelace", "Order saved on node 3: Ada Lovelace"},
      {"saved", "Zo\xC3\xAB Lovelace", "Order saved on node 3: Zo\xC3\xAB Lovelace"},
      {"saved", long_name, "Order saved on node 3: " + long_name},
      {"aborted", "Ada", "Order aborted on node 3: Ada"},
      {"call ended", "Ada", "Order not saved (the call ended) on node 3: Ada"},
      {"test", "Test Caller", "Test of the notification on node 3: Test Caller"},
  };
  const std::string script = CopyExample("mail.sh", "s/^TO=.*/TO=orders@shop.example/");
  const std::string read = shop_.Write(
      "subject.py",
      "import email, email.header, sys\n"
      "raw = open(sys.argv[1], 'rb').read()\n"
      "head = raw.split(b'\\n\\n', 1)[0]\n"
      "ascii = all(b < 128 for b in head)\n"
      "m = email.message_from_bytes(raw)\n"
      "subject = str(email.header.make_header(email.header.decode_header(m['Subject'])))\n"
      "longest = max(len(line) for line in head.split(b'\\n'))\n"
      "sys.stdout.buffer.write((subject + '\\n').encode())\n"
      "print(ascii, longest <= 76)\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    std::filesystem::remove_all(got_);
    std::filesystem::create_directory(got_);
    std::string caller;
    for (char ch : c.caller) caller += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    shop_.Write("record.json", "{\"line\": 1, \"date\": \"2026-12-24\", \"time\": \"20:16:41\", \"caller\": \"" +
                                   caller + "\", \"phone\": \"555-0100\", \"ended\": \"saved\", \"card_check\": null, "
                                   "\"glued\": false, \"damage\": [], \"answers\": []}\n");
    const std::string run = "VENDARIC_NODE=3 VENDARIC_RECORD='" + std::string(c.record) + "' '" + script + "' < '" +
                            shop_.File("record.json") + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    const std::vector<std::string> mails = FilesEndingIn(got_, ".input");
    ASSERT_EQ(mails.size(), 1u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(got_)) {
      if (entry.path().extension() == ".input") names.push_back(entry.path().string());
    }
    EXPECT_EQ(PythonOutput(read, names), c.subject + "\nTrue True\n") << mails[0];
    EXPECT_EQ(mails[0].find("\nThis is a test of the notification program") != std::string::npos,
              std::string(c.record) == "test")
        << mails[0];
  }
  // Without a mailer: status 1 and, in the line the activity log keeps, what to install.
  CopyExample("mail.sh", "s/^MAILER=.*/MAILER=no-such-mailer/");
  const std::string none = "'" + script + "' < '" + shop_.File("record.json") + "' 2> '" + shop_.File("err") + "'";
  const int status = std::system(none.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(shop_.Read("err"), "mail.sh: no no-such-mailer to send the mail with (Debian: apt install "
                               "exim4-daemon-light, or postfix, or msmtp-mta)\n");
}

}  // namespace
}  // namespace vendaric

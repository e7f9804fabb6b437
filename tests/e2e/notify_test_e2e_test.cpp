// `vendaric notify-test` with the built binary on a copy of the example shop
// and real scripts: it runs the head's program once on a sample record, with
// the input and environment a real order gives it, waits for it and reports
// how it ended with its standard error; a program that fails, hangs past the
// door's time limit or cannot be started fails the test, and as root the
// program runs with the rights of the shop folder's owner.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ordering/record_layout.h"
#include "support/board_harness.h"
#include "support/caller_view.h"
#include "support/notify_programs.h"
#include "support/sanitized.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// The head's second line, the connection field, set to `field`.
void SetConnectionField(const ShopCopy& shop, const std::string& field) {
  ReplaceFileLine(shop.Config(), 2, field);
}

// libfaketime runs the clock twenty times as fast, for the tool and the
// program alike, so the door's 60 s and 5 s of grace pass in about three.
const std::vector<std::string> kFastClock = {"/usr/bin/faketime", "-f", "+0 x20"};

// Under the sanitizers the door must take libfaketime loaded before their
// runtime, which they otherwise refuse.
void LetTheSanitizersTakeAPreload() {
  if (!kSanitized) return;
  const char* given = std::getenv("ASAN_OPTIONS");
  const std::string options = (given != nullptr ? std::string(given) + ":" : "") + "verify_asan_link_order=0";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
}

struct ProgramCase {
  const char* what;
  std::string script;  ///< the program's file; "" for none there
  bool fast_clock;
  int status;
  std::vector<std::string> says;  ///< lines of standard output, in order
};

TEST(NotifyTest, ReportsHowTheProgramEndedWithItsStandardError) {
  LetTheSanitizersTakeAPreload();
  const ProgramCase cases[] = {
      {"a program that succeeds", "#!/bin/sh\ncat >/dev/null\n", false, 0,
       {"notify.sh exited with status 0\n", "It wrote nothing on standard error.\n"}},
      {"a program that fails with words", "#!/bin/sh\necho 'mail.sh: no sendmail to send the mail with' >&2\n"
                                          "printf 'second \\033[2J line\\n' >&2\nexit 3\n",
       false, 1,
       {"notify.sh exited with status 3\n", "Its standard error:\n",
        "  mail.sh: no sendmail to send the mail with\n", "  second ?[2J line\n"}},
      {"a program that hangs and ignores SIGTERM", "#!/bin/sh\ntrap '' TERM\necho waiting >&2\n"
                                                   "while :; do sleep 1; done\n",
       true, 1, {"notify.sh ran past its time limit of 60 s, ended by signal 9\n", "  waiting\n"}},
      {"a program that is not there", "", false, 1,
       {"notify.sh cannot be started: No such file or directory\n"}},
      {"a script saved with CR LF", "#!/bin/sh\r\necho hello\r\n", false, 1,
       {"notify.sh cannot be started: No such file or directory: its first line \"#!/bin/sh\" ends in a CR (it "
        "was saved with CR LF line ends), so the system looks for an interpreter named \"/bin/sh\\r\", which is "
        "not there; save it with LF line ends\n"}},
      {"a script whose interpreter is not there", "#!/usr/bin/no-such-shell\necho hello\n", false, 1,
       {"its interpreter \"/usr/bin/no-such-shell\", named on its first line, cannot be started: No such file or "
        "directory\n"}},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShopCopy shop;
    SetConnectionField(shop, "AUTO NOTIFY=notify.sh");
    if (!c.script.empty()) {
      shop.Write("notify.sh", c.script);
      chmod(shop.Path("notify.sh").c_str(), 0755);
    }
    const ToolRun run = RunTool(shop.Folder(), {"notify-test", shop.Config()}, "",
                                c.fast_clock ? kFastClock : std::vector<std::string>{});
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("Running " + shop.Path("notify.sh") + " once on a sample record", 0), 0u) << run.out;
    std::size_t at = 0;
    for (const std::string& line : c.says) {
      at = run.out.find(line, at);
      ASSERT_NE(at, std::string::npos) << line << "\nin:\n" << run.out;
    }
  }
}

// The program gets what a real order gives it: one line of JSON in the form
// `vendaric orders --json` prints (the same keys, a masked card, an answer
// to each question), the environment with VENDARIC_RECORD=test and the
// shop's order log.
TEST(NotifyTest, TheSampleRecordComesAsARealOrdersDoes) {
  ShopCopy shop;
  TempFolder got;
  SetConnectionField(shop, "AUTO NOTIFY=" + WriteRecorder(got, "recorder.sh", got.Path()));
  const ToolRun run = RunTool(shop.Folder(), {"notify-test", "vendaric.cfg"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> inputs = FilesEndingIn(got.Path(), ".json");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].find('\n'), inputs[0].size() - 1) << inputs[0];
  const std::string env = FilesEndingIn(got.Path(), ".env").at(0);
  for (const char* entry : {"VENDARIC_RECORD=test\n", "VENDARIC_NODE=0\n", "VENDARIC_CARDS=masked\n",
                            "VENDARIC_ORDER_LOG=./orders.log\n"}) {
    EXPECT_NE(("\n" + env).find(std::string("\n") + entry), std::string::npos) << entry << env;
  }
  // A real record, as the door writes it, read by `orders --json`.
  shop.Write("real.log", OrderLogBytes(OrderRecordHeader({2026, 12, 24, 10, 15, 0}, "Ada", "555-0100")) +
                             "Ship to?\r\n12 Main Street\r\n" + std::string(kOrderRuleLine) + "\r\n");
  const ToolRun real = RunTool(shop.Folder(), {"orders", "--json", "real.log"});
  ASSERT_EQ(real.status, 0) << real.err;
  const std::string sample = got.Write("sample.json", inputs[0]);
  const std::string logged = got.Write("real.json", real.out);
  const std::string keys = got.Write("keys.py",
                                     "import json, sys\n"
                                     "for name in sys.argv[1:]:\n"
                                     "  r = json.load(open(name))\n"
                                     "  r = r[0] if isinstance(r, list) else r\n"
                                     "  print(sorted(r), sorted(r['answers'][0]), r['ended'])\n"
                                     "  print(len(r['answers']), [a['answer'] for a in r['answers'] if a['card_check']])\n");
  const std::string both = PythonOutput(keys, {sample, logged});
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = both.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(both.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 4u) << both;
  EXPECT_EQ(lines[0], lines[2]) << "the sample's keys and a real record's";
  // The example shop's six questions, its card masked as the door masks it.
  EXPECT_EQ(lines[1], "6 ['**** **** **** 1111']") << both;
}

// As root the program runs with the rights of the shop folder's owner, the
// board's user, as the door does when the board starts it.
TEST(NotifyTest, AsRootTheProgramRunsAsTheShopFoldersOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user's rights needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  ShopCopy shop;
  SetConnectionField(shop, "AUTO NOTIFY=whoami.sh");
  shop.Write("whoami.sh", "#!/bin/sh\necho \"uid $(id -u)\" >&2\n");
  chmod(shop.Path("whoami.sh").c_str(), 0755);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shop.Folder())) {
    ASSERT_EQ(chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  ASSERT_EQ(chown(shop.Folder().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chmod(shop.Folder().c_str(), 0755), 0);
  const ToolRun run = RunTool("/", {"notify-test", shop.Config()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(", with the rights of user nobody (uid " + std::to_string(nobody->pw_uid)),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n  uid " + std::to_string(nobody->pw_uid) + "\n"), std::string::npos) << run.out;
}

// The sysop who gives up waiting (Ctrl-C, SIGTERM) ends the program with the
// tool: none is left running on its own, and the tool says how it ended.
TEST(NotifyTest, AnInterruptedTestEndsTheProgramToo) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    ShopCopy shop;
    SetConnectionField(shop, "AUTO NOTIFY=hang.sh");
    shop.Write("hang.sh", "#!/bin/sh\necho $$ > '" + shop.Path("pid") + "'\nwhile :; do sleep 1; done\n");
    chmod(shop.Path("hang.sh").c_str(), 0755);
    DoorLaunch launch;
    launch.stdio = DoorLaunch::Stdio::Pipes;
    launch.cwd = shop.Folder();
    launch.args = {"notify-test"};
    BoardSession s(launch);
    ASSERT_TRUE(WaitFor([&] { return !shop.Read("pid").empty(); }, std::chrono::milliseconds(20000)));
    const pid_t program = std::atoi(shop.Read("pid").c_str());
    kill(s.Pid(), signal_number);
    EXPECT_EQ(s.WaitExit(std::chrono::milliseconds(20000)), 1);
    EXPECT_NE(s.Output().find("hang.sh ended by signal " + std::to_string(signal_number) + "\n"),
              std::string::npos)
        << s.Output();
    EXPECT_TRUE(WaitFor([&] { return !ProcessExists(program); }, std::chrono::milliseconds(10000)));
    if (ProcessExists(program)) kill(program, SIGKILL);
  }
}

// Nothing to run: the tool says why and ends with 2, before any program.
TEST(NotifyTest, AShopWithoutAProgramOrAConfigurationIsNoTest) {
  ShopCopy shop;
  const ToolRun none = RunTool(shop.Folder(), {"notify-test"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "vendaric notify-test: vendaric.cfg: names no notification program (NOTIFY=PROGRAM after "
                      "the connection word, on the head's second field)\n");
  EXPECT_EQ(none.out, "");
  const ToolRun missing = RunTool(shop.Folder(), {"notify-test", "missing.cfg"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vendaric notify-test: missing.cfg: No such file or directory\n");
}

}  // namespace
}  // namespace vendaric

// The order log's safeguards with the built door on a socket, as a board runs
// it: a log held by another program past the deadline sends the order whole
// to the node's side file, and a log field that names some other file (a
// shifted configuration) is refused before any order reaches it, by the door
// and by `vendaric check` alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ordering/order_form.h"
#include "support/order_log_records.h"
#include "support/pty_session.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

// The example shop's questions and a caller's answers.
const char* const kPrompts[] = {"Your full name for shipping:", "Daytime telephone number:",
                                "Shipping address (street, city, state and ZIP):",
                                "Catalogue items and quantities you want:",
                                "Card number (Visa, MasterCard or Discover):", "Card expiry date:"};
const char* const kAnswers[] = {"Ada Lovelace", "555-0100", "12 Main Street", "HT x1", "4111111111111111",
                                "12/27"};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// From the opening screen into the order form, past the continue question.
testing::AssertionResult OpenForm(BoardSession& s) {
  for (const auto& [wait, keys] : std::vector<std::pair<std::string, std::string>>{
           {"Press any key to continue...", " "}, {"MINLEFT", "1"}, {"Do you want to continue [y/N]?", "y\r"}}) {
    if (!s.ReadUntilScreen(wait, milliseconds(10000))) {
      return testing::AssertionFailure() << "never showed " << wait << "\n" << s.ScreenDump();
    }
    s.Send(keys);
  }
  return testing::AssertionSuccess();
}

TEST(OrderLogE2eTest, ALogHeldPastTheDeadlineSendsTheOrderWholeToTheNodesSideFile) {
  TempFolder folder;
  SweepShop(folder);
  const std::string log = folder.File("orders.log");
  folder.Write("orders.log", "");
  ASSERT_EQ(chmod(log.c_str(), 0600), 0);
  // A program of the sysop's holds the lock the door takes, and never lets go.
  const int held = HoldFileLock(log);
  ASSERT_GE(held, 0);

  SweepDoor door(Transport::Socket, folder, {"-N", "5", "--log", folder.File("activity.log")});
  BoardSession& s = door.Session();
  ASSERT_TRUE(OpenForm(s));
  for (int q = 0; q < 6; ++q) {
    ASSERT_TRUE(s.ReadUntilScreen(kPrompts[q], milliseconds(10000))) << s.ScreenDump();
    s.Send(std::string(kAnswers[q]) + "\r");
  }
  ASSERT_TRUE(s.ReadUntilScreen("Do you want to save your answers [y/N]??", milliseconds(10000)));
  s.Send("y\r");
  EXPECT_TRUE(s.ReadUntilScreen(std::string(kOrderWaitLine), milliseconds(10000))) << s.ScreenDump();
  EXPECT_TRUE(s.ReadUntilScreen(std::string(kOrderSavedAsideLine), milliseconds(30000))) << s.ScreenDump();
  EXPECT_TRUE(s.ReadUntilScreen("Error # 70 in line 9795.", milliseconds(10000))) << s.ScreenDump();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 70);
  close(held);

  // Nothing beside the other program's hold; the side file has the record whole.
  const std::string side = log + ".node5";
  EXPECT_EQ(folder.Read("orders.log"), "");
  EXPECT_EQ(ModeOf(side), 0600u);
  std::string fault;
  const std::vector<LogRecord> records = ReadOrderLog(folder.Read("orders.log.node5"), &fault);
  EXPECT_EQ(fault, "");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, LogRecord::Kind::Saved);
  EXPECT_EQ(records[0].name, "Ada Lovelace");
  ASSERT_EQ(records[0].lines.size(), 12u);
  EXPECT_EQ(records[0].lines[9], "4111111111111111!!! - OK");
  // Standard error and the activity log name the side file.
  const std::string said = log + ": locked by another node or program for 10 s; the order was saved to " + side;
  EXPECT_NE(s.Stderr().find("vendaric: " + said + "\n"), std::string::npos) << s.Stderr();
  const std::string activity = folder.Read("activity.log");
  EXPECT_NE(activity.find("failure report: error 70 in line 9795, Permission denied. (File Error) " + said),
            std::string::npos)
      << activity;
}

// A log field that names some other text file (the sysop's notes, made
// private as the door asked) is refused at the first order; a log field that
// names a file the shop shows callers turns ordering off at start-up instead
// (untrusted_files_e2e_test.cpp).
TEST(OrderLogE2eTest, ALogFieldNamingATextFileNeverWritesAnOrderToIt) {
  TempFolder folder;
  SweepShop(folder);
  std::string config = folder.Read("vendaric.cfg");
  const std::string fields = "order-thanks.txt\r\norders.log\r\n";
  ASSERT_NE(config.find(fields), std::string::npos);
  config.replace(config.find(fields), fields.size(), "order-thanks.txt\r\nnotes.txt\r\n");
  folder.Write("vendaric.cfg", config);
  folder.Write("notes.txt", "Call the courier on Monday.\r\n");
  const std::string thanks = folder.File("notes.txt");
  ASSERT_EQ(chmod(thanks.c_str(), 0600), 0);
  const std::string before = folder.Read("notes.txt");
  const std::string why = "not an order log (its first line is not the line of 74 asterisks that opens every "
                          "order record)";

  {
    SweepDoor door(Transport::Socket, folder);
    BoardSession& s = door.Session();
    ASSERT_TRUE(OpenForm(s));
    EXPECT_TRUE(s.ReadUntilScreen("Error # 75 in line 1123.", milliseconds(10000))) << s.ScreenDump();
    EXPECT_FALSE(s.ScreenHas(kPrompts[0])) << s.ScreenDump();  // refused before the first question
    EXPECT_EQ(s.WaitExit(milliseconds(10000)), 75);
    EXPECT_EQ(s.Stderr(), "vendaric: " + thanks + ": " + why + ", so no order is written to it\n");
  }
  EXPECT_EQ(folder.Read("notes.txt"), before);

  // The sysop's check says the same of the same file.
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pipes;
  launch.cwd = folder.Path();
  launch.args = {"check", folder.File("vendaric.cfg")};
  BoardSession check(launch);
  check.WaitExit(milliseconds(10000));
  const std::string report = check.Output() + check.Stderr();
  EXPECT_NE(report.find("\"" + thanks + "\": " + why + ", so no order is written to it (error 75 at the first order)"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace vendaric

// The order log's safeguards with the built door on a socket, as a board runs
// it: a log held by another program past the deadline sends the order whole
// to the node's side file, or to a numbered one when something else stands
// under the side file's name; a full disk leaves no side file and tells no
// caller the order was saved; and a log field that names some other file (a
// shifted configuration) is refused before any order reaches it, by the door
// and by `vendaric check` alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ordering/order_form.h"
#include "support/notify_programs.h"
#include "support/order_log_records.h"
#include "support/pty_session.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

// A caller's answers to the example shop's questions.
const char* const kAnswers[] = {"Ada Lovelace", "555-0100", "12 Main Street", "HT x1", "4111111111111111",
                                "12/27"};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}


// The shop's order log, empty and private, as the door creates it.
std::string EmptyPrivateLog(const TempFolder& folder) {
  const std::string log = folder.Write("orders.log", "");
  EXPECT_EQ(chmod(log.c_str(), 0600), 0);
  return log;
}

// The example shop's six answers, then `save` ("y" or "n") to the save question.
testing::AssertionResult AnswerEveryQuestion(BoardSession& s, const std::string& save) {
  for (int q = 0; q < 6; ++q) {
    if (!s.ReadUntilScreen(kExampleShopPrompts[q], milliseconds(10000))) {
      return testing::AssertionFailure() << "never asked " << kExampleShopPrompts[q] << "\n" << s.ScreenDump();
    }
    s.Send(std::string(kAnswers[q]) + "\r");
  }
  if (!s.ReadUntilScreen("Do you want to save your answers [y/N]??", milliseconds(10000))) {
    return testing::AssertionFailure() << "never asked to save\n" << s.ScreenDump();
  }
  s.Send(save + "\r");
  return testing::AssertionSuccess();
}

TEST(OrderLogE2eTest, ALogHeldPastTheDeadlineSendsTheOrderWholeToTheNodesSideFile) {
  TempFolder folder;
  SweepShop(folder);
  const std::string log = EmptyPrivateLog(folder);
  // A program of the sysop's holds the lock the door takes, and never lets go.
  const int held = HoldFileLock(log);
  ASSERT_GE(held, 0);

  SweepDoor door(Transport::Socket, folder, {"-N", "5", "--log", folder.File("activity.log")});
  BoardSession& s = door.Session();
  ASSERT_TRUE(OpenExampleOrderForm(s));
  ASSERT_TRUE(AnswerEveryQuestion(s, "y"));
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
    ASSERT_TRUE(OpenExampleOrderForm(s));
    EXPECT_TRUE(s.ReadUntilScreen("Error # 75 in line 1123.", milliseconds(10000))) << s.ScreenDump();
    EXPECT_FALSE(s.ScreenHas(kExampleShopPrompts[0])) << s.ScreenDump();  // refused before the first question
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

// Something already standing at the node's side file LOG.node5 while another
// program holds the log's lock past the deadline: the record goes whole to a
// private LOG.node5.1, the caller hears it was saved, the notification names
// that file, and what stood there is left alone.
struct PlantedCase {
  const char* what;
  void (*plant)(const TempFolder& folder, const std::string& side);
};

// A private, empty order log elsewhere in the shop, that a link reaches.
std::string PrivateLog(const TempFolder& folder) {
  const std::string other = folder.Write("archive.log", "");
  chmod(other.c_str(), 0600);
  return other;
}

const PlantedCase kPlanted[] = {
    {"a link to a private log",
     [](const TempFolder& f, const std::string& side) { EXPECT_EQ(symlink(PrivateLog(f).c_str(), side.c_str()), 0); }},
    {"a dangling link",
     [](const TempFolder&, const std::string& side) { EXPECT_EQ(symlink("nothing-here", side.c_str()), 0); }},
    {"a FIFO", [](const TempFolder&, const std::string& side) { EXPECT_EQ(mkfifo(side.c_str(), 0600), 0); }},
    {"a folder", [](const TempFolder&, const std::string& side) { EXPECT_EQ(mkdir(side.c_str(), 0700), 0); }},
    {"a 0644 file left by touch",
     [](const TempFolder&, const std::string& side) {
       WriteFileBytes(side, "");
       EXPECT_EQ(chmod(side.c_str(), 0644), 0);
     }},
    {"a private file that is not an order log",
     [](const TempFolder&, const std::string& side) {
       WriteFileBytes(side, "Dear SysOp,\r\nplease call me.\r\n");
       EXPECT_EQ(chmod(side.c_str(), 0600), 0);
     }},
    {"a hard link to a private log",
     [](const TempFolder& f, const std::string& side) { EXPECT_EQ(link(PrivateLog(f).c_str(), side.c_str()), 0); }},
    {"a link to dev null",
     [](const TempFolder&, const std::string& side) { EXPECT_EQ(symlink("/dev/null", side.c_str()), 0); }},
};

class PlantedSideFile : public testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedSideFile, TheRecordGoesWholeToAPrivateNumberedSideFile) {
  TempFolder folder;
  SweepShop(folder);
  const std::string log = EmptyPrivateLog(folder);
  const std::string side = log + ".node5";
  GetParam().plant(folder, side);
  const std::string planted = WhatStands(side);
  const std::string archive = WhatStands(folder.File("archive.log"));
  const std::string got = folder.File("got");
  ASSERT_EQ(mkdir(got.c_str(), 0700), 0);
  const std::string recorder = WriteRecorder(folder, "recorder.sh", got);
  const int held = HoldFileLock(log);
  ASSERT_GE(held, 0);

  SweepDoor door(Transport::Socket, folder,
                 {"-N", "5", "--log", folder.File("activity.log"), "--notify", recorder});
  BoardSession& s = door.Session();
  ASSERT_TRUE(OpenExampleOrderForm(s));
  ASSERT_TRUE(AnswerEveryQuestion(s, "y"));
  EXPECT_TRUE(s.ReadUntilScreen(std::string(kOrderSavedAsideLine), milliseconds(30000))) << s.ScreenDump();
  EXPECT_TRUE(s.ReadUntilScreen("Error # 70 in line 9795.", milliseconds(10000))) << s.ScreenDump();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 70);
  close(held);

  // The record whole, privately, in the first numbered side file.
  const std::string taken = side + ".1";
  EXPECT_EQ(WhatStands(taken).substr(0, 10), "mode 384: ") << "0600 is 384";
  std::string fault;
  const std::vector<LogRecord> records = ReadOrderLog(ReadFileBytes(taken), &fault);
  EXPECT_EQ(fault, "");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, LogRecord::Kind::Saved);
  ASSERT_EQ(records[0].lines.size(), 12u);
  EXPECT_EQ(records[0].lines[9], "4111111111111111!!! - OK");
  // Nothing else was written to: not the log, not what stood there, not what a link reaches.
  EXPECT_EQ(folder.Read("orders.log"), "");
  EXPECT_EQ(WhatStands(side), planted);
  EXPECT_EQ(WhatStands(folder.File("archive.log")), archive);
  EXPECT_EQ(WhatStands(side + ".2"), "(nothing)");
  // The sysop reads where the order went and why the node's own name was passed over.
  const std::string said = log + ": locked by another node or program for 10 s; the order was saved to " + taken +
                           " (passed over: " + side + ": ";
  EXPECT_NE(s.Stderr().find("vendaric: " + said), std::string::npos) << s.Stderr();
  EXPECT_NE(folder.Read("activity.log").find(said), std::string::npos) << folder.Read("activity.log");
  // The notification hears of the record in the file that holds it.
  ASSERT_TRUE(WaitFor([&] { return !FilesEndingIn(got, ".json").empty(); }, milliseconds(30000)));
  const std::string json = FilesEndingIn(got, ".json").at(0);
  EXPECT_NE(json.find("\"file\": \"orders.log.node5.1\""), std::string::npos) << json;
  EXPECT_NE(FilesEndingIn(got, ".env").at(0).find("VENDARIC_ORDER_LOG=" + taken + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, PlantedSideFile, testing::ValuesIn(kPlanted),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

// A small filesystem of the test's own, in a mount namespace of its own so
// nothing outside the test sees it; unmounted when done.
class SmallDisk {
 public:
  SmallDisk(const std::string& at, const std::string& size) : at_(at) {
    if (mkdir(at.c_str(), 0700) != 0) {
      why_ = std::string("mkdir: ") + std::strerror(errno);
    } else if (unshare(CLONE_NEWNS) != 0) {
      why_ = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("making / private: ") + std::strerror(errno);
    } else if (mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("mode=0700,size=" + size).c_str()) != 0) {
      why_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  /// Empty when mounted, else why not.
  const std::string& WhyNot() const { return why_; }

  /// Writes to `path` until the filesystem is full; false when it never fills.
  static bool Fill(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string block(4096, 'f');
    bool full = false;
    for (int i = 0; i < 1 << 20 && !full; ++i) {
      const ssize_t n = write(fd, block.data(), block.size());
      full = n < static_cast<ssize_t>(block.size()) && (n >= 0 || errno == ENOSPC);
    }
    // Whatever a partial block left: write until not one byte more goes in.
    while (full && write(fd, "f", 1) == 1) {
    }
    close(fd);
    return full;
  }

 private:
  std::string at_;
  std::string why_;
  bool mounted_ = false;
};

// A real call whose order reaches a full disk: the log keeps what fitted of
// the record, no side file is left behind, and neither a saved nor a declined
// order is ever announced as saved.
class FullDisk : public testing::TestWithParam<const char*> {};

TEST_P(FullDisk, NoCallerIsToldSavedAndNothingEmptyIsLeft) {
  const std::string save = GetParam();
  TempFolder folder;
  SweepShop(folder);
  SmallDisk disk(folder.File("full"), "64k");
  if (!disk.WhyNot().empty()) {
    const std::string why = "no small filesystem of the test's own: " + disk.WhyNot();
    if (std::getenv("CI") != nullptr) FAIL() << why << " (CI runs this as root)";
    GTEST_SKIP() << why;
  }
  // The shop's log is on the small disk; everything else stays where it was.
  std::string config = folder.Read("vendaric.cfg");
  const std::string fields = "order-thanks.txt\r\norders.log\r\n";
  ASSERT_NE(config.find(fields), std::string::npos);
  config.replace(config.find(fields), fields.size(), "order-thanks.txt\r\nfull/orders.log\r\n");
  folder.Write("vendaric.cfg", config);
  // An earlier order fills the log's first page but for room for a record's header and
  // less than any whole record, a declined one included; the rest of the disk is filled.
  const std::string rule(74, '*');
  std::string earlier = rule + "\r\n 12-22-2026 / (09:30:00)  | Earlier Caller\r\n Phone: 1\r\n \r\nNote?\r\n";
  earlier += std::string(3930 - earlier.size() - rule.size() - 4, 'x') + "\r\n" + rule + "\r\n";
  const std::string log = folder.File("full/orders.log");
  WriteFileBytes(log, earlier);
  ASSERT_EQ(chmod(log.c_str(), 0600), 0);
  ASSERT_TRUE(SmallDisk::Fill(folder.File("full/filler")));

  SweepDoor door(Transport::Socket, folder, {"-N", "5", "--log", folder.File("activity.log")});
  BoardSession& s = door.Session();
  ASSERT_TRUE(OpenExampleOrderForm(s));
  ASSERT_TRUE(AnswerEveryQuestion(s, save));
  const std::string location = save == "y" ? "9795" : "972";
  EXPECT_TRUE(s.ReadUntilScreen("Error # 61 in line " + location + ".", milliseconds(20000))) << s.ScreenDump();
  EXPECT_TRUE(s.ScreenHas("Disk is full! Make some disk space")) << s.ScreenDump();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 61);
  EXPECT_EQ(s.Output().find(std::string(kOrderSavedAsideLine)), std::string::npos);
  EXPECT_FALSE(s.ScreenHas("saved")) << s.ScreenDump();

  // No side file of any name; the log keeps the earlier order and what fitted.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("full"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "orders.log"}));
  const std::string kept = ReadFileBytes(log);
  ASSERT_GT(kept.size(), earlier.size() + 120) << "the stamp line fitted";
  EXPECT_EQ(kept.substr(0, earlier.size()), earlier);
  // Standard error and the activity log say whose order could not be stored
  // and when it was begun, as the stamp in the cut record has it, never the card.
  const std::string stamp = kept.substr(earlier.size() + 76, kept.find("\r\n", earlier.size() + 76) - earlier.size() - 76);
  ASSERT_TRUE(stamp.size() > 17 && stamp.substr(stamp.size() - 17) == ")  | Ada Lovelace") << stamp;
  const std::string when = stamp.substr(1, 10) + " " + stamp.substr(15, 8);
  const std::string lost = "the order could not be stored: node 5, caller \"Ada Lovelace\", begun " + when;
  const std::string activity = folder.Read("activity.log");
  for (const std::string& told : {s.Stderr(), activity}) {
    EXPECT_NE(told.find(lost), std::string::npos) << told;
    EXPECT_EQ(told.find("1111"), std::string::npos) << told;
  }
  EXPECT_NE(activity.find("failure report: error 61 in line " + location), std::string::npos) << activity;
  EXPECT_EQ(activity.find("order saved"), std::string::npos) << activity;
  EXPECT_EQ(activity.find("order not saved: the door ended in the order form"), std::string::npos) << activity;
}

INSTANTIATE_TEST_SUITE_P(SaveAnswers, FullDisk, testing::Values("y", "n"),
                         [](const auto& info) { return std::string(info.param) == "y" ? "saved" : "declined"; });

}  // namespace
}  // namespace vendaric

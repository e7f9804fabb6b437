// Files the configuration names that the door must not trust, through the
// built door on a pty, after a real caller has left a card in the order log:
// an item file that is the order log by any name or a copy of one is missing
// for the caller, and a shop that lost lines before its ordering fields takes
// no orders, shows no file of the log and creates none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

const std::string kRule(74, '*');
// The card the first caller typed, and groups of it no screen of the shop holds.
const std::string kCard = "4012 8888 8888 1881";
const char* const kCardGroups[] = {"8888", "1881", "4012"};

/// The configuration with its 1-based lines from `first` to `last` deleted.
std::string WithoutLines(const std::string& cfg, int first, int last) {
  std::size_t from = 0;
  for (int line = 1; line < first; ++line) from = cfg.find('\n', from) + 1;
  std::size_t to = from;
  for (int line = first; line <= last; ++line) to = cfg.find('\n', to) + 1;
  return cfg.substr(0, from) + cfg.substr(to);
}

std::string WithLine(const std::string& cfg, int number, const std::string& text) {
  std::size_t at = 0;
  for (int line = 1; line < number; ++line) at = cfg.find('\n', at) + 1;
  return cfg.substr(0, at) + text + cfg.substr(cfg.find_first_of("\r\n", at));
}

DoorLaunch Local(const TempFolder& shop, const std::string& activity_log) {
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cwd = shop.Path();
  launch.args = {"-L", "-A", activity_log, "vendaric.cfg"};
  return launch;
}

/// The example shop, and in its order log the record of a caller who
/// ordered with a card, placed through the door itself.
std::string ShopWithACardOnFile(const TempFolder& shop) {
  CopyExampleShop(shop);
  TempFolder elsewhere;
  BoardSession s(Local(shop, elsewhere.File("activity.log")));
  OrderAnswers order;
  order.answers[4] = kCard;
  std::string why;
  EXPECT_TRUE(PlaceOrder(s, order, &why)) << why;
  s.HangUp();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
  const std::string log = shop.Read("orders.log");
  EXPECT_NE(log.find(kCard.substr(15)), std::string::npos) << log;
  return log;
}

void ExpectNoCardShown(const BoardSession& s) {
  for (const char* group : kCardGroups) {
    EXPECT_EQ(s.Output().find(group), std::string::npos) << group << " reached the caller:\n" << s.ScreenDump();
  }
}

/// Every name under the folder, for a look at what a call created.
std::set<std::string> Names(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    names.insert(entry.path().string());
  }
  return names;
}

bool AtMainMenu(BoardSession& s) {
  if (!s.ReadUntilScreen("Press any key to continue...")) return false;
  s.Send(" ");
  return s.ReadUntilScreen("MINLEFT");
}

// What stands at the first item of department A, and whether its caller
// sees it. `refused` is the start of the reason standard error gives, ""
// for a file that is shown.
struct ShownCase {
  const char* what;
  void (*make)(const TempFolder& shop, const std::string& log);
  const char* item;     ///< the item's file as the configuration names it
  const char* refused;
};

// The log with a record cut inside its stamp line by a full disk before the
// real one: still the door's log, but it no longer opens as a record does,
// so only its device and inode tell it.
std::string CutFirst(const std::string& log) { return kRule + "\r\n 01-0" + log; }

void Replace(const std::string& path) { std::filesystem::remove(path); }

const ShownCase kShownCases[] = {
    {"the log by its name", [](const TempFolder&, const std::string&) {}, "orders.log", "it is the order log "},
    {"the log by another name",
     [](const TempFolder& shop, const std::string& log) {
       shop.Write("orders.log", CutFirst(log));
       Replace(shop.File("items/modem-2400.txt"));
       symlink(shop.File("orders.log").c_str(), shop.File("items/modem-2400.txt").c_str());
     },
     "items/modem-2400.txt", "it is the order log "},
    {"a hard link to the log",
     [](const TempFolder& shop, const std::string& log) {
       shop.Write("orders.log", CutFirst(log));
       Replace(shop.File("items/modem-2400.txt"));
       link(shop.File("orders.log").c_str(), shop.File("items/modem-2400.txt").c_str());
     },
     "items/modem-2400.txt", "it is the order log "},
    {"a side file by its name",
     [](const TempFolder& shop, const std::string& log) {
       shop.Write("orders.log.node7", CutFirst(log));
       chmod(shop.File("orders.log.node7").c_str(), 0600);
     },
     "orders.log.node7", "it is the order log's side file "},
    {"a numbered side file by another name",
     [](const TempFolder& shop, const std::string& log) {
       shop.Write("orders.log.node7.2", CutFirst(log));
       Replace(shop.File("items/modem-2400.txt"));
       symlink("../orders.log.node7.2", shop.File("items/modem-2400.txt").c_str());
     },
     "items/modem-2400.txt", "it is the order log's side file "},
    {"a copy of the log",
     [](const TempFolder& shop, const std::string& log) { shop.Write("items/modem-2400.txt", "\r\n" + log); },
     "items/modem-2400.txt", "it opens as an order record does"},
    {"a picture that starts with a row of asterisks",
     [](const TempFolder& shop, const std::string&) {
       shop.Write("items/modem-2400.txt", kRule + "\r\n   HERON 2400 - NOW ON SALE\r\n" + kRule + "\r\n");
     },
     "items/modem-2400.txt", ""},
};

TEST(UntrustedFilesE2eTest, AFileShownToCallersIsNeverAnOrderLog) {
  for (const ShownCase& c : kShownCases) {
    SCOPED_TRACE(c.what);
    TempFolder shop, elsewhere;
    const std::string log = ShopWithACardOnFile(shop);
    c.make(shop, log);
    shop.Write("vendaric.cfg", WithLine(shop.Read("vendaric.cfg"), 30, c.item));
    const std::string activity = elsewhere.File("activity.log");
    BoardSession s(Local(shop, activity));
    ASSERT_TRUE(AtMainMenu(s)) << s.ScreenDump() << s.Stderr();
    s.Send("A");
    ASSERT_TRUE(s.ReadUntilScreen("Modems & Communications")) << s.ScreenDump();
    s.Send("A");
    const std::string shown = std::filesystem::path(c.item).filename().string();
    if (*c.refused == '\0') {
      EXPECT_TRUE(s.ReadUntilScreen("HERON 2400 - NOW ON SALE")) << s.ScreenDump();
    } else {
      EXPECT_TRUE(s.ReadUntilScreen("Sorry, the file " + shown + " is not available.")) << s.ScreenDump();
    }
    s.Send(" ");
    ASSERT_TRUE(s.ReadUntilScreen("Heron 2400 External Modem")) << s.ScreenDump();
    s.HangUp();
    EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0);
    ExpectNoCardShown(s);
    const std::string said = std::string(c.item) + ": not shown to the caller: " + c.refused;
    const std::string err = s.Stderr(), activity_text = elsewhere.Read("activity.log");
    if (*c.refused == '\0') {
      EXPECT_EQ(err.find("not shown to the caller"), std::string::npos) << err;
      continue;
    }
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_NE(activity_text.find(said), std::string::npos) << activity_text;
  }
}

// Measured on the example shop: a line lost before the ordering section made
// the closing file the order log and the log a new file "0"; two lines lost
// made the log the introduction file. Now the ordering section is off: the
// caller gets the disabled form's text, the catalogue still opens, nothing
// is created, and standard error, the activity log and check say where.
TEST(UntrustedFilesE2eTest, AShopThatLostLinesBeforeTheOrderingFieldsTakesNoOrders) {
  const struct {
    const char* what;
    int first, last;  ///< the lines deleted
    int misfit_line;  ///< where the fields are first read out of place, in the shop as edited
  } cases[] = {
      {"the switch of department J's last item lost", 337, 337, 337},
      {"department J's last item's file and switch lost", 336, 337, 336},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder shop, elsewhere;
    const std::string log = ShopWithACardOnFile(shop);
    shop.Write("vendaric.cfg", WithoutLines(shop.Read("vendaric.cfg"), c.first, c.last));
    const std::set<std::string> before = Names(shop);
    const std::string activity = elsewhere.File("activity.log");
    BoardSession s(Local(shop, activity));
    ASSERT_TRUE(AtMainMenu(s)) << s.ScreenDump() << s.Stderr();
    s.Send("1");
    EXPECT_TRUE(s.ReadUntilScreen("Ordering section disabled by SysOp!!")) << s.ScreenDump();
    s.Send(" ");
    ASSERT_TRUE(s.ReadUntil([&] { return s.ScreenHas("MINLEFT") && !s.ScreenHas("disabled by SysOp"); }))
        << s.ScreenDump();
    // The catalogue still opens.
    s.Send("B");
    EXPECT_TRUE(s.ReadUntilScreen("Disks & Storage")) << s.ScreenDump();
    s.Send("1");
    EXPECT_TRUE(s.ReadUntilScreen("Ordering section disabled by SysOp!!")) << s.ScreenDump();
    s.HangUp();
    EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0);
    ExpectNoCardShown(s);
    EXPECT_FALSE(s.ScreenHas("Do you want to continue")) << s.ScreenDump();
    EXPECT_EQ(Names(shop), before);
    EXPECT_EQ(shop.Read("orders.log"), log);

    const std::string said = "ordering off: vendaric.cfg: the fields most likely moved at line " +
                             std::to_string(c.misfit_line) + ", before the ordering fields";
    EXPECT_NE(s.Stderr().find("vendaric: " + said), std::string::npos) << s.Stderr();
    EXPECT_NE(elsewhere.Read("activity.log").find(said), std::string::npos) << elsewhere.Read("activity.log");

    DoorLaunch launch;
    launch.stdio = DoorLaunch::Stdio::Pipes;
    launch.cwd = shop.Path();
    launch.args = {"check", "vendaric.cfg"};
    BoardSession check(launch);
    EXPECT_EQ(check.WaitExit(milliseconds(10000)), 1);
    EXPECT_NE(check.Output().find("line " + std::to_string(c.misfit_line) +
                                  ": the ordering section is off: the fields most likely moved at line " +
                                  std::to_string(c.misfit_line)),
              std::string::npos)
        << check.Output();
  }
}

// The order log named as the closing file: a caller who orders would be
// shown every card after saving. The shop takes no orders and says why.
TEST(UntrustedFilesE2eTest, AnOrderLogThatIsTheClosingFileTakesNoOrders) {
  TempFolder shop, elsewhere;
  const std::string log = ShopWithACardOnFile(shop);
  shop.Write("vendaric.cfg", WithLine(shop.Read("vendaric.cfg"), 340, "./orders.log"));
  BoardSession s(Local(shop, elsewhere.File("activity.log")));
  ASSERT_TRUE(AtMainMenu(s)) << s.ScreenDump() << s.Stderr();
  s.Send("1");
  EXPECT_TRUE(s.ReadUntilScreen("Ordering section disabled by SysOp!!")) << s.ScreenDump();
  s.HangUp();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0);
  ExpectNoCardShown(s);
  EXPECT_EQ(shop.Read("orders.log"), log);
  const std::string said = "ordering off: vendaric.cfg: the order log at line 341 is the same file as the order "
                           "closing file at line 340, which callers are shown";
  EXPECT_NE(s.Stderr().find("vendaric: " + said), std::string::npos) << s.Stderr();
  EXPECT_NE(elsewhere.Read("activity.log").find(said), std::string::npos) << elsewhere.Read("activity.log");
}

}  // namespace
}  // namespace vendaric

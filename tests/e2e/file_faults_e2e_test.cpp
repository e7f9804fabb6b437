// The files a careless sysop or a broken board leaves the door: an order log
// replaced by a folder, a FIFO or a link, a log cut by a file-size limit, an
// item file replaced by a FIFO or a device, and a drop file rewritten while
// doors start. Each is reported or passed over at once, never waited on,
// never written through, and the log keeps only whole records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/order_log_records.h"
#include "support/pty_session.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

const std::string kRule(74, '*');

// From the opening screen into the order form, up to its first question (or
// the report that the log cannot be used).
void OpenTheForm(BoardSession& s) {
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilScreen("MINLEFT")) << s.ScreenDump();
  s.Send("1");
  ASSERT_TRUE(s.ReadUntilScreen("Do you want to continue [y/N]?")) << s.ScreenDump();
  s.Send("y\r");
}

// The six answers and the save, from the first question to the closing file.
bool AnswerAndSave(BoardSession& s) {
  if (!s.ReadUntilScreen("Your full name for shipping:")) return false;
  for (const char* answer :
       {"Ada\r", "555-0100\r", "1 Main St\r", "HT\r", "4111111111111111\r", "12/27\r", "y\r"}) {
    s.Send(answer);
  }
  return s.ReadUntilScreen("Thank you for your order!");
}

// What stands where the log should be, and what the door must make of it.
struct LogCase {
  const char* name;
  void (*make)(const TempFolder& folder, const std::string& log);
  int status;  ///< 0: the order is saved; else the report's error number
  /// What must hold of the folder afterwards (the replacement left as it was).
  bool (*left)(const TempFolder& folder, const std::string& log);
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

bool IsType(const std::string& path, std::filesystem::file_type type) {
  return std::filesystem::symlink_status(path).type() == type;
}

const LogCase kLogCases[] = {
    {"AFolder",
     [](const TempFolder&, const std::string& log) { std::filesystem::create_directory(log); }, 75,
     [](const TempFolder&, const std::string& log) {
       return IsType(log, std::filesystem::file_type::directory) && std::filesystem::is_empty(log);
     }},
    {"AFifo", [](const TempFolder&, const std::string& log) { mkfifo(log.c_str(), 0600); }, 75,
     [](const TempFolder&, const std::string& log) {
       return IsType(log, std::filesystem::file_type::fifo);
     }},
    {"ALinkToNothing",
     [](const TempFolder& folder, const std::string& log) {
       symlink(folder.File("elsewhere").c_str(), log.c_str());
     },
     53,
     [](const TempFolder& folder, const std::string&) {
       return !std::filesystem::exists(folder.File("elsewhere"));
     }},
    {"ALinkLoop",
     [](const TempFolder&, const std::string& log) { symlink(log.c_str(), log.c_str()); }, 75,
     [](const TempFolder&, const std::string& log) {
       return IsType(log, std::filesystem::file_type::symlink);
     }},
    {"ALinkToAFileOthersCanRead",
     [](const TempFolder& folder, const std::string& log) {
       folder.Write("notes.txt", "the sysop's notes\r\n");
       chmod(folder.File("notes.txt").c_str(), 0644);
       symlink(folder.File("notes.txt").c_str(), log.c_str());
     },
     70,
     [](const TempFolder& folder, const std::string&) {
       return folder.Read("notes.txt") == "the sysop's notes\r\n";
     }},
    {"ALinkToAPrivateFile",
     [](const TempFolder& folder, const std::string& log) {
       folder.Write("private.log", "");
       chmod(folder.File("private.log").c_str(), 0600);
       symlink(folder.File("private.log").c_str(), log.c_str());
     },
     0,
     [](const TempFolder& folder, const std::string& log) {
       std::string fault;
       const auto records = ReadOrderLog(folder.Read("private.log"), &fault);
       return IsType(log, std::filesystem::file_type::symlink) && fault.empty() &&
              records.size() == 1 && records[0].kind == LogRecord::Kind::Saved;
     }},
};

class LogFaultE2eTest : public testing::TestWithParam<LogCase> {};

TEST_P(LogFaultE2eTest, IsReportedBeforeTheFirstQuestionOrUsedAsIs) {
  const LogCase& c = GetParam();
  TempFolder folder;
  SweepShop(folder);
  const std::string log = folder.File("orders.log");
  c.make(folder, log);
  SweepDoor door(Transport::Pty, folder);
  BoardSession& s = door.Session();
  OpenTheForm(s);
  if (c.status == 0) {
    ASSERT_TRUE(AnswerAndSave(s)) << s.ScreenDump();
    s.HangUp();
  } else {
    EXPECT_TRUE(s.ReadUntilScreen("Error # " + std::to_string(c.status) + " in line 1123."))
        << s.ScreenDump();
    EXPECT_FALSE(s.ScreenHas("Your full name for shipping:"));
  }
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), c.status) << s.Stderr();
  EXPECT_TRUE(c.left(folder, log));
}

INSTANTIATE_TEST_SUITE_P(LogReplaced, LogFaultE2eTest, testing::ValuesIn(kLogCases),
                         [](const testing::TestParamInfo<LogCase>& info) {
                           return std::string(info.param.name);
                         });

// A size limit cuts a record; the next door, without the limit, starts its
// record on a line of its own after the cut one.
TEST(LogCutE2eTest, AFileSizeLimitEndsWithErrorSixtyOneAndTheNextRecordStandsAlone) {
  TempFolder folder;
  SweepShop(folder);
  const std::string log = folder.File("orders.log");
  // An earlier record, so that the next one crosses the limit of one block of
  // 512 bytes (the unit of /bin/sh's ulimit).
  const std::string earlier =
      kRule + "\r\n 12-22-2026 / (09:30:00)  | Grace Hopper\r\n Phone: 555-0199\r\n \r\n" +
      "Call ended before the order was saved...\r\n" + kRule + "\r\n";
  folder.Write("orders.log", earlier);
  chmod(log.c_str(), 0600);
  {
    SweepDoor door(Transport::Pty, folder, {}, VtermScreen::Wire::Cp437,
                   {"/bin/sh", "-c", "ulimit -f 1; exec \"$0\" \"$@\""});
    BoardSession& s = door.Session();
    OpenTheForm(s);
    AnswerAndSave(s);
    EXPECT_TRUE(s.ReadUntilScreen("Error # 61 in line")) << s.ScreenDump();
    EXPECT_EQ(s.WaitExit(milliseconds(10000)), 61) << s.Stderr();
  }
  const std::string cut = folder.Read("orders.log");
  ASSERT_EQ(cut.size(), 512u);
  ASSERT_EQ(cut.substr(0, earlier.size()), earlier);
  {
    SweepDoor door(Transport::Pty, folder);
    BoardSession& s = door.Session();
    OpenTheForm(s);
    ASSERT_TRUE(AnswerAndSave(s)) << s.ScreenDump();
    s.HangUp();
    EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
  }
  const std::string both = folder.Read("orders.log");
  ASSERT_EQ(both.substr(0, cut.size()), cut);
  std::string rest = both.substr(cut.size());
  // The cut line gets the line end it lacks, then a whole record follows.
  const std::string joint = cut.back() == '\n' ? "" : cut.back() == '\r' ? "\n" : "\r\n";
  ASSERT_EQ(rest.substr(0, joint.size() + kRule.size()), joint + kRule);
  rest = rest.substr(joint.size());
  std::string fault;
  const std::vector<LogRecord> records = ReadOrderLog(rest, &fault);
  EXPECT_EQ(fault, "") << rest;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, LogRecord::Kind::Saved);
}

// An item file that is no plain file: the caller is told it is not
// available, at once, and the menu goes on.
struct ItemCase {
  const char* name;
  void (*make)(const std::string& item);
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

const ItemCase kItemCases[] = {
    {"AFifo", [](const std::string& item) { mkfifo(item.c_str(), 0644); }},
    {"ALinkToADevice", [](const std::string& item) { symlink("/dev/zero", item.c_str()); }},
    {"ALinkToATerminal", [](const std::string& item) { symlink("/dev/tty", item.c_str()); }},
};

class ItemFaultE2eTest : public testing::TestWithParam<ItemCase> {};

TEST_P(ItemFaultE2eTest, IsNotAvailableAndTheMenuGoesOn) {
  TempFolder folder;
  SweepShop(folder);
  const std::string item = folder.File("items/modem-2400.txt");
  std::filesystem::remove(item);
  GetParam().make(item);
  SweepDoor door(Transport::Pty, folder);
  BoardSession& s = door.Session();
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilScreen("MINLEFT")) << s.ScreenDump();
  s.Send("A");
  ASSERT_TRUE(s.ReadUntilScreen("Modems & Communications")) << s.ScreenDump();
  s.Send("A");
  EXPECT_TRUE(s.ReadUntilScreen("Sorry, the file modem-2400.txt is not available."))
      << s.ScreenDump();
  s.Send(" ");
  s.Send("Q");
  EXPECT_TRUE(s.ReadUntilScreen("Ordering Section")) << s.ScreenDump();
  s.HangUp();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
}

INSTANTIATE_TEST_SUITE_P(ItemReplaced, ItemFaultE2eTest, testing::ValuesIn(kItemCases),
                         [](const testing::TestParamInfo<ItemCase>& info) {
                           return std::string(info.param.name);
                         });

// The board rewrites DOOR.SYS for two callers, in place and in pieces, while
// doors start one after another: each door starts on the file it read, or
// reports the half-written file; none waits or crashes.
TEST(DropFileFaultE2eTest, AFileRewrittenWhileDoorsStartIsReadWholeOrReported) {
  TempFolder folder;
  SweepShop(folder);
  const std::string callers[] = {SampleDoorSys("Ada Lovelace", "555-0100", 60),
                                 SampleDoorSys("Grace Hopper", "555-0199", 45)};
  std::atomic<bool> done{false};
  std::thread board([&] {
    for (std::size_t round = 0; !done; ++round) {
      const std::string& text = callers[round % 2];
      const std::size_t half = text.size() / 2;
      // Truncated, then written in two pieces: a reader may meet any of these.
      WriteFileBytes(folder.File("DOOR.SYS"), text.substr(0, half));
      WriteFileBytes(folder.File("DOOR.SYS"), text);
      std::this_thread::sleep_for(milliseconds(2));
    }
  });
  int started = 0;
  for (int run = 0; run < 60 && (run < 12 || started == 0); ++run) {
    SweepDoor door(Transport::Pty, folder);
    BoardSession& s = door.Session();
    if (!s.ReadUntilScreen("Press any key to continue...")) {
      // A file caught half written ends before its core lines: reported.
      const int status = s.WaitExit(milliseconds(10000));
      EXPECT_TRUE(status == 62 || status == 63) << status << "\n" << s.Stderr();
      continue;
    }
    ++started;
    s.Send(" ");
    s.HangUp();
    EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
  }
  done = true;
  board.join();
  EXPECT_GT(started, 0);
}

}  // namespace
}  // namespace vendaric

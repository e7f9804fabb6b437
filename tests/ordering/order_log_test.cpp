// The order log read back from the file: records byte for byte, appending on
// a line of its own, the file's mode, links and files that are no log, waiting
// for another node's lock at the end, failures that reach the trap, a record
// whose door ended mid-form, and sixteen nodes at once.
#include "ordering/order_form.h"
#include "ordering/order_log.h"
#include "ordering/order_log_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/order_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

const std::string kRule(74, '*');
const std::string kStamp = " 12-22-2026 / (09:30:00)  | Ada Lovelace";
const std::string kPhone = " Phone: 555-0100";
const std::string kEarlierRecord = kRule + "\r\n an earlier record\r\n" + kRule + "\r\n";

std::vector<std::string> Header(const std::string& stamp = kStamp, const std::string& phone = kPhone) {
  return {kRule, stamp, phone, " "};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A log the sysop already has: a private file, as the door creates it.
void WritePrivateLog(const std::string& path, const std::string& bytes) {
  WriteFileBytes(path, bytes);
  chmod(path.c_str(), 0600);
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Another node's hold on the log.
int HoldLock(const std::string& path) {
  const int fd = HoldFileLock(path);
  if (fd < 0) ADD_FAILURE() << "cannot lock " << path;
  return fd;
}

bool LockIsFree(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// One question of free text; the keys go on, answer, save (or not), a key for the pause.
template <typename Kit>
void OneQuestion(OrderSession<Kit>& s, const std::string& prompt = "Your name?") {
  s.config.QuestionCount = 1;
  s.SetQuestion(1, prompt, "40");
}

TEST(OrderRecord, AbortedRecordIsSixLinesByteForByte) {
  OrderSession<> s;
  OneQuestion(s);
  s.kit.keys = {"y", "Bob", "n"};
  EXPECT_FALSE(s.Run());
  EXPECT_EQ(ReadFileBytes(s.config.OrderLogFile),
            kRule + "\r\n" + kStamp + "\r\n" + kPhone + "\r\n \r\nAborted by user...\r\n" + kRule + "\r\n");
}

TEST(OrderRecord, SavedRecordWithOneQuestionIsSevenLines) {
  OrderSession<> s;
  OneQuestion(s);
  s.kit.keys = {"y", "Bob", "Y", " "};
  EXPECT_FALSE(s.Run());
  EXPECT_EQ(ReadFileBytes(s.config.OrderLogFile),
            kRule + "\r\n" + kStamp + "\r\n" + kPhone + "\r\n \r\nYour name?\r\nBob\r\n" + kRule + "\r\n");
}

TEST(OrderRecord, SavedRecordWithTwentyQuestionsIsFortyFiveLines) {
  OrderSession<> s;
  s.config.QuestionCount = 20;
  s.kit.keys = {"y"};
  std::vector<std::string> expected = Header();
  for (int q = 1; q <= 20; ++q) {
    s.SetQuestion(q, "Question " + std::to_string(q), "60");
    s.kit.keys.push_back("Answer " + std::to_string(q));
    expected.push_back("Question " + std::to_string(q));
    expected.push_back("Answer " + std::to_string(q));
  }
  expected.push_back(kRule);
  s.kit.keys.insert(s.kit.keys.end(), {"y", " "});
  EXPECT_FALSE(s.Run());
  const auto lines = s.LogLines();
  EXPECT_EQ(lines.size(), 45u);
  EXPECT_EQ(lines, expected);
}

TEST(OrderRecord, EmptyTextsStillGiveTheirLines) {
  OrderSession<> s;
  OneQuestion(s, "");
  s.vars.CallerName.clear();
  s.vars.CallerPhone.clear();
  s.kit.keys = {"y", "", "y", " "};
  EXPECT_FALSE(s.Run());
  EXPECT_EQ(ReadFileBytes(s.config.OrderLogFile),
            kRule + "\r\n 12-22-2026 / (09:30:00)  | \r\n Phone: \r\n \r\n\r\n\r\n" + kRule + "\r\n");
}

TEST(OrderRecord, LinesAreWrittenAsTheyStand) {
  // CP437 bytes, quotes and commas pass untouched; nothing is trimmed or padded.
  OrderSession<> s;
  OneQuestion(s, "  \"Ship to\", please:  ");
  s.vars.CallerName = "J\x81rgen M\x94ller";
  s.kit.keys = {"y", "12 Main St, Apt \"B\" ", "y", " "};
  EXPECT_FALSE(s.Run());
  EXPECT_EQ(s.LogLines(), Join(Header(" 12-22-2026 / (09:30:00)  | J\x81rgen M\x94ller"),
                               {"  \"Ship to\", please:  ", "12 Main St, Apt \"B\" ", kRule}));
}

// Every line read moves the clock on by a minute, so a stamp taken at the save
// question (or a second time) would show a later time.
class MinuteKit : public FakeDoorKit {
 public:
  using FakeDoorKit::FakeDoorKit;
  using FakeDoorKit::InputLine;
  void InputLine(std::int16_t max_length) override {
    FakeDoorKit::InputLine(max_length);
    clock.Advance(std::chrono::minutes(1));
  }
};

TEST(OrderRecord, TwoVisitsWriteTwoRecordsWithTheirOwnStampsAndAnswers) {
  OrderSession<MinuteKit> s;
  s.config.QuestionCount = 2;
  s.SetQuestion(1, "Item?", "40");
  s.SetQuestion(2, "Card?", "106");
  s.kit.keys = {"y", "Lamp", "59", "y", " "};
  EXPECT_FALSE(s.Run());
  s.kit.clock.Advance(std::chrono::hours(2) + std::chrono::seconds(5));
  s.kit.keys = {"Y", "Rug", "19", "y", " "};
  EXPECT_FALSE(s.Run());
  // Stamped when the caller agreed to go on: one minute after the start.
  const auto first = Join(Header(" 12-22-2026 / (09:31:00)  | Ada Lovelace"),
                          {"Item?", "Lamp", "Card?", "59!!! - OK", kRule});
  const auto second = Join(Header(" 12-22-2026 / (11:35:05)  | Ada Lovelace"),
                           {"Item?", "Rug", "Card?", "19!!! - ERROR IN CARD NUMBER", kRule});
  EXPECT_EQ(s.LogLines(), Join(first, second));
}

TEST(OrderRecord, StampShowsMonthDayYearAndTwoDigitTime) {
  struct StampCase {
    LocalDateTime at;
    const char* stamp;
  };
  const StampCase cases[] = {
      {{2027, 3, 4, 5, 6, 7}, " 03-04-2027 / (05:06:07)  | Ada Lovelace"},
      {{1999, 12, 31, 23, 59, 59}, " 12-31-1999 / (23:59:59)  | Ada Lovelace"},
      {{2000, 1, 1, 0, 0, 0}, " 01-01-2000 / (00:00:00)  | Ada Lovelace"},
  };
  for (const StampCase& c : cases) {
    OrderSession<> s;
    OneQuestion(s);
    s.kit.clock.SetLocal(c.at);
    s.kit.keys = {"y", "Bob", "n"};
    EXPECT_FALSE(s.Run());
    const auto lines = s.LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.stamp);
  }
}

TEST(OrderLogFile, ARecordAlwaysStartsOnALineOfItsOwn) {
  // What the log held, and what goes before the record so that its rule line
  // stands alone: a last line cut by a full disk or left by an editor gets
  // its line end first; a cut CR LF only lacks its LF. Every such log reads
  // as order records, so it takes the next one.
  struct Ending {
    const char* what;
    std::string earlier;
    std::string between;
  };
  const Ending endings[] = {
      {"an empty log", "", ""},
      {"a whole record", kRule + "\r\n earlier record\r\n" + kRule + "\r\n", ""},
      {"a line ended by LF alone", kRule + "\r\n a note\n", ""},
      {"a last line without a line end", kRule + "\r\n Daytime telepho", "\r\n"},
      {"a line end cut after its CR", kRule + "\r\n a note\r", "\n"},
      // Logs of earlier versions, as they may be found: each reads as order records.
      {"a last record cut by a full disk", kRule + "\r\n x\r\n" + kRule + "\r\n" + kRule + "\r\n Phone: 5",
       "\r\n"},
      {"its only record cut inside the rule", kRule.substr(0, 20), "\r\n"},
      {"line ends before the first record", "\r\n" + kRule + "\r\n x\r\n" + kRule + "\r\n", ""},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.what);
    OrderSession<> s;
    OneQuestion(s);
    WritePrivateLog(s.config.OrderLogFile, e.earlier);
    s.kit.keys = {"y", "Bob", "n"};
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(ReadFileBytes(s.config.OrderLogFile),
              e.earlier + e.between + kRule + "\r\n" + kStamp + "\r\n" + kPhone +
                  "\r\n \r\nAborted by user...\r\n" + kRule + "\r\n");
  }
}

TEST(OrderLogFile, IsCreatedForItsOwnerOnlyAndAPrivateModeIsKept) {
  const mode_t old_mask = umask(0);
  for (const mode_t existing : {mode_t{0}, mode_t{0600}, mode_t{0620}}) {
    SCOPED_TRACE(existing);
    OrderSession<> s;
    OneQuestion(s);
    if (existing != 0) {
      WriteFileBytes(s.config.OrderLogFile, "");
      chmod(s.config.OrderLogFile.c_str(), existing);
    }
    s.kit.keys = {"y", "4111111111111111", "n"};
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(ModeOf(s.config.OrderLogFile), existing == 0 ? 0600u : existing);
    EXPECT_EQ(s.LogLines(), Join(Header(), {"Aborted by user...", kRule}));
  }
  umask(old_mask);
}

// The sysop rotates the log while the caller answers the question.
class RotatingKit : public FakeDoorKit {
 public:
  using FakeDoorKit::FakeDoorKit;
  using FakeDoorKit::InputLine;
  std::string log, rotated_to;  ///< rotated_to empty: the log is deleted
  void InputLine(std::int16_t max_length) override {
    if (++lines == 2) {
      if (rotated_to.empty()) {
        unlink(log.c_str());
      } else {
        rename(log.c_str(), rotated_to.c_str());
      }
    }
    FakeDoorKit::InputLine(max_length);
  }

 private:
  int lines = 0;
};

TEST(OrderLogFile, ALogRotatedDuringTheFormGetsNoRecordTheNewLogDoes) {
  for (const bool keep_old : {true, false}) {
    SCOPED_TRACE(keep_old ? "moved aside" : "deleted");
    OrderSession<RotatingKit> s;
    OneQuestion(s);
    const std::string earlier = kRule + "\r\n an earlier order\r\n";
    WritePrivateLog(s.config.OrderLogFile, earlier);
    s.kit.log = s.config.OrderLogFile;
    if (keep_old) s.kit.rotated_to = s.folder.File("orders.log.1");
    s.kit.keys = {"y", "Bob", "y", " "};
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(s.LogLines(), Join(Header(), {"Your name?", "Bob", kRule}));
    EXPECT_EQ(ModeOf(s.config.OrderLogFile), 0600u);
    if (keep_old) {
      EXPECT_EQ(ReadFileBytes(s.kit.rotated_to), earlier);
    }
  }
}

// Where the configured log name leads, and what the door makes of it.
struct LinkCase {
  const char* what;
  // Sets the folder up; the configured name is always the folder's orders.log.
  void (*arrange)(const TempFolder& folder);
  int error;  ///< 0: the record goes to the link's target
  const char* stderr_text;
};

const LinkCase kLinkCases[] = {
    {"a sysop's link to a private log elsewhere",
     [](const TempFolder& f) {
       mkdir(f.File("private").c_str(), 0700);
       WritePrivateLog(f.File("private/target.log"), "");
       if (symlink("private/target.log", f.File("orders.log").c_str()) != 0) ADD_FAILURE();
     },
     0, ""},
    {"a link to a file that others can read",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("target.log"), "kept\r\n");
       chmod(f.File("target.log").c_str(), 0644);
       if (symlink("target.log", f.File("orders.log").c_str()) != 0) ADD_FAILURE();
     },
     70, "can be read by others (mode 0644)"},
    {"a plain log that its group can read",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("orders.log"), "kept\r\n");
       chmod(f.File("orders.log").c_str(), 0640);
     },
     70, "can be read by others (mode 0640)"},
    {"a dangling link: its target is not created",
     [](const TempFolder& f) {
       if (symlink("target.log", f.File("orders.log").c_str()) != 0) ADD_FAILURE();
     },
     53, ""},
};

class OrderLogLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OrderLogLink, CardNumbersGoOnlyToAPrivatePlainFile) {
  const LinkCase& c = GetParam();
  OrderSession<> s;
  OneQuestion(s);
  c.arrange(s.folder);
  const std::string target = s.folder.File("target.log");
  const std::string before = ReadFileBytes(target);
  s.kit.keys = {"y", "4111111111111111", "y", " "};
  testing::internal::CaptureStderr();
  const auto exited = s.Run();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the log itself prints nothing
  std::string reported;  // the sysop's screen
  for (const std::string& line : s.kit.local_lines) reported += line + "\n";
  if (c.error == 0) {
    EXPECT_FALSE(exited);
    EXPECT_EQ(SplitCrLfLines(ReadFileBytes(s.folder.File("private/target.log"))),
              Join(Header(), {"Your name?", "4111111111111111", kRule}));
    EXPECT_EQ(ModeOf(s.folder.File("private/target.log")), 0600u);
    EXPECT_EQ(reported, "");
    return;
  }
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exit_code, c.error);
  EXPECT_EQ(s.kit.CallsOf("ShowLine").back().text, "Error # " + std::to_string(c.error) + " in line 1123.");
  EXPECT_EQ(s.kit.CallsOf("InputLine").size(), 1u);  // refused before the first question
  EXPECT_EQ(ReadFileBytes(target), before);
  if (c.error == 53) {
    EXPECT_FALSE(Exists(target));
  }
  if (*c.stderr_text != '\0') {
    EXPECT_NE(reported.find(s.config.OrderLogFile), std::string::npos) << reported;
    EXPECT_NE(reported.find(c.stderr_text), std::string::npos) << reported;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OrderLogLink, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(OrderLogFile, TheSysopsCheckSeesALogOthersCanRead) {
  TempFolder folder;
  const std::string log = folder.File("orders.log");
  auto fault = [](const std::string& path) { return JudgeOrderLog(OrderLogFactsAt(path)).fault; };
  EXPECT_EQ(fault(log), OrderLogFault::None);  // no log yet: the door creates it
  const mode_t old_mask = umask(0);
  struct ModeCase {
    mode_t mode;
    bool readable;
  };
  for (const ModeCase& c : {ModeCase{0600, false}, ModeCase{0620, false}, ModeCase{0640, true},
                            ModeCase{0604, true}, ModeCase{0444, true}}) {
    WriteFileBytes(log, "");
    chmod(log.c_str(), c.mode);
    const OrderLogFacts facts = OrderLogFactsAt(log);
    EXPECT_EQ(facts.mode & 07777, c.mode);
    EXPECT_EQ(JudgeOrderLog(facts).fault == OrderLogFault::ReadableByOthers, c.readable) << std::oct << c.mode;
  }
  // Through a link, the target's mode counts.
  const std::string link = folder.File("link.log");
  ASSERT_EQ(symlink("orders.log", link.c_str()), 0);
  EXPECT_EQ(fault(link), OrderLogFault::ReadableByOthers);
  umask(old_mask);
}

// Another node holds the log; it lets go at the chosen Delay (0: never).
class LockedLogKit : public FakeDoorKit {
 public:
  using FakeDoorKit::FakeDoorKit;
  int other_node = -1;
  int release_at = 0;
  int delays = 0;
  void Delay(double seconds) override {
    FakeDoorKit::Delay(seconds);
    if (++delays == release_at) {
      close(other_node);
      other_node = -1;
    }
  }
  ~LockedLogKit() override {
    if (other_node >= 0) close(other_node);
  }
};

TEST(OrderLogLock, TheCallerAnswersUnlockedAndALockHeldAtTheEndIsWaitedFor) {
  // Another node holds the log from the start: the questions are asked all
  // the same, and only the one write at the end waits for the lock, in
  // pauses of a few milliseconds, not the trap's seconds.
  OrderSession<LockedLogKit> s;
  OneQuestion(s);
  s.kit.other_node = HoldLock(s.config.OrderLogFile);
  s.kit.release_at = 3;
  s.vars.ErrorRetries = 48;  // counted by earlier steps; the wait is no retry of the trap's
  s.kit.keys = {"y", "Bob", "y", " "};
  EXPECT_FALSE(s.Run());
  const auto delays = s.kit.CallsOf("Delay");
  ASSERT_EQ(delays.size(), 3u);
  for (const auto& d : delays) {
    EXPECT_GE(d.number, 0.001);
    EXPECT_LE(d.number, 0.004);
  }
  EXPECT_EQ(s.vars.ErrorRetries, 48);
  EXPECT_NE(s.vars.ExpectedError, 70);  // the announcement does not outlive the wait
  EXPECT_EQ(s.LogLines(), Join(Header(), {"Your name?", "Bob", kRule}));
  // A wait too short for the caller to see is not announced.
  for (const auto& call : s.kit.CallsOf("ShowLine")) EXPECT_NE(call.text, kOrderWaitLine);
  EXPECT_FALSE(Exists(OrderSideFileName(s.config.OrderLogFile, 0)));
  // Every line was read before the first wait; the closing file only after the record.
  const std::size_t first_delay = FindCall(s.kit, "Delay");
  std::size_t last_input = 0;
  for (std::size_t i = 0; i < s.kit.calls.size(); ++i) {
    if (s.kit.calls[i].op == "InputLine") last_input = i;
  }
  EXPECT_EQ(s.kit.CallsOf("InputLine").size(), 3u);
  EXPECT_LT(last_input, first_delay);
  EXPECT_LT(first_delay, FindCall(s.kit, "ShowFile", FindCall(s.kit, "InputLine") + 1));
  EXPECT_TRUE(LockIsFree(s.config.OrderLogFile));
}

TEST(OrderLogLock, AWaitLongerThanASecondIsToldOnceAndTheRecordStillGoesToTheLog) {
  OrderSession<LockedLogKit> s;
  OneQuestion(s);
  s.kit.other_node = HoldLock(s.config.OrderLogFile);
  s.kit.release_at = 2000;  // about five seconds of pauses
  s.kit.keys = {"y", "Bob", "y", " "};
  EXPECT_FALSE(s.Run());
  int told = 0;
  for (const auto& call : s.kit.CallsOf("ShowLine")) told += call.text == kOrderWaitLine;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(s.LogLines(), Join(Header(), {"Your name?", "Bob", kRule}));
  EXPECT_FALSE(Exists(OrderSideFileName(s.config.OrderLogFile, 0)));
}

TEST(OrderLogLock, ALogLockedPastTheDeadlineSendsTheWholeRecordToTheSideFileThenEndsTheDoor) {
  struct End {
    const char* save_answer;
    const char* location;
    std::vector<std::string> closing;
  };
  // A declined order kept aside is never announced to the caller as saved.
  for (const End& end : {End{"y", "9795", {"Your name?", "Bob", kRule}},
                         End{"n", "972", {"Aborted by user...", kRule}}}) {
    SCOPED_TRACE(end.save_answer);
    OrderSession<LockedLogKit> s;
    OneQuestion(s);
    s.kit.node = 7;
    const std::string earlier = kRule + "\r\n kept as it was\r\n";
    WritePrivateLog(s.config.OrderLogFile, earlier);
    s.kit.other_node = HoldLock(s.config.OrderLogFile);
    s.kit.keys = {"y", "Bob", end.save_answer, " "};
    const auto exited = s.Run();
    ASSERT_TRUE(exited);
    EXPECT_EQ(exited->exit_code, 70);
    // The wait lasted the deadline on the kit's clock, and no longer.
    const Millis waited = s.kit.clock.Now();
    EXPECT_GE(waited, Millis(10000));
    EXPECT_LT(waited, Millis(10100));
    // Told once, not at every try, why the screen waits; then where the order went.
    int told = 0;
    for (const auto& call : s.kit.CallsOf("ShowLine")) told += call.text == kOrderWaitLine;
    EXPECT_EQ(told, 1);
    const bool saved = end.save_answer == std::string("y");
    std::vector<std::string> shown = {"Permission denied. (File Error)",
                                      "Please notify SysOp: Program failure in Main Module of Vendaric.",
                                      std::string("Error # 70 in line ") + end.location + "."};
    if (saved) shown.insert(shown.begin(), std::string(kOrderSavedAsideLine));
    EXPECT_EQ(s.ShownFrom(saved ? std::string(kOrderSavedAsideLine) : shown[0]), shown);
    if (!saved) {
      for (const auto& call : s.kit.CallsOf("ShowLine")) EXPECT_NE(call.text, kOrderSavedAsideLine);
    }
    // The other node never lets go, so nothing is written beside its hold;
    // the node's side file holds the whole record, privately.
    EXPECT_EQ(ReadFileBytes(s.config.OrderLogFile), earlier);
    const std::string side = s.folder.File("orders.log.node7");
    EXPECT_EQ(SplitCrLfLines(ReadFileBytes(side)), Join(Header(), end.closing));
    EXPECT_EQ(ModeOf(side), 0600u);
    // The sysop's screen names the side file.
    ASSERT_EQ(s.kit.local_lines.size(), 1u);
    EXPECT_EQ(s.kit.local_lines[0], "vendaric: " + s.config.OrderLogFile +
                                        ": locked by another node or program for 10 s; the order was saved to " +
                                        side);
  }
}

TEST(OrderLogLock, ASecondRecordSentAsideFollowsTheFirstOnItsOwnLines) {
  OrderSession<LockedLogKit> s;
  OneQuestion(s);
  const std::string side = OrderSideFileName(s.config.OrderLogFile, 0);
  const std::string first = kRule + "\r\n an earlier record, cut";  // no line end
  WritePrivateLog(side, first);
  s.kit.other_node = HoldLock(s.config.OrderLogFile);
  s.kit.keys = {"y", "Bob", "y", " "};
  ASSERT_TRUE(s.Run());
  EXPECT_EQ(ReadFileBytes(side), first + "\r\n" + OrderLogBytes(Join(Header(), {"Your name?", "Bob", kRule})));
}

// Which side file takes the record when LOG.nodeN cannot: the first
// LOG.nodeN.K that is missing or qualifies, every other file left as it was.
TEST(OrderLogLock, ASideFileThatCannotBeUsedIsPassedOverForTheFirstUsableNumberedOne) {
  struct SideCase {
    const char* what;
    void (*arrange)(const std::string& side);  ///< given LOG.node0
    const char* chosen;                        ///< the file that takes the record
    bool held_a_record;                        ///< the chosen file held kEarlierRecord
    const char* why;                           ///< the note's words on LOG.node0
  };
  const SideCase cases[] = {
      {"a group-writable file",
       [](const std::string& side) {
         WritePrivateLog(side, "");
         chmod(side.c_str(), 0620);
       },
       ".node0.1", false, "its mode is 0620, not 0600"},
      {"numbered files planted too, the first missing one is taken",
       [](const std::string& side) {
         EXPECT_EQ(symlink("/dev/null", side.c_str()), 0);
         EXPECT_EQ(mkdir((side + ".1").c_str(), 0700), 0);
         WritePrivateLog(side + ".2", "a letter\r\n");
       },
       ".node0.3", false, "a link"},
      {"a numbered side file already there takes the next record at its end",
       [](const std::string& side) {
         WritePrivateLog(side, "a letter\r\n");
         WritePrivateLog(side + ".1", kEarlierRecord);
       },
       ".node0.1", true, "not an order log"},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.what);
    OrderSession<LockedLogKit> s;
    OneQuestion(s);
    const std::string side = OrderSideFileName(s.config.OrderLogFile, 0);
    c.arrange(side);
    std::vector<std::pair<std::string, std::string>> before;
    for (const char* name : {"", ".1", ".2"}) before.push_back({side + name, WhatStands(side + name)});
    s.kit.other_node = HoldLock(s.config.OrderLogFile);
    s.kit.keys = {"y", "Bob", "y", " "};
    const auto exited = s.Run();
    ASSERT_TRUE(exited);
    EXPECT_EQ(exited->exit_code, 70);
    EXPECT_EQ(s.ShownFrom(std::string(kOrderSavedAsideLine)).size(), 4u);
    const std::string chosen = s.config.OrderLogFile + c.chosen;
    const std::string record = OrderLogBytes(Join(Header(), {"Your name?", "Bob", kRule}));
    EXPECT_EQ(ReadFileBytes(chosen), (c.held_a_record ? kEarlierRecord : "") + record);
    EXPECT_EQ(ModeOf(chosen), 0600u);
    for (const auto& [name, bytes] : before) {
      if (name != chosen) {
        EXPECT_EQ(WhatStands(name), bytes) << name;
      }
    }
    ASSERT_EQ(s.kit.local_lines.size(), 1u);
    const std::string& note = s.kit.local_lines[0];
    EXPECT_NE(note.find("; the order was saved to " + chosen + " (passed over: " + side + ": " + c.why),
              std::string::npos)
        << note;
  }
}

// A door run as root opens any file, so the owner and the links are what
// keep it from appending card records to a file that is not its own.
TEST(OrderLogLock, RootNeverAppendsToAnotherUsersSideFileOrAHardLink) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can open another user's private file";
  struct RootCase {
    const char* what;
    void (*arrange)(const std::string& side, const std::string& folder);
    const char* why;
  };
  const RootCase cases[] = {
      {"another user's file",
       [](const std::string& side, const std::string&) {
         WritePrivateLog(side, "");
         EXPECT_EQ(chown(side.c_str(), 65534, 65534), 0);
       },
       "owned by user 65534, not the door's"},
      {"a hard link to another file",
       [](const std::string& side, const std::string& folder) {
         WritePrivateLog(folder + "/elsewhere.log", "");
         EXPECT_EQ(link((folder + "/elsewhere.log").c_str(), side.c_str()), 0);
       },
       "it has 2 names (a hard link)"},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.what);
    OrderSession<LockedLogKit> s;
    OneQuestion(s);
    const std::string side = OrderSideFileName(s.config.OrderLogFile, 0);
    c.arrange(side, s.folder.Path());
    s.kit.other_node = HoldLock(s.config.OrderLogFile);
    s.kit.keys = {"y", "Bob", "y", " "};
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(ReadFileBytes(side), "");
    EXPECT_EQ(SplitCrLfLines(ReadFileBytes(side + ".1")), Join(Header(), {"Your name?", "Bob", kRule}));
    ASSERT_EQ(s.kit.local_lines.size(), 1u);
    EXPECT_NE(s.kit.local_lines[0].find(side + ": " + c.why), std::string::npos) << s.kit.local_lines[0];
  }
}

TEST(OrderLogFile, AFileThatIsNoOrderLogIsRefusedBeforeTheFirstQuestionAndKeepsItsBytes) {
  // A shifted configuration names the closing file where the log belongs.
  OrderSession<> s;
  OneQuestion(s);
  const std::string thanks = "Thank you for your order!\r\nWe ship within a week.\r\n";
  WritePrivateLog(s.config.OrderLogFile, thanks);
  s.kit.keys = {"y", "4111111111111111", "y", " "};
  const auto exited = s.Run();
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exit_code, 75);
  EXPECT_EQ(s.ShownFrom("Path/File access error."),
            (std::vector<std::string>{"Path/File access error.",
                                      "Please notify SysOp: Program failure in Main Module of Vendaric.",
                                      "Error # 75 in line 1123."}));
  EXPECT_EQ(s.kit.CallsOf("InputLine").size(), 1u);
  EXPECT_EQ(ReadFileBytes(s.config.OrderLogFile), thanks);
  EXPECT_FALSE(Exists(OrderSideFileName(s.config.OrderLogFile, 0)));
  EXPECT_EQ(s.kit.local_lines,
            std::vector<std::string>{"vendaric: " + s.config.OrderLogFile +
                                     ": not an order log (its first line is not the line of 74 asterisks "
                                     "that opens every order record), so no order is written to it"});
  // The sysop's check says the same of the same file.
  const OrderLogVerdict check = JudgeOrderLog(OrderLogFactsAt(s.config.OrderLogFile));
  EXPECT_EQ(check.fault, OrderLogFault::NotOrderLog);
  EXPECT_EQ(check.reason,
            "not an order log (its first line is not the line of 74 asterisks that opens every order "
            "record), so no order is written to it");
}

TEST(InterruptedRecord, ACallEndedWhileTheLogIsHeldKeepsTheRecordInTheSideFile) {
  // The caller hangs up at the save question while another node holds the
  // log: the ending door waits briefly, on the system's clock, then keeps
  // the record in its side file and tells the sysop where.
  OrderSession<> s;
  OneQuestion(s);
  s.kit.node = 12;
  const int other = HoldLock(s.config.OrderLogFile);
  s.kit.keys = {"y", "Bob"};
  const auto started = std::chrono::steady_clock::now();
  const auto exited = s.Run();
  const auto waited = std::chrono::steady_clock::now() - started;
  close(other);
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->reason, ExitReason::CallEnded);
  EXPECT_GE(waited, BriefWait::kDeadline);
  const std::string side = s.folder.File("orders.log.node12");
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(side)), Join(Header(), {"Call ended before the order was saved...", kRule}));
  EXPECT_EQ(ReadFileBytes(s.config.OrderLogFile), "");
  ASSERT_EQ(s.kit.local_lines.size(), 1u);
  EXPECT_EQ(s.kit.local_lines[0], "vendaric: " + s.config.OrderLogFile +
                                      ": locked by another node or program for 2 s; the order was saved to " + side);
}

struct OpenFailureCase {
  const char* what;
  // Makes the folder's log unusable; returns the log's name for the configuration.
  std::string (*arrange)(const TempFolder& folder);
  int error;
  const char* message;
};

const OpenFailureCase kOpenFailures[] = {
    {"a folder that does not exist",
     [](const TempFolder& f) { return f.File("missing/orders.log"); }, 76, "Path not found."},
    {"a folder that is a regular file",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("plain"), "x");
       return f.File("plain/orders.log");
     },
     76, "Path not found."},
    {"a log that is a folder",
     [](const TempFolder& f) {
       mkdir(f.File("orders.log").c_str(), 0700);
       return f.File("orders.log");
     },
     75, "Path/File access error."},
    // The introduction file has just announced 53; that must not pass this over.
    {"a link into a missing folder",
     [](const TempFolder& f) {
       if (symlink("missing/target.log", f.File("orders.log").c_str()) != 0) ADD_FAILURE();
       return f.File("orders.log");
     },
     53, "File not found."},
    // Opened without blocking and refused at once: only a plain file is a log.
    {"a device", [](const TempFolder&) { return std::string("/dev/full"); }, 75,
     "Path/File access error."},
    {"a FIFO",
     [](const TempFolder& f) {
       if (mkfifo(f.File("orders.log").c_str(), 0600) != 0) ADD_FAILURE();
       return f.File("orders.log");
     },
     75, "Path/File access error."},
    {"an empty name", [](const TempFolder&) { return std::string(); }, 64,
     "Bad file name specified. (Contact Author)"},
};

class OrderLogOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OrderLogOpenFailure, EndsInTheReportWithItsNumberAtTheStartOfTheRecord) {
  const OpenFailureCase& c = GetParam();
  OrderSession<> s;
  OneQuestion(s);
  s.config.OrderLogFile = c.arrange(s.folder);
  s.kit.keys = {"y", "Bob", "y", " "};
  const auto exited = s.Run();
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exit_code, c.error);
  EXPECT_EQ(exited->reason, ExitReason::FailureReport);
  EXPECT_EQ(s.ShownFrom(c.message),
            (std::vector<std::string>{c.message,
                                      "Please notify SysOp: Program failure in Main Module of Vendaric.",
                                      "Error # " + std::to_string(c.error) + " in line 1123."}));
  // Not taken for a locked log: nothing waited, and no question was asked.
  EXPECT_TRUE(s.kit.CallsOf("Delay").empty());
  EXPECT_EQ(s.kit.CallsOf("InputLine").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, OrderLogOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(OrderLogOpenFailure, AReadOnlyLogIsReportedAtOnceAndKeepsItsBytes) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes to a read-only file; see the root-proof cases";
  OrderSession<> s;
  OneQuestion(s);
  const std::string earlier = "an earlier order\r\n";
  WritePrivateLog(s.config.OrderLogFile, earlier);
  chmod(s.config.OrderLogFile.c_str(), 0400);
  s.kit.keys = {"y", "Bob", "y", " "};
  const auto exited = s.Run();
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exit_code, 70);
  EXPECT_TRUE(s.kit.CallsOf("Delay").empty());  // refused access is not a lock: no retries
  EXPECT_EQ(s.kit.CallsOf("ShowLine").back().text, "Error # 70 in line 1123.");
  EXPECT_EQ(ReadFileBytes(s.config.OrderLogFile), earlier);
}

// Runs `call` in a child whose files cannot grow past `limit` bytes, a disk
// that fills (for root too); the child reports through its exit status.
testing::AssertionResult InChildUnderSizeLimit(std::size_t limit, const std::function<bool()>& call) {
  const pid_t child = fork();
  if (child < 0) return testing::AssertionFailure() << "no child";
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    _exit(call() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return testing::AssertionFailure() << "the child saw the wrong report";
  }
  return testing::AssertionSuccess();
}

// The door ended with the full disk's report, in line `location`.
template <typename Kit>
bool DiskFullReported(OrderSession<Kit>& s, const std::optional<DoorExited>& exited, const std::string& location) {
  return exited && exited->exit_code == 61 &&
         s.ShownFrom("Disk is full! Make some disk space") ==
             std::vector<std::string>{"Disk is full! Make some disk space",
                                      "Please notify SysOp: Program failure in Main Module of Vendaric.",
                                      "Error # 61 in line " + location + "."};
}

TEST(OrderLogWriteFailure, AFullDiskMidRecordKeepsEarlierBytesAndTheRecordSoFar) {
  // A file size limit stands in for a disk that fills while the record is
  // written.
  TempFolder folder;
  const std::string log = folder.File("orders.log");
  const std::string earlier = kRule + "\r\n an earlier order\r\n" + kRule + "\r\n";
  WritePrivateLog(log, earlier);
  const std::size_t limit = earlier.size() + 150;  // the header fits, the answers do not
  EXPECT_TRUE(InChildUnderSizeLimit(limit, [&] {
    OrderSession<> s;
    s.config.OrderLogFile = log;
    s.config.QuestionCount = 2;
    s.SetQuestion(1, "Ship to?", "60");
    s.SetQuestion(2, "Card?", "107");
    s.kit.keys = {"y", std::string(50, 'a'), "4111111111111111", "y", " "};
    return DiskFullReported(s, s.Run(), "9795");
  }));
  const std::string bytes = ReadFileBytes(log);
  ASSERT_EQ(bytes.substr(0, earlier.size()), earlier);
  // Written up to the limit, short writes included, and nothing but the record.
  EXPECT_EQ(bytes.size(), limit);
  std::string whole_record;
  for (const std::string& line : Join(Header(), {"Ship to?", std::string(50, 'a'), "Card?",
                                                 "4111111111111111!!! - OK", kRule})) {
    whole_record += line + "\r\n";
  }
  EXPECT_EQ(bytes.substr(earlier.size()), whole_record.substr(0, limit - earlier.size()));
  EXPECT_TRUE(LockIsFree(log));
  // The log refused the rest, so the node's side file took the record whole.
  EXPECT_EQ(ReadFileBytes(OrderSideFileName(log, 0)), whole_record);
}

TEST(OrderLogWriteFailure, ARecordNoFileCanTakeLeavesNoSideFileBehindAndIsNeverCalledSaved) {
  // The size limit lets no file grow past `limit`: the log cuts the record,
  // the node's older side file cannot take it whole and goes back to what it
  // held, and the numbered one the door makes for it is removed again.
  for (const char* save_answer : {"y", "n"}) {
    SCOPED_TRACE(save_answer);
    TempFolder folder;
    const std::string log = folder.File("orders.log");
    const std::string side = OrderSideFileName(log, 0);
    // Smaller than any record, even a declined one, so no file takes one whole.
    const std::string earlier = kRule + "\r\n";
    WritePrivateLog(log, earlier);
    WritePrivateLog(side, earlier);
    const std::size_t limit = earlier.size() + 100;
    EXPECT_TRUE(InChildUnderSizeLimit(limit, [&] {
      OrderSession<> s;
      s.config.OrderLogFile = log;
      s.config.QuestionCount = 2;
      s.SetQuestion(1, "Card?", "107");
      s.SetQuestion(2, "Ship to?", "60");
      s.kit.keys = {"y", "4111111111111111", std::string(60, 'a'), save_answer, " "};
      const auto exited = s.Run();
      bool right = DiskFullReported(s, exited, save_answer == std::string("y") ? "9795" : "972");
      for (const auto& call : s.kit.CallsOf("ShowLine")) right = right && call.text != kOrderSavedAsideLine;
      // The sysop's line says whose order was lost and when, and not what it held.
      right = right && s.kit.local_lines.size() == 1 &&
              s.kit.local_lines[0].find("the order could not be stored: node 0, caller \"Ada Lovelace\", begun "
                                        "12-22-2026 09:30:00; no side file could take it: ") != std::string::npos &&
              s.kit.local_lines[0].find("1111") == std::string::npos;
      if (!right && !s.kit.local_lines.empty()) std::fprintf(stderr, "%s\n", s.kit.local_lines[0].c_str());
      return right;
    }));
    EXPECT_EQ(ReadFileBytes(log).size(), limit);  // the log keeps its cut record
    EXPECT_EQ(ReadFileBytes(side), earlier);
    EXPECT_EQ(ModeOf(side), 0600u);
    EXPECT_FALSE(Exists(OrderSideFileName(log, 0, 1)));
    EXPECT_TRUE(LockIsFree(side));
  }
}

TEST(InterruptedRecord, ACallEndedMidFormClosesTheRecordAndTheNextStartsClean) {
  struct Cut {
    const char* what;
    std::deque<std::string> keys;
  };
  const Cut cuts[] = {
      {"at question 2", {"y", "Lamp"}},
      {"at the save question", {"y", "Lamp", "59", "Blue"}},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.what);
    OrderSession<> s;
    s.config.QuestionCount = 3;
    s.SetQuestion(1, "Item?", "40");
    s.SetQuestion(2, "Card?", "106");
    s.SetQuestion(3, "Colour?", "40");
    s.kit.keys = cut.keys;
    const auto exited = s.Run();
    ASSERT_TRUE(exited);
    EXPECT_EQ(exited->reason, ExitReason::CallEnded);
    EXPECT_TRUE(LockIsFree(s.config.OrderLogFile));
    // The next caller's record follows on its own lines.
    OrderSession<> next;
    next.config.OrderLogFile = s.config.OrderLogFile;
    OneQuestion(next);
    next.kit.keys = {"y", "Bob", "y", " "};
    EXPECT_FALSE(next.Run());
    EXPECT_EQ(s.LogLines(), Join(Join(Header(), {"Call ended before the order was saved...", kRule}),
                                 Join(Header(), {"Your name?", "Bob", kRule})));
  }
}

// Fails line input the way a broken line does, with no announcement.
class BrokenLineKit : public FakeDoorKit {
 public:
  using FakeDoorKit::FakeDoorKit;
  void InputKind105() override {
    Step([] { throw DoorFailure{57}; });
  }
};

TEST(InterruptedRecord, AFailureReportMidFormStillLeavesAWholeRecord) {
  OrderSession<BrokenLineKit> s;
  s.config.QuestionCount = 2;
  s.SetQuestion(1, "Item?", "40");
  s.SetQuestion(2, "Size?", "105");
  s.vars.ExpectedError = 57;  // announced by an earlier kit step, then withdrawn by the log's steps
  s.kit.keys = {"y", "Lamp"};
  const auto exited = s.Run();
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exit_code, 57);
  EXPECT_EQ(s.kit.CallsOf("ShowLine").back().text, "Error # 57 in line 9012.");
  EXPECT_EQ(s.LogLines(), Join(Header(), {"Call ended before the order was saved...", kRule}));
  EXPECT_TRUE(LockIsFree(s.config.OrderLogFile));
}

// A node in a child process: its Delay really waits a short while, and each
// answer takes a moment, so the nodes' forms overlap.
class NodeKit : public FakeDoorKit {
 public:
  using FakeDoorKit::FakeDoorKit;
  using FakeDoorKit::InputLine;
  void Delay(double seconds) override {
    FakeDoorKit::Delay(seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void InputLine(std::int16_t max_length) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    FakeDoorKit::InputLine(max_length);
  }
};

TEST(OrderLogLock, SixteenNodesOrderingAtOnceWriteSixteenWholeRecords) {
  constexpr int kNodes = 16;
  TempFolder folder;
  const std::string log = folder.File("orders.log");
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int code = 0;
      try {
        OrderSession<NodeKit> s;
        s.config.OrderLogFile = log;
        s.vars.CallerName = "Caller " + std::to_string(node);
        s.config.QuestionCount = 3;
        s.SetQuestion(1, "Item?", "40");
        s.SetQuestion(2, "Card?", "106");
        s.SetQuestion(3, "Note?", "40");
        const std::string tag = "node-" + std::to_string(node);
        s.kit.keys = {"y", tag + "-item", "4111111111111111", tag + "-note", "y", " "};
        if (s.Run()) code = 1;
        if (!s.kit.CallsOf("DoorExit").empty()) code = 2;
      } catch (...) {
        code = 3;
      }
      _exit(code);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // Cut the log into records of eleven lines: rule, stamp, phone, blank,
  // three prompts and answers, rule. Each must be one node's, whole.
  const auto lines = SplitCrLfLines(ReadFileBytes(log));
  ASSERT_EQ(lines.size(), 11u * kNodes);
  std::vector<int> seen(kNodes + 1, 0);
  for (std::size_t start = 0; start < lines.size(); start += 11) {
    const std::string stamp = lines[start + 1];
    const std::size_t bar = stamp.find("| Caller ");
    ASSERT_NE(bar, std::string::npos) << stamp;
    const int node = std::stoi(stamp.substr(bar + 9));
    ASSERT_TRUE(node >= 1 && node <= kNodes);
    ++seen[node];
    const std::string tag = "node-" + std::to_string(node);
    const std::vector<std::string> record(lines.begin() + static_cast<long>(start),
                                          lines.begin() + static_cast<long>(start) + 11);
    EXPECT_EQ(record, Join(Header(stamp, " Phone: 555-0100"),
                           {"Item?", tag + "-item", "Card?", "4111111111111111!!! - OK", "Note?",
                            tag + "-note", kRule}));
  }
  for (int node = 1; node <= kNodes; ++node) EXPECT_EQ(seen[node], 1) << "node " << node;
}

}  // namespace
}  // namespace vendaric

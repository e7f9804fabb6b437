// The ordering section end to end: the built door in a pseudo-terminal on a
// copy of the example shop, driven key by key, its screen read through
// libvterm and its order log read back byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ordering/order_form.h"
#include "ordering/order_log.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;

const std::string kRule(74, '*');
const std::string kContinueQuestion = "Do you want to continue [y/N]? ";
const std::string kSaveQuestion = "Do you want to save your answers [y/N]??";
const std::string kCatalogueTitle = "Blue Heron Computer Supply";
const std::string kClosingText = "Thank you for your order!";
const std::string kCardOk = "!!! - OK";
const std::string kCardError = "!!! - ERROR IN CARD NUMBER";
// Where a record's stamp stands once its date and time have been matched.
const std::string kStampMark = " MM-DD-YYYY / (HH:MM:SS)  | ";

struct Question {
  std::string prompt;
  std::string type;
};

std::string WithoutCr(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Unquoted(const std::string& field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    return field.substr(1, field.size() - 2);
  }
  return field;
}

// The order form's questions as the copied shop's configuration holds them:
// prompt and answer type in turn, after the comment line that heads them.
std::vector<Question> ShopQuestions(const TempFolder& shop) {
  const std::string text = shop.Read("vendaric.cfg");
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(WithoutCr(text.substr(start, end - start)));
  }
  std::vector<Question> questions;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("----- Order form questions", 0) != 0) continue;
    for (std::size_t k = i + 1; k + 1 < lines.size() && questions.size() < 6; k += 2) {
      questions.push_back({Unquoted(lines[k]), Unquoted(lines[k + 1])});
    }
  }
  return questions;
}

std::string RightTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One caller on a real door: the pty, and a terminal fed with everything the
// door sent, so the tests read the screen the caller sees.
class Caller {
 public:
  /// The door on the shop's configuration, started in local mode unless the
  /// options name a drop file.
  explicit Caller(const TempFolder& shop, VtermScreen::Wire wire = VtermScreen::Wire::Cp437,
                  const std::vector<std::string>& options = {"-L"})
      : pty_(WithConfig(options, shop), shop.Path()), term_(24, 80, wire) {
    pty_.AnswerProbesAsUtf8(wire == VtermScreen::Wire::Utf8);
  }

  void Type(const std::string& bytes) { pty_.Send(bytes); }

  static std::vector<std::string> WithConfig(std::vector<std::string> options,
                                             const TempFolder& shop) {
    options.push_back(shop.File("vendaric.cfg"));
    return options;
  }

  bool WaitForScreen(const std::function<bool(const VtermScreen&)>& done,
                     milliseconds limit = milliseconds(5000)) {
    return pty_.ReadUntil(
        [&](const std::string& out) {
          term_.Feed(std::string_view(out).substr(fed_));
          fed_ = out.size();
          return done(term_);
        },
        limit);
  }

  /// The first row that holds the text, or 0.
  int RowWith(const std::string& text) const {
    for (int r = 1; r <= term_.Rows(); ++r) {
      if (term_.Row(r).find(text) != std::string::npos) return r;
    }
    return 0;
  }

  testing::AssertionResult WaitForText(const std::string& text,
                                       milliseconds limit = milliseconds(5000)) {
    if (WaitForScreen([&](const VtermScreen&) { return RowWith(text) != 0; }, limit)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the screen never showed \"" << text << "\"\n" << Dump();
  }

  /// The main menu: the frame's top rule, the catalogue's own title alone on
  /// the title row, the department names as entries and the ordering line.
  bool AtMainMenu() const {
    const std::string top_rule = " \xD5" + std::string(76, '\xCD') + "\xB8";
    const std::string title_row = term_.Row(2);
    return term_.Row(1).compare(0, top_rule.size(), top_rule) == 0 && title_row.compare(3, kCatalogueTitle.size() + 1, kCatalogueTitle + " ") == 0 &&
           term_.Row(4).find("Modems & Communications") != std::string::npos &&
           term_.Row(15).find("Ordering Section") != std::string::npos &&
           RowWith(kContinueQuestion) == 0;
  }

  testing::AssertionResult WaitForMainMenu() {
    if (WaitForScreen([&](const VtermScreen&) { return AtMainMenu(); })) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the main menu never showed\n" << Dump();
  }

  /// Past the opening screen to the main menu.
  testing::AssertionResult EnterMainMenu() {
    if (auto shown = WaitForText("Press any key to continue..."); !shown) return shown;
    Type(" ");
    return WaitForMainMenu();
  }

  /// The row under a prompt's row: where the caller's answer was echoed.
  std::string RowUnder(const std::string& prompt) const {
    const int r = RowWith(prompt);
    return r == 0 || r == term_.Rows() ? "(no row under \"" + prompt + "\")" : term_.Row(r + 1);
  }

  void HangUp() { pty_.HangUp(); }
  /// The board ends the door the way it ends a call whose time is up.
  void Terminate() { kill(pty_.Pid(), SIGTERM); }
  int WaitExit(milliseconds limit) { return pty_.WaitExit(limit); }

  std::string Dump() const {
    std::string all;
    for (int r = 1; r <= term_.Rows(); ++r) all += "|" + RightTrimmed(term_.Row(r)) + "\n";
    return all;
  }

 private:
  PtySession pty_;
  VtermScreen term_;
  std::size_t fed_ = 0;
};

/// Who a record names; local mode's caller is "Sysop", with no phone.
struct CallerId {
  std::string name = "Sysop";
  std::string phone;
};

// The shop copy a test's orders go to, and the questions it asks.
class OrderE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    CopyExampleShop(shop_);
    questions_ = ShopQuestions(shop_);
    // The keys the tests type depend on these types.
    std::vector<std::string> types;
    for (const Question& q : questions_) types.push_back(q.type);
    ASSERT_EQ(types, (std::vector<std::string>{"101", "104", "70", "101", "107", "105"}));
  }

  std::string LogPath() const { return shop_.Path() + "/orders.log"; }
  bool LogExists() const {
    struct stat info {};
    return stat(LogPath().c_str(), &info) == 0;
  }
  std::string Log() const { return shop_.Read("orders.log"); }

  /// The log with each record's date and time replaced by kStampMark once
  /// they have the form MM-DD-YYYY and HH:MM:SS; every other byte as it is.
  std::string LogWithStampsMarked() const {
    const std::regex stamp(
        R"(^ (0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{4} / \(([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\)  \| )");
    const std::string log = Log();
    std::string out;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = log.find("\r\n", start);
      std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::smatch m;
      if (std::regex_search(line, m, stamp)) line = kStampMark + m.suffix().str();
      out += line;
      if (end == std::string::npos) return out;
      out += "\r\n";
      start = end + 2;
    }
  }

  static std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
  }
  static std::string Header(const CallerId& id) {
    return Lines({kRule, kStampMark + id.name, " Phone: " + id.phone, " "});
  }
  std::string SavedRecord(const std::vector<std::string>& answers, const CallerId& id = {}) const {
    std::vector<std::string> lines;
    for (std::size_t q = 0; q < questions_.size(); ++q) {
      lines.push_back(questions_[q].prompt);
      lines.push_back(answers.at(q));
    }
    lines.push_back(kRule);
    return Header(id) + Lines(lines);
  }
  static std::string AbortedRecord() { return Header({}) + Lines({"Aborted by user...", kRule}); }
  static std::string CallEndedRecord() {
    return Header({}) + Lines({"Call ended before the order was saved...", kRule});
  }

  /// From the main menu into the form and past the continue question.
  static testing::AssertionResult OpenForm(Caller& caller, const std::string& keys = "1") {
    caller.Type(keys);
    if (auto shown = caller.WaitForText(kContinueQuestion); !shown) return shown;
    caller.Type("y\r");
    return testing::AssertionSuccess();
  }

  /// Types each question's keys once its prompt shows, questions first..last
  /// (1-based), each ended with Enter.
  testing::AssertionResult Answer(Caller& caller, int first, int last,
                                  const std::vector<std::string>& keys) const {
    for (int q = first; q <= last; ++q) {
      if (auto shown = caller.WaitForText(questions_[q - 1].prompt); !shown) return shown;
      caller.Type(keys.at(q - 1) + "\r");
    }
    return testing::AssertionSuccess();
  }

  /// The save question answered "y", the closing file's pause, the main menu.
  static testing::AssertionResult Save(Caller& caller) {
    if (auto shown = caller.WaitForText(kSaveQuestion); !shown) return shown;
    caller.Type("y\r");
    if (auto shown = caller.WaitForText(kClosingText); !shown) return shown;
    caller.Type(" ");
    return caller.WaitForMainMenu();
  }

  /// Leaves through the support screen, whose pause keeps the typed key.
  static testing::AssertionResult Quit(Caller& caller) {
    caller.Type("Q");
    if (auto shown = caller.WaitForText("Lanternfish Software"); !shown) return shown;
    caller.Type(" ");
    return testing::AssertionSuccess();
  }

  TempFolder shop_;
  std::vector<Question> questions_;
};

const std::vector<std::string> kPlainKeys = {
    "Ada Lovelace", "555-0100", "12 Main Street, Springfield, OR 97477",
    "1 x Heron 2400 External Modem", "4111-1111-1111-1111", "12/27"};

TEST_F(OrderE2eTest, OrdersSavedAbortedAndRefusedLeaveTheirRecordsAndTheMainMenu) {
  Caller caller(shop_);
  ASSERT_TRUE(caller.EnterMainMenu());

  // Refused at the continue question: the log is not even created.
  caller.Type("1");
  ASSERT_TRUE(caller.WaitForText(kContinueQuestion));
  caller.Type("n\r");
  ASSERT_TRUE(caller.WaitForMainMenu());
  EXPECT_FALSE(LogExists());

  // Saved from the main menu, a valid card number.
  ASSERT_TRUE(OpenForm(caller));
  ASSERT_TRUE(Answer(caller, 1, 6, kPlainKeys));
  ASSERT_TRUE(Save(caller));

  // Saved again, the card number failing its check: recorded all the same.
  std::vector<std::string> bad_card = kPlainKeys;
  bad_card[4] = "4111-1111-1111-1112";
  ASSERT_TRUE(OpenForm(caller));
  ASSERT_TRUE(Answer(caller, 1, 6, bad_card));
  ASSERT_TRUE(Save(caller));

  // From a department menu, aborted at the save question.
  ASSERT_TRUE(OpenForm(caller, "A1"));
  ASSERT_TRUE(Answer(caller, 1, 6, kPlainKeys));
  ASSERT_TRUE(caller.WaitForText(kSaveQuestion));
  caller.Type("n\r");
  ASSERT_TRUE(caller.WaitForMainMenu());

  // Refused again, from a department menu: the log stays as it was.
  const std::string before = Log();
  caller.Type("A1");
  ASSERT_TRUE(caller.WaitForText(kContinueQuestion));
  caller.Type("n\r");
  ASSERT_TRUE(caller.WaitForMainMenu());
  EXPECT_EQ(Log(), before);

  std::vector<std::string> logged = kPlainKeys;
  logged[4] = "4111-1111-1111-1111" + kCardOk;
  std::vector<std::string> logged_bad = kPlainKeys;
  logged_bad[4] = "4111-1111-1111-1112" + kCardError;
  EXPECT_EQ(LogWithStampsMarked(), SavedRecord(logged) + SavedRecord(logged_bad) + AbortedRecord());

  struct stat info {};
  ASSERT_EQ(stat(LogPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A board's caller: the drop file names who is ordering.
struct DropCase {
  const char* name;
  const char* file;
  std::string contents;
  std::string logged_name;
  std::string logged_phone;
};

const DropCase kDropCases[] = {
    {"DoorSys", "DOOR.SYS", SampleDoorSys("Ada Lovelace", "503-555-0100", 45), "Ada Lovelace",
     "503-555-0100"},
    {"DoorSysCp437NameAndPlaceholderPhone", "DOOR.SYS",
     SampleDoorSys("Jos\x82 Mart\xA1nez", "000-000-0000", 45), "Jos\x82 Mart\xA1nez", ""},
    {"Door32SysHasNoPhone", "DOOR32.SYS",
     "2\r\n5\r\n38400\r\nMystic 1.12\r\n1\r\nGrace Hopper\r\ngrace\r\n100\r\n45\r\n1\r\n1\r\n",
     "Grace Hopper", ""},
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class OrderDropFileE2eTest : public OrderE2eTest, public testing::WithParamInterface<DropCase> {};

TEST_P(OrderDropFileE2eTest, TheRecordNamesTheBoardsCaller) {
  const DropCase& c = GetParam();
  Caller caller(shop_, VtermScreen::Wire::Cp437, {"-D", shop_.Write(c.file, c.contents)});
  ASSERT_TRUE(caller.EnterMainMenu());
  ASSERT_TRUE(OpenForm(caller));
  ASSERT_TRUE(Answer(caller, 1, 6, kPlainKeys));
  ASSERT_TRUE(Save(caller));
  std::vector<std::string> logged = kPlainKeys;
  logged[4] += kCardOk;
  EXPECT_EQ(LogWithStampsMarked(), SavedRecord(logged, {c.logged_name, c.logged_phone}));
}

INSTANTIATE_TEST_SUITE_P(Boards, OrderDropFileE2eTest, testing::ValuesIn(kDropCases),
                         [](const testing::TestParamInfo<DropCase>& info) {
                           return std::string(info.param.name);
                         });

// What a caller types into one question, what the screen echoes under the
// prompt and what the log records.
struct KeyCase {
  const char* what;
  int question;
  std::string typed;
  std::string logged;  ///< a card answer without its verdict; also the echo
  const char* verdict = "";
};

struct WireCase {
  const char* name;
  VtermScreen::Wire wire;
  std::vector<KeyCase> keys;  // one for each question, in order
};

const WireCase kWireCases[] = {
    {"Cp437",
     VtermScreen::Wire::Cp437,
     {
         {"Backspace and DEL edit, even past the start", 1, "Bo\b\b\bAda Lovelxx\x7f\x7f" "ace",
          "Ada Lovelace"},
         {"telephone: letters refused, cut at 20", 2, "(503) 555-0147 ext. 99999999",
          "(503) 555-0147 x. 99"},
         {"cursor and editing keys mid-answer are swallowed", 3,
          "12 Ma\x1b[Din\x1b[A St\x1bOB\x1b[1;5Creet\x1b[3~\x1b[[A\x1b[15~", "12 Main Street"},
         {"control bytes dropped, a CP437 letter kept", 4,
          "2 x \x01\x07\tmo\x03" "dem\x0c\x1a\x00 for \x9c"s "20", "2 x modem for \x9c" "20"},
         {"the card is checked as corrected", 5, "4111-1111-1111-1112\b1", "4111-1111-1111-1111",
          "!!! - OK"},
         {"date: letters and blanks refused, cut at 10", 6, "Dec 12/31/20279", "12/31/2027"},
     }},
    {"Utf8",
     VtermScreen::Wire::Utf8,
     {
         {"a UTF-8 letter becomes its CP437 byte, one without a glyph is dropped", 1,
          "Caf\xC3\xA9 \xF0\x9F\x98\x80Ren\xC3\xA9", "Caf\x82 Ren\x82"},
         {"a no-break space is no telephone character", 2, "555\xC2\xA0" "0100", "5550100"},
         // A terminal without UTF-8 behind the head's UTF8 types code page 437.
         {"bytes of no well-formed UTF-8 are their CP437 letters, the byte after read afresh", 3,
          "12 \x80\xFF\xC3Main\xE2\x94 St", "12 \x80\xC3Main\xE2\x94 St"},
         {"glyphs of the control range never act as control keys", 4,
          "\xE2\x98\xBA" "2 mugs\xE2\x99\xAA", "2 mugs"},
         {"a card number typed with UTF-8 dashes", 5, "4111\xE2\x80\x91" "1111-1111-1111",
          "41111111-1111-1111", "!!! - OK"},
         {"date", 6, "12/31/2027", "12/31/2027"},
     }},
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class OrderKeysE2eTest : public OrderE2eTest, public testing::WithParamInterface<WireCase> {};

TEST_P(OrderKeysE2eTest, TheLogHoldsWhatTheEchoShows) {
  const WireCase& wire = GetParam();
  Caller caller(shop_, wire.wire);
  ASSERT_TRUE(caller.EnterMainMenu());
  ASSERT_TRUE(OpenForm(caller));
  std::vector<std::string> logged;
  for (const KeyCase& key : wire.keys) {
    SCOPED_TRACE(key.what);
    ASSERT_TRUE(caller.WaitForText(questions_[key.question - 1].prompt));
    caller.Type(key.typed + "\r");
    // The next prompt shows once the answer is taken; the echo stays under its own.
    const std::string next =
        key.question < 6 ? questions_[key.question].prompt : kSaveQuestion;
    ASSERT_TRUE(caller.WaitForText(next));
    EXPECT_EQ(RightTrimmed(caller.RowUnder(questions_[key.question - 1].prompt)),
              RightTrimmed(key.logged));
    logged.push_back(key.logged + key.verdict);
  }
  ASSERT_TRUE(Save(caller));
  EXPECT_EQ(LogWithStampsMarked(), SavedRecord(logged));
}

INSTANTIATE_TEST_SUITE_P(Wires, OrderKeysE2eTest, testing::ValuesIn(kWireCases),
                         [](const testing::TestParamInfo<WireCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(OrderE2eTest, NodesOrderAtOnceWithoutWaitingAndRecordsStandInTheOrderTheyEnd) {
  std::vector<std::string> first_keys = kPlainKeys;
  first_keys[0] = "First Caller";
  std::vector<std::string> second_keys = kPlainKeys;
  second_keys[0] = "Second Caller";

  Caller first(shop_);
  Caller second(shop_);
  Caller third(shop_);
  ASSERT_TRUE(first.EnterMainMenu());
  ASSERT_TRUE(second.EnterMainMenu());
  ASSERT_TRUE(third.EnterMainMenu());

  // The first caller sits at question 2 with their record begun.
  ASSERT_TRUE(OpenForm(first));
  ASSERT_TRUE(Answer(first, 1, 1, first_keys));
  ASSERT_TRUE(first.WaitForText(questions_[1].prompt));

  // The second is asked at once, orders and saves meanwhile; the log holds
  // their record while the first is still in the form.
  ASSERT_TRUE(OpenForm(second));
  ASSERT_TRUE(Answer(second, 1, 6, second_keys));
  ASSERT_TRUE(Save(second));
  EXPECT_EQ(second.RowWith(std::string(kOrderWaitLine)), 0) << second.Dump();
  second_keys[4] += kCardOk;
  EXPECT_EQ(LogWithStampsMarked(), SavedRecord(second_keys));

  // The third hangs up mid-form: their record is whole, after the second's.
  ASSERT_TRUE(OpenForm(third));
  ASSERT_TRUE(Answer(third, 1, 2, kPlainKeys));
  ASSERT_TRUE(third.WaitForText(questions_[2].prompt));
  third.HangUp();
  EXPECT_EQ(third.WaitExit(milliseconds(5000)), 0);

  ASSERT_TRUE(Answer(first, 2, 6, first_keys));
  ASSERT_TRUE(Save(first));
  ASSERT_TRUE(Quit(first));
  ASSERT_TRUE(Quit(second));
  EXPECT_EQ(first.WaitExit(milliseconds(10000)), 0);
  EXPECT_EQ(second.WaitExit(milliseconds(10000)), 0);

  first_keys[4] += kCardOk;
  EXPECT_EQ(LogWithStampsMarked(), SavedRecord(second_keys) + CallEndedRecord() + SavedRecord(first_keys));
}

TEST_F(OrderE2eTest, ALockHeldAtTheSaveIsWaitedForWithTheCallerTold) {
  // A sysop's tool holds the log's lock as the caller saves.
  WriteFileBytes(LogPath(), "");
  chmod(LogPath().c_str(), 0600);
  const int held = open(LogPath().c_str(), O_RDONLY | O_CLOEXEC);  // not passed to the door
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  Caller caller(shop_);
  ASSERT_TRUE(caller.EnterMainMenu());
  ASSERT_TRUE(OpenForm(caller));
  ASSERT_TRUE(Answer(caller, 1, 6, kPlainKeys));
  ASSERT_TRUE(caller.WaitForText(kSaveQuestion));
  caller.Type("y\r");
  EXPECT_TRUE(caller.WaitForText(std::string(kOrderWaitLine)));
  EXPECT_EQ(Log(), "");
  close(held);

  // The door tries again every few milliseconds, so it goes on at once.
  ASSERT_TRUE(caller.WaitForText(kClosingText, milliseconds(10000)));
  EXPECT_FALSE(std::filesystem::exists(LogPath() + ".node0"));
  caller.Type(" ");
  ASSERT_TRUE(caller.WaitForMainMenu());
  std::vector<std::string> logged = kPlainKeys;
  logged[4] += kCardOk;
  EXPECT_EQ(LogWithStampsMarked(), SavedRecord(logged));
}

TEST_F(OrderE2eTest, ALogThatIsAFifoIsReportedAtOnce) {
  ASSERT_EQ(mkfifo(LogPath().c_str(), 0600), 0);
  Caller caller(shop_);
  ASSERT_TRUE(caller.EnterMainMenu());
  ASSERT_TRUE(OpenForm(caller));
  EXPECT_TRUE(caller.WaitForText("Error # 75 in line 1123."));
  EXPECT_EQ(caller.RowWith(questions_[0].prompt), 0) << caller.Dump();
  EXPECT_EQ(caller.WaitExit(milliseconds(5000)), 75);
}

TEST_F(OrderE2eTest, AFileSizeLimitFailsTheWriteAsAFullDisk) {
  // Earlier orders fill the log up to just below the limit the board set.
  const std::string earlier = CallEndedRecord();
  std::string filled;
  while (filled.size() < 64 * 1024) filled += earlier;
  WriteFileBytes(LogPath(), filled);
  chmod(LogPath().c_str(), 0600);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = filled.size() + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  Caller caller(shop_);  // inherits the limit
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

  ASSERT_TRUE(caller.EnterMainMenu());
  ASSERT_TRUE(OpenForm(caller));
  ASSERT_TRUE(Answer(caller, 1, 6, kPlainKeys));
  ASSERT_TRUE(caller.WaitForText(kSaveQuestion));
  caller.Type("y\r");
  EXPECT_TRUE(caller.WaitForText("Disk is full! Make some disk space"));
  EXPECT_TRUE(caller.WaitForText("Error # 61 in line 9795."));
  EXPECT_EQ(caller.WaitExit(milliseconds(5000)), 61);  // not killed by SIGXFSZ
  const std::string log = Log();
  ASSERT_EQ(log.size(), limited.rlim_cur);
  EXPECT_EQ(log.substr(0, filled.size()), filled);
}

// Where in the form the call ends, how, and the log it leaves.
struct HangUpCase {
  const char* name;
  enum class How { HangUp, Terminate } how;
  int answered;      ///< questions answered before hanging up
  const char* wait;  ///< hang up once this shows; empty: at the prompt after the answers
  enum class Log { None, CallEnded, Saved } log;
};

const HangUpCase kHangUpCases[] = {
    {"AtTheContinueQuestion", HangUpCase::How::HangUp, -1, "Do you want to continue [y/N]? ", HangUpCase::Log::None},
    {"AtQuestion3", HangUpCase::How::HangUp, 2, "", HangUpCase::Log::CallEnded},
    {"TerminatedAtQuestion3", HangUpCase::How::Terminate, 2, "", HangUpCase::Log::CallEnded},
    {"AtTheSaveQuestion", HangUpCase::How::HangUp, 6, "", HangUpCase::Log::CallEnded},
    {"AtTheClosingPause", HangUpCase::How::HangUp, 6, "Thank you for your order!", HangUpCase::Log::Saved},
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class OrderHangUpE2eTest : public OrderE2eTest, public testing::WithParamInterface<HangUpCase> {};

TEST_P(OrderHangUpE2eTest, TheDoorEndsAtOnceAndTheLogStaysWellFormed) {
  const HangUpCase& c = GetParam();
  Caller caller(shop_);
  ASSERT_TRUE(caller.EnterMainMenu());
  if (c.answered < 0) {
    caller.Type("1");
  } else {
    ASSERT_TRUE(OpenForm(caller));
    ASSERT_TRUE(Answer(caller, 1, c.answered, kPlainKeys));
    if (c.log == HangUpCase::Log::Saved) {
      ASSERT_TRUE(caller.WaitForText(kSaveQuestion));
      caller.Type("y\r");
    }
  }
  const std::string wait = *c.wait != '\0' ? std::string(c.wait)
                           : c.answered < 6 ? questions_[c.answered].prompt
                                            : kSaveQuestion;
  ASSERT_TRUE(caller.WaitForText(wait));

  if (c.how == HangUpCase::How::HangUp) {
    caller.HangUp();
  } else {
    caller.Terminate();
  }
  EXPECT_EQ(caller.WaitExit(milliseconds(1000)), 0);

  std::vector<std::string> logged = kPlainKeys;
  logged[4] += kCardOk;
  switch (c.log) {
    case HangUpCase::Log::None:
      EXPECT_FALSE(LogExists());
      break;
    case HangUpCase::Log::CallEnded:
      EXPECT_EQ(LogWithStampsMarked(), CallEndedRecord());
      break;
    case HangUpCase::Log::Saved:
      EXPECT_EQ(LogWithStampsMarked(), SavedRecord(logged));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Points, OrderHangUpE2eTest, testing::ValuesIn(kHangUpCases),
                         [](const testing::TestParamInfo<HangUpCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vendaric

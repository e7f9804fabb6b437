// The real kit's clock of the call: the minutes left and how they count down,
// the warnings on the last row, the end of the time in every kind of wait, and
// the idle limit with its cursor-report exception.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/kit_test.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

constexpr char kFiveMinuteWarning[] = "Less than five minutes left";
constexpr char kOneMinuteWarning[] = "Less than a minute left";
constexpr char kTimeUp[] = "Your time for this call is used up.";
constexpr char kIdleEnd[] = "No key pressed for too long.";

using KitTime = KitTest;

TEST_F(KitTime, MinutesLeftAtTheStartComeFromTheCommandLineOrTheLocalHour) {
  struct Case {
    std::vector<std::string> args;
    std::string connection;
    int minutes;
  } const cases[] = {
      {{"-L"}, "LOCAL", 60},                 // local mode without a drop file: an hour
      {{}, "LOCAL", 60},                     // the head's LOCAL is local mode too
      {{"-L", "-M", "10"}, "LOCAL", 10},     // -M caps the time
      {{"-L", "-M", "1000"}, "LOCAL", 1000},  // past the 546 minutes of 16-bit seconds
      {{"-L", "-M", "40000"}, "LOCAL", 32767},  // held to 32767 minutes
      {{"-L", "-M", "0"}, "LOCAL", 32767},      // no limit: the most a call can have
      {{"-M", "25", "-L"}, "AUTO", 25},      // options in any order
  };
  for (const auto& c : cases) {
    KitSetup setup;
    setup.args = c.args;
    setup.connection = c.connection;
    KitFixture& kit = Start(setup);
    EXPECT_EQ(kit.vars.MinutesLeft, c.minutes) << c.args.size() << " options, " << c.connection;
    EXPECT_EQ(kit.vars.RemoteActive, 1);
    EXPECT_EQ(kit.vars.CallerName, "Sysop");
  }
}

// A minute begun counts as left.
TEST_F(KitTime, MinutesLeftCountDownInWholeMinutesWhileTheCallerTakesTime) {
  KitFixture& kit = Start();
  kit.Type("a", 90s);
  kit.Type("b", 30s);
  kit.Type("c", 1s);
  kit.Type("d", 10min);
  const int want[] = {59, 58, 58, 48};  // 58:30, 58:00, 57:59, 47:59 left
  for (int minutes : want) {
    kit.Kit().GetMenuKey();
    EXPECT_EQ(kit.vars.MinutesLeft, minutes) << "after key " << kit.vars.DoorKey;
  }
  // A display operation reads the clock too.
  kit.clock.Advance(2min);
  kit.Kit().ClearScreen();
  EXPECT_EQ(kit.vars.MinutesLeft, 46);
}

// Ten minutes for the call; the caller sits at a prompt on row 5.
class KitWarnings : public KitTest {
 protected:
  KitFixture& StartTenMinuteCall() {
    KitSetup setup;
    setup.args = {"-L", "-M", "10"};
    KitFixture& kit = Start(setup);
    kit.vars.DoorRow = 5;
    kit.vars.DoorText = "Choice: ";
    kit.Kit().ShowText();
    return kit;
  }
};

TEST_F(KitWarnings, TheLastRowWarnsAtFiveMinutesAndAtOneMinuteLeft) {
  KitFixture& kit = StartTenMinuteCall();
  kit.Type("a", 4min + 59s);  // 5:01 left: no warning yet
  kit.Type("b", 1s + 500ms);  // half a second after the five-minute mark
  kit.Type("c", 3min + 59s);  // 1:00.5 left
  kit.Type("d", 1s);          // just under a minute left
  for (int k = 0; k < 4; ++k) kit.Kit().GetMenuKey();

  EXPECT_EQ(Trimmed(*kit.ScreenBefore(0), 24), "");
  auto at_five = kit.ScreenBefore(1);
  EXPECT_NE(at_five->Row(24).find(kFiveMinuteWarning), std::string::npos) << at_five->Row(24);
  // The warning leaves the picture and the cursor as the program drew them.
  EXPECT_EQ(Trimmed(*at_five, 5), "Choice:");
  EXPECT_EQ(at_five->CursorRow(), 5);
  EXPECT_EQ(at_five->CursorCol(), 9);
  EXPECT_EQ(kit.ScreenBefore(2)->Row(24).find(kOneMinuteWarning), std::string::npos);
  auto at_one = kit.ScreenBefore(3);
  EXPECT_NE(at_one->Row(24).find(kOneMinuteWarning), std::string::npos) << at_one->Row(24);
  EXPECT_EQ(at_one->CursorRow(), 5);
  EXPECT_EQ(at_one->CursorCol(), 9);
  // Each warning is given once.
  const std::string& out = kit.Line().Output();
  EXPECT_EQ(out.find(kFiveMinuteWarning), out.rfind(kFiveMinuteWarning));
  EXPECT_EQ(out.find(kOneMinuteWarning), out.rfind(kOneMinuteWarning));
}

TEST_F(KitWarnings, ACallThatStartsShortGetsOnlyTheWarningsStillAhead) {
  KitSetup setup;
  setup.args = {"-L", "-M", "3"};
  KitFixture& kit = Start(setup);
  kit.Type("a", 1s);
  kit.Type("b", 2min);  // 0:59 left
  kit.Kit().GetMenuKey();
  kit.Kit().GetMenuKey();
  EXPECT_NE(kit.ScreenBefore(0)->Row(24).find(kFiveMinuteWarning), std::string::npos);
  EXPECT_NE(kit.ScreenBefore(1)->Row(24).find(kOneMinuteWarning), std::string::npos);
}

TEST_F(KitWarnings, AWarningDuringLineInputLeavesTheAnswerWhereItWas) {
  KitFixture& kit = StartTenMinuteCall();
  kit.Type("ab", 4min);
  kit.Type("cd", 2min);  // the five-minute mark passes in between
  kit.Type("\r");
  kit.Kit().InputLine(std::int16_t{20});
  EXPECT_EQ(kit.vars.DoorKey, "abcd");
  auto screen = kit.ScreenBefore(2);
  EXPECT_EQ(Trimmed(*screen, 5), "Choice: abcd");
  EXPECT_NE(screen->Row(24).find(kFiveMinuteWarning), std::string::npos);
}

TEST_F(KitWarnings, SettingFourOneGivesNoWarnings) {
  KitFixture& kit = StartTenMinuteCall();
  kit.vars.KitSetting4 = 1;
  kit.Type("a", 9min + 30s);
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "a");
  EXPECT_EQ(kit.Line().Output().find("left in this call"), std::string::npos);
  EXPECT_EQ(Trimmed(kit.Screen(), 24), "");
}

// Every kind of wait ends when the call's time is used up: the caller is
// told, the door ends as a call that ended, with exit status 0, and the
// terminal gets its plain attributes and whole-screen scroll region back.
TEST_F(KitTime, TheEndOfTheTimeEndsEveryKindOfWait) {
  struct Case {
    const char* what;
    const char* typed;  // what the caller types before falling silent
    std::function<void(KitFixture&)> wait;
  } const cases[] = {
      {"GetMenuKey", "", [](KitFixture& k) { k.Kit().GetMenuKey(); }},
      {"GetItemKey", "", [](KitFixture& k) { k.Kit().GetItemKey(); }},
      {"PressAnyKey", "", [](KitFixture& k) { k.Kit().PressAnyKey(); }},
      {"InputLine", "ab", [](KitFixture& k) { k.Kit().InputLine(std::int16_t{20}); }},
      {"InputKind104", "555", [](KitFixture& k) { k.Kit().InputKind104(); }},
      {"Delay", "ab", [](KitFixture& k) { k.Kit().Delay(600); }},
      {"Delay beyond any clock", "", [](KitFixture& k) { k.Kit().Delay(1e30); }},
      {"ShowFile at its pause", "",
       [](KitFixture& k) {
         std::string text;
         for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
         k.Kit().ShowFile(k.WriteFile("long.txt", text));
       }},
  };
  for (const auto& c : cases) {
    KitSetup setup;
    setup.args = {"-L", "-M", "2"};
    KitFixture& kit = Start(setup);
    if (*c.typed != '\0') kit.Type(c.typed, 30s);
    auto ended = kit.EndOf([&] { c.wait(kit); });
    ASSERT_TRUE(ended.has_value()) << c.what;
    EXPECT_EQ(ended->exit_code, 0) << c.what;
    EXPECT_EQ(ended->reason, ExitReason::CallEnded) << c.what;
    EXPECT_NE(RowWith(kit.Screen(), kTimeUp), 0) << c.what;
    const std::string& out = kit.Line().Output();
    const std::size_t told = out.rfind(kTimeUp);
    ASSERT_NE(told, std::string::npos) << c.what;
    EXPECT_NE(out.find("\x1b[r", told), std::string::npos) << c.what << ": scroll region kept";
    EXPECT_NE(out.find("\x1b[m", told), std::string::npos) << c.what << ": colours kept";
    EXPECT_LE(kit.Line().MostWritesBetweenReads(), 1) << c.what;
  }
}

// The notices that end the call go on the last row, over a time warning that
// stood there, and leave the picture above as it was: a menu's frame row and
// the key read on it, here row 16.
TEST_F(KitTime, TheNoticesThatEndTheCallGoOnTheLastRow) {
  const struct {
    const char* notice;
    std::vector<std::string> args;
    int idle_minutes;
  } cases[] = {
      {kTimeUp, {"-L", "-M", "2"}, 0},  // warned at once, then at one minute
      {kIdleEnd, {"-L", "-M", "3"}, 2},
  };
  for (const auto& c : cases) {
    KitSetup setup;
    setup.args = c.args;
    setup.idle_minutes = c.idle_minutes;
    KitFixture& kit = Start(setup);
    kit.vars.DoorRow = 16;
    kit.vars.DoorText = "\xB3 frame row \xB3 Choice: ";
    kit.Kit().ShowText();
    ASSERT_TRUE(kit.EndOf([&] { kit.Kit().GetMenuKey(); }).has_value()) << c.notice;
    // The end puts the cursor on a fresh line below the picture, which moves
    // the whole picture up one row; the notice is its last row all the same.
    const VtermScreen& screen = kit.Screen();
    const int notice = RowWith(screen, c.notice);
    const int frame = RowWith(screen, "frame row");
    ASSERT_EQ(frame, 15) << c.notice;
    EXPECT_EQ(notice, frame + 24 - 16) << c.notice;
    EXPECT_EQ(Trimmed(screen, notice), std::string(c.notice) + " Back to the board...");
    EXPECT_EQ(Trimmed(screen, frame), "\xB3 frame row \xB3 Choice:") << c.notice;
    for (int row = frame + 1; row < notice; ++row) EXPECT_EQ(Trimmed(screen, row), "") << row;
    EXPECT_EQ(Trimmed(screen, 24), "") << "the fresh line for the board";
  }
}

TEST_F(KitTime, KeysTypedDuringADelayWaitForTheNextRead) {
  KitFixture& kit = Start();
  kit.Type("a", 1s);
  kit.Type("b", 1s);
  kit.Kit().Delay(3);
  EXPECT_TRUE(kit.Line().InputDone());
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "a");
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "b");
}

TEST_F(KitTime, AKeyJustBeforeTheEndIsStillTaken) {
  KitSetup setup;
  setup.args = {"-L", "-M", "1"};
  KitFixture& kit = Start(setup);
  kit.Type("z", 59s);
  EXPECT_FALSE(kit.EndOf([&] { kit.Kit().GetMenuKey(); }).has_value());
  EXPECT_EQ(kit.vars.DoorKey, "z");
  EXPECT_EQ(kit.vars.MinutesLeft, 1);  // the last second is a begun minute
}

class KitIdle : public KitTest {
 protected:
  KitFixture& StartWithIdleMinutes(int minutes) {
    KitSetup setup;
    setup.idle_minutes = minutes;
    return Start(setup);
  }
};

TEST_F(KitIdle, KeysKeepTheCallGoingAndSilenceEndsIt) {
  KitFixture& kit = StartWithIdleMinutes(3);
  kit.Type("a", 2min + 59s);
  kit.Type("b", 2min + 59s);
  kit.Kit().GetMenuKey();
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "b");
  auto ended = kit.EndOf([&] { kit.Kit().GetMenuKey(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, 0);
  EXPECT_EQ(ended->reason, ExitReason::CallEnded);
  EXPECT_NE(RowWith(kit.Screen(), kIdleEnd), 0);
  EXPECT_EQ(kit.Line().Output().find(kTimeUp), std::string::npos);
}

TEST_F(KitIdle, EveryKeyOfALineCountsAsActivity) {
  KitFixture& kit = StartWithIdleMinutes(1);
  for (char c : std::string("slow")) kit.Type(std::string(1, c), 50s);
  kit.Type("\r", 50s);
  EXPECT_FALSE(kit.EndOf([&] { kit.Kit().InputLine(std::int16_t{10}); }).has_value());
  EXPECT_EQ(kit.vars.DoorKey, "slow");
}

TEST_F(KitIdle, ACursorReportIsNoKeyAndDoesNotResetTheIdleTime) {
  KitFixture& kit = StartWithIdleMinutes(3);
  kit.Type("a", 2min);
  kit.Type("\x1b[12;40R", 2min);  // arrives unasked, two minutes after the key
  kit.Type("b", 1min + 30s);      // three and a half minutes after the key
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "a");
  auto ended = kit.EndOf([&] { kit.Kit().GetMenuKey(); });
  ASSERT_TRUE(ended.has_value()) << "took " << kit.vars.DoorKey;
  EXPECT_EQ(ended->reason, ExitReason::CallEnded);
  EXPECT_NE(RowWith(kit.Screen(), kIdleEnd), 0);
  EXPECT_FALSE(kit.Line().InputDone());  // "b" came too late
}

TEST_F(KitIdle, NoIdleMinutesMeansNoIdleLimit) {
  KitFixture& kit = StartWithIdleMinutes(0);
  kit.Type("a", 50min);
  EXPECT_FALSE(kit.EndOf([&] { kit.Kit().GetMenuKey(); }).has_value());
  EXPECT_EQ(kit.vars.DoorKey, "a");
}

}  // namespace
}  // namespace vendaric

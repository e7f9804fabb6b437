// The built door on a board's pty with the AUTO character set, and a caller's
// terminal that answers the start-up probe from where its cursor really
// stands: one that honours REP gets its long runs as REP, one that ignores
// REP never receives it after the probe, and both see the same screens.
#include <gtest/gtest.h>

#include <string>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

struct Terminal {
  const char* name;
  bool utf8;
  bool honours_repeat;
};

void PrintTo(const Terminal& t, std::ostream* os) { *os << t.name; }

class RepeatTerminalTest : public testing::TestWithParam<Terminal> {};

TEST_P(RepeatTerminalTest, RepeatGoesOnlyWhereTheProbeSawItWork) {
  const Terminal& t = GetParam();
  TempFolder folder;
  const std::string config = CopyExampleShopWithCharset(folder, "AUTO");
  const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cwd = folder.Path();
  launch.args = {"-D", drop, config};
  BoardSession s(launch, t.utf8 ? VtermScreen::Wire::Utf8 : VtermScreen::Wire::Cp437);
  s.AnswerProbesFromScreen(t.honours_repeat);

  const std::string top = " \xD5" + std::string(76, '\xCD') + "\xB8";
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilScreen("Gifts & Shirts")) << s.ScreenDump();
  ASSERT_TRUE(s.ReadUntil([&] { return s.ScreenRow(1) == top; })) << s.ScreenDump();
  s.Send("A");
  ASSERT_TRUE(s.ReadUntilScreen("Null-Modem Cable Kit")) << s.ScreenDump();
  s.Send("Q");
  ASSERT_TRUE(s.ReadUntil([&] { return s.ScreenHas("Gifts & Shirts") && s.ScreenRow(18).size() == 79; }))
      << s.ScreenDump();
  EXPECT_EQ(s.ScreenRow(1), top);
  EXPECT_EQ(s.ScreenRow(18), " \xD4" + std::string(76, '\xCD') + "\xBE");
  EXPECT_EQ(s.ScreenRow(10).substr(0, 21), " \xB3 G \xB3 Gifts & Shirts");

  // The probe's own test of REP, then REP only for a terminal that moved.
  const std::string& wire = s.Wire();
  const std::size_t probe = wire.find("\x1b[6n\x1b[3b\x1b[6n");
  ASSERT_NE(probe, std::string::npos);
  const std::size_t after = wire.find("\r\x1b[K", probe);
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(FindRepeat(wire, after) != std::string::npos, t.honours_repeat);
  // The character set was still told right.
  EXPECT_EQ(wire.find("\xE2\x95\x90", after) != std::string::npos, t.utf8);
  s.HangUp();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RepeatTerminalTest,
    testing::Values(Terminal{"Cp437HonoursRepeat", false, true}, Terminal{"Cp437IgnoresRepeat", false, false},
                    Terminal{"Utf8HonoursRepeat", true, true}, Terminal{"Utf8IgnoresRepeat", true, false}),
    [](const testing::TestParamInfo<Terminal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vendaric

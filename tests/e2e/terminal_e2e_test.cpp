// The built door on a board's pty and the caller's terminal: a cooked, 7-bit,
// echoing pty set up for a shell, a caller without ANSI, UTF-8 callers
// chosen by the configuration's head or by the door's own probe, and repeat
// codes only for a terminal whose answer to the probe shows it honours them.
#include <gtest/gtest.h>

#include <string>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

std::string FrameTopRow() { return " \xD5" + std::string(76, '\xCD') + "\xB8"; }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// Whether `stty -a` output shows the flag set (the word itself, not "-word").
bool HasFlag(const std::string& stty, const std::string& flag) {
  std::size_t start = 0;
  while (start < stty.size()) {
    const std::size_t end = stty.find_first_of(" ;\n", start);
    const std::size_t stop = end == std::string::npos ? stty.size() : end;
    if (stty.compare(start, stop - start, flag) == 0) return true;
    start = stop + 1;
  }
  return false;
}

/// A DOOR.SYS for a caller without ANSI: line 20 says NG.
std::string NoGraphicsDoorSys() {
  std::string text = SampleDoorSys("Ada Lovelace", "555-0100", 30);
  const std::string graphics = "\r\nGR\r\n";
  text.replace(text.find(graphics), graphics.size(), "\r\nNG\r\n");
  return text;
}

// A board's pty as a shell would have it (cooked, echoing, ISTRIP, IXON, ICRNL,
// 7 bits): the door's 8-bit screens and the caller's 8-bit keys pass intact,
// keys are shown once, every form of Enter ends a line, Ctrl-S freezes
// nothing, and the pty is left as the board set it.
TEST(CookedPtyTest, EightBitsBothWaysNoDoubleEchoAndSettingsRestored) {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cooked = true;
  launch.cwd = folder.Path();
  // The board's shell reads the pty's settings before the door starts and after it ends.
  launch.program = "/bin/sh";
  launch.args = {"-c", "stty -a > before.txt; \"$0\" \"$@\"; status=$?; stty -a > after.txt; exit $status",
                 DoorBinary(), "-D", drop, config};
  BoardSession s(launch);

  OrderAnswers order;
  order.enter = "";
  order.continue_answer = "y\r";
  order.answers = {"Ren\x82" "e Dupont\n",  // a CP437 caller's 8-bit key; Enter as LF (ICRNL)
                   "555-0100\r\n",          // CR LF is one Enter, not two
                   "1 Main St\x13 Apt 2\r",  // Ctrl-S would freeze the output under IXON
                   "Kqw 2\r",
                   std::string("4111 1111 1111 1111\r\0", 21),  // CR NUL, as a telnet board may pass it
                   "12/27\r"};
  order.save_answer = "y\n";
  std::string why;
  ASSERT_TRUE(PlaceOrder(s, order, &why)) << why;
  EXPECT_EQ(s.ScreenRow(1), FrameTopRow());
  EXPECT_NE(s.Wire().find("\xD5\xCD\xCD\xCD"), std::string::npos) << "the frame lost its eighth bit";
  // The pty's own echo would show the answer a second time.
  EXPECT_EQ(Count(s.Output(), "Kqw 2"), 1u);

  s.Send("q");
  ASSERT_TRUE(s.ReadUntilScreen("OTHR = Other BBS Type")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();

  const std::vector<std::string> log = SplitCrLfLines(folder.Read("orders.log"));
  ASSERT_EQ(log.size(), 17u) << folder.Read("orders.log");
  EXPECT_EQ(log[5], "Ren\x82" "e Dupont");
  EXPECT_EQ(log[7], "555-0100");
  EXPECT_EQ(log[9], "1 Main St Apt 2");
  EXPECT_EQ(log[11], "Kqw 2");
  EXPECT_EQ(log[13], "4111 1111 1111 1111!!! - OK");
  EXPECT_EQ(log[15], "12/27");

  const std::string before = folder.Read("before.txt");
  const std::string after = folder.Read("after.txt");
  // (A Linux pty keeps 8 bits and no parity whatever it is told, so cs7 cannot be set here.)
  for (const char* flag : {"icanon", "echo", "istrip", "ixon", "icrnl", "opost"}) {
    EXPECT_TRUE(HasFlag(before, flag)) << "the board's pty was not cooked: " << flag << "\n" << before;
  }
  EXPECT_EQ(after, before);
}

// A caller without ANSI (DOOR.SYS says NG) gets plain lines: no escape byte at
// all, the frame in + - = |, and the keys still lead through the menus.
TEST(PlainCallerTest, MenusArriveAsPlainTextAndKeysStillWork) {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  const std::string drop = folder.Write("DOOR.SYS", NoGraphicsDoorSys());
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cwd = folder.Path();
  launch.args = {"-D", drop, config};
  BoardSession s(launch);

  ASSERT_TRUE(s.ReadUntilText("Press any key to continue...")) << s.Output();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilText("MINLEFT")) << s.Output();
  EXPECT_NE(s.Output().find(" +" + std::string(76, '=') + "+"), std::string::npos) << s.Output();
  EXPECT_NE(s.Output().find(" | A | Modems & Communications"), std::string::npos) << s.Output();
  s.Send("b");
  ASSERT_TRUE(s.ReadUntilText("Blue Heron Computer Supply-Disks & Storage")) << s.Output();
  ASSERT_TRUE(s.ReadUntilText("MINLEFT")) << s.Output();
  EXPECT_NE(s.Output().find(" | A | 3\xAB-inch HD Diskettes, box of 10"), std::string::npos) << s.Output();
  s.Send("Q");
  ASSERT_TRUE(s.ReadUntilText(" | Blue Heron Computer Supply  ")) << s.Output();
  ASSERT_TRUE(s.ReadUntilText("MINLEFT")) << s.Output();
  s.Send("q");
  ASSERT_TRUE(s.ReadUntilText("OTHR = Other BBS Type")) << s.Output();
  s.Send(" ");
  ASSERT_EQ(s.WaitExit(milliseconds(10000)), 0);

  EXPECT_EQ(s.Wire().find('\x1b'), std::string::npos) << "an escape sequence reached a caller without ANSI";
  for (unsigned char glyph = 0xB3; glyph <= 0xDA; ++glyph) {
    EXPECT_EQ(s.Wire().find(static_cast<char>(glyph)), std::string::npos) << "box glyph " << int(glyph);
  }
}

/// The door on a board's raw pty, started with a DOOR.SYS and the example
/// shop with the head's character set `charset`, copied into `folder`.
DoorLaunch PtyLaunch(const TempFolder& folder, const std::string& charset) {
  const std::string config = CopyExampleShopWithCharset(folder, charset);
  const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cwd = folder.Path();
  launch.args = {"-D", drop, config};
  return launch;
}

struct CallerTerminal {
  const char* name;
  const char* head_charset;  ///< the configuration head's character set
  bool utf8;                 ///< the terminal speaks UTF-8 (and answers the probe so)
  bool types_cp437 = false;  ///< it types its letters in code page 437 whatever it shows (SyncTERM)
};

void PrintTo(const CallerTerminal& c, std::ostream* os) { *os << c.name; }

class CallerTerminalTest : public ::testing::TestWithParam<CallerTerminal> {};

// Screens reach the caller in the terminal's own character set, chosen by the
// head or by the probe, and the caller's e acute reaches the order log as CP437 0x82,
// whether it came in UTF-8 or, on a wire the head forced to UTF-8, in code page 437.
TEST_P(CallerTerminalTest, ScreensAndKeysInTheTerminalsCharacterSet) {
  const CallerTerminal& c = GetParam();
  TempFolder folder;
  BoardSession s(PtyLaunch(folder, c.head_charset), c.utf8 ? VtermScreen::Wire::Utf8 : VtermScreen::Wire::Cp437);
  s.AnswerProbesAsUtf8(c.utf8);

  OrderAnswers order;
  order.answers[0] = c.utf8 && !c.types_cp437 ? "Ren\xC3\xA9" "e Dupont" : "Ren\x82" "e Dupont";
  if (c.types_cp437) order.answers[2] = "J\x94rg M\x81ller, Stra\xE1" "e 1";
  std::string why;
  ASSERT_TRUE(PlaceOrder(s, order, &why)) << why;
  EXPECT_EQ(s.ScreenRow(1), FrameTopRow()) << s.ScreenDump();
  s.Send("B");
  ASSERT_TRUE(s.ReadUntilScreen("Blue Heron Computer Supply-Disks & Storage")) << s.ScreenDump();
  EXPECT_NE(s.ScreenRow(4).find("A \xB3 3\xAB-inch HD Diskettes, box of 10"), std::string::npos) << s.ScreenDump();
  EXPECT_NE(s.ScreenRow(5).find("B \xB3 5\xAC-inch DS/DD Diskettes"), std::string::npos) << s.ScreenDump();
  // Only AUTO asks the terminal; a head that names the set never waits for an answer.
  EXPECT_EQ(s.Output().find("\x1b[6n") != std::string::npos, std::string(c.head_charset) == "AUTO");
  // UTF-8 goes out only to a UTF-8 terminal: the double line is E2 95 90 there.
  EXPECT_EQ(s.Wire().find("\xE2\x95\x90") != std::string::npos, c.utf8);
  EXPECT_EQ(s.Wire().find("\xCD\xCD\xCD") != std::string::npos, !c.utf8);
  s.HangUp();
  EXPECT_EQ(s.WaitExit(), 0);

  const std::vector<std::string> log = SplitCrLfLines(folder.Read("orders.log"));
  ASSERT_EQ(log.size(), 17u) << folder.Read("orders.log");
  EXPECT_EQ(log[5], "Ren\x82" "e Dupont");
  if (c.types_cp437) {
    EXPECT_EQ(log[9], "J\x94rg M\x81ller, Stra\xE1" "e 1");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CallerTerminalTest,
    ::testing::Values(CallerTerminal{"HeadSaysUtf8", "UTF8", true},
                      CallerTerminal{"HeadSaysUtf8AndTheTerminalTypesCp437", "UTF8", true, true},
                      CallerTerminal{"ProbeFindsUtf8", "AUTO", true},
                      CallerTerminal{"ProbeFindsCp437", "AUTO", false}),
    [](const ::testing::TestParamInfo<CallerTerminal>& info) { return std::string(info.param.name); });

/// Whether the bytes are well-formed UTF-8: no stray continuation byte, no
/// sequence cut short or overlong, nothing above U+10FFFF or in the surrogates.
bool IsValidUtf8(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                          : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// An item file with an escape before a high byte (41 1B E9 42): a UTF-8
// caller is sent well-formed UTF-8 only, and sees the byte as its CP437 glyph.
TEST(Utf8WireTest, AnEscapeBeforeAHighByteInAnItemFileNeverSendsInvalidUtf8) {
  TempFolder folder;
  const std::string config = CopyExampleShopWithCharset(folder, "UTF8");
  folder.Write("items/mug.txt", "A\x1b\xE9" "B\r\nend of item\r\n");
  const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cwd = folder.Path();
  launch.args = {"-D", drop, config};
  BoardSession s(launch, VtermScreen::Wire::Utf8);
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilScreen("MINLEFT")) << s.ScreenDump();
  s.Send("g");
  ASSERT_TRUE(s.ReadUntilScreen("Heron Coffee Mug")) << s.ScreenDump();
  s.Send("B");
  ASSERT_TRUE(s.ReadUntilScreen("end of item")) << s.ScreenDump();
  EXPECT_TRUE(s.ScreenHas("A\xE9" "B")) << s.ScreenDump();
  EXPECT_TRUE(IsValidUtf8(s.Wire()));
  s.HangUp();
  EXPECT_EQ(s.WaitExit(), 0);
}

// A terminal that answers the start-up probe from where its cursor really
// stands: one that honours REP gets its long runs as REP, one that ignores
// REP never receives it after the probe, an 8-bit one that takes 0x80-0x9F as
// C1 controls never receives such a byte and sees a plain frame, and all see
// the same screens otherwise.
struct RepeatTerminal {
  const char* name;
  VtermScreen::Wire wire;
  bool honours_repeat;
};

void PrintTo(const RepeatTerminal& t, std::ostream* os) { *os << t.name; }

class RepeatTerminalTest : public testing::TestWithParam<RepeatTerminal> {};

TEST_P(RepeatTerminalTest, RepeatGoesOnlyWhereTheProbeSawItWork) {
  const RepeatTerminal& t = GetParam();
  const bool c1 = t.wire == VtermScreen::Wire::Latin1;
  TempFolder folder;
  BoardSession s(PtyLaunch(folder, "AUTO"), t.wire);
  s.AnswerProbesFromScreen(t.honours_repeat);

  const std::string top = c1 ? " +" + std::string(76, '=') + "+" : FrameTopRow();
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
  EXPECT_EQ(s.ScreenRow(18), c1 ? " +" + std::string(76, '=') + "+" : " \xD4" + std::string(76, '\xCD') + "\xBE");
  EXPECT_EQ(s.ScreenRow(10).substr(0, 21), c1 ? " | G | Gifts & Shirts" : " \xB3 G \xB3 Gifts & Shirts");

  // The probe's own test of REP, right after its glyph, then REP only for a
  // terminal that repeated it.
  const std::string& wire = s.Wire();
  const std::size_t probe = wire.find("\r\xC3\xA9\x1b[3b\x1b[6n\r\x80\x1b[6n");
  ASSERT_NE(probe, std::string::npos);
  const std::size_t after = wire.find("\r\x1b[K", probe);
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(FindRepeat(wire, after) != std::string::npos, t.honours_repeat);
  // The character set was still told right.
  EXPECT_EQ(wire.find("\xE2\x95\x90", after) != std::string::npos, t.wire == VtermScreen::Wire::Utf8);
  EXPECT_EQ(wire.find("\xCD\xCD", after) != std::string::npos, t.wire == VtermScreen::Wire::Cp437);
  if (c1) {
    EXPECT_EQ(FindC1Byte(wire, after), std::string::npos) << "a C1 byte to an 8-bit terminal";
  }
  s.HangUp();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RepeatTerminalTest,
    testing::Values(RepeatTerminal{"Cp437HonoursRepeat", VtermScreen::Wire::Cp437, true},
                    RepeatTerminal{"Cp437IgnoresRepeat", VtermScreen::Wire::Cp437, false},
                    RepeatTerminal{"Utf8HonoursRepeat", VtermScreen::Wire::Utf8, true},
                    RepeatTerminal{"Utf8IgnoresRepeat", VtermScreen::Wire::Utf8, false},
                    RepeatTerminal{"EightBitC1HonoursRepeat", VtermScreen::Wire::Latin1, true},
                    RepeatTerminal{"EightBitC1IgnoresRepeat", VtermScreen::Wire::Latin1, false}),
    [](const testing::TestParamInfo<RepeatTerminal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vendaric

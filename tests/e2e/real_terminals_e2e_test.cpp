// The built door on terminal emulators nobody here wrote, each answering the
// start-up probe itself: xterm.js (the emulator of most web BBS terminals),
// fed as UTF-8 and as an 8-bit terminal that takes 0x80-0x9F as C1 controls,
// pyte, tmux, VTE (GNOME Terminal's widget) in UTF-8, ISO-8859-1 and IBM437,
// the last a real code page 437 terminal, and libvterm fed 8-bit. Every
// screen of a whole scripted call is compared cell by cell (glyph, colours,
// bold, blink, the cursor; VTE tells no attributes) with libvterm's on the
// wire the door must choose, in AUTO and on each forced wire the terminal
// can show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/real_terminal.h"
#include "support/scripted_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

enum class Emulator {
  XtermJs,
  XtermJsEightBit,
  Pyte,
  Tmux,
  VteUtf8,
  VteLatin1,
  VteIbm437,
  Libvterm,
  LibvtermEightBit
};

struct TerminalRun {
  const char* name;
  Emulator emulator;
  const char* head;             ///< the head's character set
  VtermScreen::Wire wire;       ///< the wire the door must choose, for libvterm's screens
  bool repeat;                  ///< whether the door must send REP
};

void PrintTo(const TerminalRun& run, std::ostream* os) { *os << run.name; }

constexpr int kRows = 24;
constexpr int kCols = 80;

/// Why the emulator cannot run here ("" when it can). In CI a missing one is
/// a failure, never a skip: make test installs them.
std::string Missing(Emulator emulator) {
  switch (emulator) {
    case Emulator::XtermJs:
    case Emulator::XtermJsEightBit:
      return XtermJsMissing();
    case Emulator::Pyte:
      return PyteMissing();
    case Emulator::Tmux:
      return TmuxMissing();
    case Emulator::VteUtf8:
    case Emulator::VteLatin1:
    case Emulator::VteIbm437:
      return VteMissing();
    case Emulator::Libvterm:
    case Emulator::LibvtermEightBit:
      return "";
  }
  return "";
}

std::unique_ptr<RealTerminal> Start(Emulator emulator) {
  switch (emulator) {
    case Emulator::XtermJs:
      return StartXtermJs(kRows, kCols, false);
    case Emulator::XtermJsEightBit:
      return StartXtermJs(kRows, kCols, true);
    case Emulator::Pyte:
      return StartPyte(kRows, kCols);
    case Emulator::Tmux:
      return StartTmux(kRows, kCols);
    case Emulator::VteUtf8:
      return StartVte(kRows, kCols, "UTF-8");
    case Emulator::VteLatin1:
      return StartVte(kRows, kCols, "ISO-8859-1");
    case Emulator::VteIbm437:
      return StartVte(kRows, kCols, "IBM437");
    case Emulator::Libvterm:
      return StartLibvterm(kRows, kCols, VtermScreen::Wire::Utf8);
    case Emulator::LibvtermEightBit:
      return StartLibvterm(kRows, kCols, VtermScreen::Wire::Latin1);
  }
  return nullptr;
}

/// Reads until something came after `since` bytes and then nothing for a
/// while: the door has painted its answer to the keys and waits again.
void ReadUntilSettled(BoardSession& s, std::size_t since) {
  const auto deadline = Clock::now() + milliseconds(8000);
  std::size_t seen = s.Wire().size();
  auto last_change = Clock::now();
  while (Clock::now() < deadline) {
    s.ReadUntil([] { return false; }, milliseconds(40));
    if (s.Wire().size() != seen) {
      seen = s.Wire().size();
      last_change = Clock::now();
    } else if (seen > since && Clock::now() - last_change >= milliseconds(120)) {
      return;
    }
  }
}

class RealTerminalTest : public testing::TestWithParam<TerminalRun> {};

TEST_P(RealTerminalTest, EveryScreenOfAWholeCallLooksAsOnLibvterm) {
  const TerminalRun& run = GetParam();
  if (const std::string missing = Missing(run.emulator); !missing.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << missing << " (make test installs it)";
    GTEST_SKIP() << missing;
  }
  std::unique_ptr<RealTerminal> terminal = Start(run.emulator);

  TempFolder folder;
  const std::string config = CopyExampleShopWithCharset(folder, run.head);
  const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cooked = false;
  launch.cwd = folder.Path();
  launch.args = {"-D", drop, config};
  BoardSession s(launch, run.wire);
  s.AnswerNoProbes();
  // The terminal sees every byte the door sends, and its answers go back.
  s.OnData([&](std::string_view data) {
    const std::string answers = terminal->Feed(data);
    if (!answers.empty()) s.Send(answers);
  });

  const std::vector<SessionStep>& script = WholeSessionScript();
  for (std::size_t k = 0; k < script.size(); ++k) {
    const SessionStep& step = script[k];
    SCOPED_TRACE("screen " + std::to_string(k) + " after " + testing::PrintToString(step.keys));
    const std::size_t before = s.Wire().size();
    if (!step.keys.empty()) s.Send(step.keys);
    ReadUntilSettled(s, before);
    if (!s.ScreenHas(step.shows)) {
      // A slow machine: the screen's write came after a pause. Both terminals
      // have had the same bytes at every moment, so either way they compare.
      s.ReadUntilScreen(step.shows, milliseconds(8000));
      ReadUntilSettled(s, s.Wire().size() - 1);
    }
    ASSERT_TRUE(s.ScreenHas(step.shows)) << step.shows << "\n" << s.ScreenDump();
    const std::string difference = GridDifference(terminal->AsItTells(GridOf(s.Screen())), terminal->Grid());
    ASSERT_EQ(difference, "") << terminal->Name() << " shows another screen than libvterm";
    // An 8-bit terminal reads the frame in plain glyphs.
    if (k == 1 && run.wire == VtermScreen::Wire::Latin1) {
      EXPECT_EQ(s.ScreenRow(1), " +" + std::string(76, '=') + "+");
    }
  }

  const std::string& wire = s.Wire();
  const std::size_t probe = wire.find("\x1b[6n");
  const std::size_t after = probe == std::string::npos ? 0 : wire.find("\r\x1b[K", probe);
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(FindRepeat(wire, after) != std::string::npos, run.repeat);
  if (run.wire == VtermScreen::Wire::Latin1) {
    EXPECT_EQ(FindC1Byte(wire, after), std::string::npos) << "a C1 byte to an 8-bit terminal";
    // Letters in ISO 8859-1: the half of "3 1/2-inch" is 0xBD there.
    EXPECT_NE(wire.find("3\xBD-inch"), std::string::npos);
  }
  if (run.wire == VtermScreen::Wire::Cp437) {
    // Code page 437 bytes, which the terminal drew as the glyphs compared above.
    EXPECT_NE(wire.find("3\xAB-inch"), std::string::npos);
  }
  s.Send(" ");
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RealTerminalTest,
    testing::Values(
        TerminalRun{"XtermJsAuto", Emulator::XtermJs, "AUTO", VtermScreen::Wire::Utf8, true},
        TerminalRun{"XtermJsUtf8", Emulator::XtermJs, "UTF8", VtermScreen::Wire::Utf8, false},
        TerminalRun{"XtermJsUtf8Rep", Emulator::XtermJs, "UTF8 REP", VtermScreen::Wire::Utf8, true},
        TerminalRun{"XtermJsEightBitAuto", Emulator::XtermJsEightBit, "AUTO", VtermScreen::Wire::Latin1, true},
        TerminalRun{"PyteAuto", Emulator::Pyte, "AUTO", VtermScreen::Wire::Utf8, false},
        TerminalRun{"PyteUtf8", Emulator::Pyte, "UTF8", VtermScreen::Wire::Utf8, false},
        TerminalRun{"PyteAutoNorep", Emulator::Pyte, "AUTO NOREP", VtermScreen::Wire::Utf8, false},
        TerminalRun{"TmuxAuto", Emulator::Tmux, "AUTO", VtermScreen::Wire::Utf8, false},
        TerminalRun{"TmuxUtf8", Emulator::Tmux, "UTF8", VtermScreen::Wire::Utf8, false},
        TerminalRun{"TmuxAutoNorep", Emulator::Tmux, "AUTO NOREP", VtermScreen::Wire::Utf8, false},
        TerminalRun{"VteUtf8Auto", Emulator::VteUtf8, "AUTO", VtermScreen::Wire::Utf8, true},
        TerminalRun{"VteLatin1Auto", Emulator::VteLatin1, "AUTO", VtermScreen::Wire::Latin1, true},
        TerminalRun{"VteIbm437Auto", Emulator::VteIbm437, "AUTO", VtermScreen::Wire::Cp437, true},
        TerminalRun{"VteIbm437Cp437", Emulator::VteIbm437, "CP437", VtermScreen::Wire::Cp437, false},
        TerminalRun{"VteIbm437Cp437Rep", Emulator::VteIbm437, "CP437 REP", VtermScreen::Wire::Cp437, true},
        TerminalRun{"LibvtermAuto", Emulator::Libvterm, "AUTO", VtermScreen::Wire::Utf8, true},
        TerminalRun{"LibvtermEightBitAuto", Emulator::LibvtermEightBit, "AUTO", VtermScreen::Wire::Latin1,
                    true}),
    [](const testing::TestParamInfo<TerminalRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vendaric

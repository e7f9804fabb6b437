// The built door's start-up probe against the timing of real lines: answers
// that come in pieces, late or not at all, and old reports that were waiting
// on the line before the door asked anything. Whatever the timing, no byte
// of a cursor report is ever a key (the opening screen waits for any key, so
// one such byte would dismiss it), and the wire is the one the answers that
// really belong to the probe show.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

/// The door on a raw pty in the example shop with the AUTO character set;
/// with `before` set the board's shell waits that long before it starts the
/// door, so bytes the test sends at once are waiting on the line when the
/// door starts.
DoorLaunch AutoLaunch(const TempFolder& folder, milliseconds before = milliseconds(0)) {
  const std::string config = CopyExampleShopWithCharset(folder, "AUTO");
  const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cooked = false;
  launch.cwd = folder.Path();
  if (before.count() > 0) {
    launch.program = "/bin/sh";
    launch.args = {"-c", "sleep " + std::to_string(before.count() / 1000.0) + "; exec \"$0\" \"$@\"",
                   DoorBinary(), "-D", drop, config};
  } else {
    launch.args = {"-D", drop, config};
  }
  return launch;
}

struct Piece {
  milliseconds after;  ///< since the probe was read (or the previous piece)
  std::string bytes;
};

enum class WireSeen { Cp437, Utf8 };

struct TimingCase {
  const char* name;
  std::string waiting;        ///< sent before the door starts
  std::vector<Piece> pieces;  ///< the answer as the line hands it over
  WireSeen wire;
  bool repeat;
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

/// An answer's bytes one by one, `gap` apart.
std::vector<Piece> ByteByByte(const std::string& answer, milliseconds gap) {
  std::vector<Piece> pieces;
  for (char c : answer) pieces.push_back({gap, std::string(1, c)});
  return pieces;
}

// UTF-8 with REP (the first glyph and its three repeats took four cells) and
// byte 0x80 shown as one replacement glyph; code page 437 without REP.
const std::string kUtf8Repeat = "\x1b[1;5R\x1b[1;2R";
const std::string kCp437 = "\x1b[1;3R\x1b[1;2R";

class ProbeTimingTest : public testing::TestWithParam<TimingCase> {};

TEST_P(ProbeTimingTest, OnlyTheProbesOwnAnswersCountAndNoneIsAKey) {
  const TimingCase& c = GetParam();
  TempFolder folder;
  BoardSession s(AutoLaunch(folder, c.waiting.empty() ? milliseconds(0) : milliseconds(300)));
  s.AnswerNoProbes();
  if (!c.waiting.empty()) s.Send(c.waiting);
  ASSERT_TRUE(s.ReadUntilText("\x1b[6n\r\x80\x1b[6n")) << testing::PrintToString(s.Output());
  for (const Piece& piece : c.pieces) {
    std::this_thread::sleep_for(piece.after);
    s.Send(piece.bytes);
  }
  // Time for any byte to be taken as a key: the opening screen would go.
  ASSERT_TRUE(s.ReadUntilText("Press any key to continue...", milliseconds(5000))) << s.Output();
  s.ReadUntil([] { return false; }, milliseconds(700));
  EXPECT_EQ(s.Output().find("Gifts & Shirts"), std::string::npos) << "a byte of an answer was a key";
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilText("Gifts & Shirts")) << s.Output();
  ASSERT_TRUE(s.ReadUntilText("MINLEFT")) << s.Output();
  const std::string& wire = s.Wire();
  const std::size_t after = wire.find("\r\x1b[K", wire.find("\x1b[6n"));
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(wire.find("\xE2\x95\x90", after) != std::string::npos, c.wire == WireSeen::Utf8);
  EXPECT_EQ(wire.find("\xCD\xCD", after) != std::string::npos, c.wire == WireSeen::Cp437);
  EXPECT_EQ(FindRepeat(wire, after) != std::string::npos, c.repeat);
  s.HangUp();
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Timings, ProbeTimingTest,
    testing::Values(
        TimingCase{"AtOnce", "", {{milliseconds(0), kUtf8Repeat}}, WireSeen::Utf8, true},
        TimingCase{"BytesThirtyMillisecondsApart", "", ByteByByte(kUtf8Repeat, milliseconds(30)),
                   WireSeen::Utf8, true},
        // The first answer is complete within the limit and its grace; the
        // second comes too late and is swallowed byte by byte.
        TimingCase{"BytesThreeHundredMillisecondsApart", "", ByteByByte(kUtf8Repeat, milliseconds(300)),
                   WireSeen::Utf8, true},
        TimingCase{"APieceJustBeforeTheLimitAndTheRestWithinTheGrace", "",
                   {{milliseconds(1400), "\x1b[1;"}, {milliseconds(250), "5R\x1b[1;2R"}}, WireSeen::Utf8,
                   true},
        TimingCase{"APieceBeforeTheLimitAndTheRestAfterIt", "",
                   {{milliseconds(1400), "\x1b[1;"}, {milliseconds(1300), "5R\x1b[1;2R"}}, WireSeen::Cp437,
                   false},
        TimingCase{"BytesTwoHundredMillisecondsApart", "", ByteByByte(kUtf8Repeat, milliseconds(200)),
                   WireSeen::Utf8, true},
        TimingCase{"TheWholeAnswerAfterTheLimit", "", {{milliseconds(2100), kUtf8Repeat}}, WireSeen::Cp437,
                   false},
        TimingCase{"AStaleReportOfColumnOneWaiting", "\x1b[1;1R", {{milliseconds(20), kCp437}},
                   WireSeen::Cp437, false},
        TimingCase{"AStaleReportOfColumnTwoWaiting", "\x1b[25;2R", {{milliseconds(20), kCp437}},
                   WireSeen::Cp437, false},
        TimingCase{"AStaleReportOfUtf8WithRepeatWaiting", "\x1b[1;5R", {{milliseconds(20), kCp437}},
                   WireSeen::Cp437, false},
        TimingCase{"AStaleReportsFirstPieceWaiting", "\x1b[25;", {{milliseconds(20), "2R" + kCp437}},
                   WireSeen::Cp437, false},
        TimingCase{"Silent", "", {}, WireSeen::Cp437, false}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vendaric

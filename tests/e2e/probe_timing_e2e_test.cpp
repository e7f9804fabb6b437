// The built door's start-up probe against the timing of real lines: answers
// that come in pieces, late or not at all, and old reports that were waiting
// on the line before the door asked anything. Whatever the timing, no byte
// of a cursor report is ever a key (the opening screen waits for any key, so
// one such byte would dismiss it), and the wire is the one the answers that
// really belong to the probe show, or the 7-bit one where they name no one
// terminal: never one the terminal cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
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
                   DoorBinary(), "-D", drop, "-A", folder.File("activity.log"), config};
  } else {
    launch.args = {"-D", drop, "-A", folder.File("activity.log"), config};
  }
  return launch;
}

struct Piece {
  milliseconds after;  ///< since the probe was read (or the previous piece)
  std::string bytes;
};

enum class WireSeen { Cp437, Utf8, Latin1, Ascii };

struct TimingCase {
  const char* name;
  std::string waiting;        ///< sent before the door starts
  std::vector<Piece> pieces;  ///< the answer as the line hands it over
  WireSeen wire;              ///< the main menu's
  bool repeat;
  const char* logged = "";    ///< in the activity log, where the bytes do not tell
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
// An 8-bit terminal that follows ECMA-48 and sends its reports in 8-bit form.
const std::string kC1RepeatIn8Bit = "\x9B" "1;6R" "\x9B" "1;1R";

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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
    s.SendNow(piece.bytes);
  }
  // Time for any byte to be taken as a key: the opening screen would go.
  ASSERT_TRUE(s.ReadUntilText("Press any key to continue...", milliseconds(5000))) << s.Output();
  s.ReadUntil([] { return false; }, milliseconds(700));
  EXPECT_EQ(s.Output().find("Gifts & Shirts"), std::string::npos) << "a byte of an answer was a key";
  const std::size_t menu_from = s.Wire().size();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilText("Gifts & Shirts")) << s.Output();
  ASSERT_TRUE(s.ReadUntilText("MINLEFT")) << s.Output();
  const std::string wire = s.Wire().substr(menu_from);
  EXPECT_EQ(wire.find("\xE2\x95\x90") != std::string::npos, c.wire == WireSeen::Utf8);
  EXPECT_EQ(wire.find("\xCD\xCD") != std::string::npos, c.wire == WireSeen::Cp437);
  if (c.wire == WireSeen::Latin1 || c.wire == WireSeen::Ascii) {
    EXPECT_NE(wire.find("+="), std::string::npos) << "the plain frame";
    EXPECT_EQ(FindC1Byte(wire), std::string::npos);
  }
  if (c.wire == WireSeen::Ascii) {
    EXPECT_TRUE(std::none_of(wire.begin(), wire.end(), [](char b) { return (b & 0x80) != 0; }));
  }
  EXPECT_EQ(FindRepeat(wire) != std::string::npos, c.repeat);
  EXPECT_NE(FileText(folder.File("activity.log")).find(c.logged), std::string::npos)
      << FileText(folder.File("activity.log"));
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
        // Late, after the limit and its grace: still answers, never keys, and
        // they name the terminal the wait could not.
        TimingCase{"APieceBeforeTheLimitAndTheRestAfterIt", "",
                   {{milliseconds(1400), "\x1b[1;"}, {milliseconds(1300), "5R\x1b[1;2R"}}, WireSeen::Utf8,
                   true, "probe: late answers: UTF-8"},
        TimingCase{"BytesTwoHundredMillisecondsApart", "", ByteByByte(kUtf8Repeat, milliseconds(200)),
                   WireSeen::Utf8, true},
        TimingCase{"TheWholeAnswerAfterTheLimit", "", {{milliseconds(2100), kUtf8Repeat}}, WireSeen::Utf8,
                   true, "probe: late answers: UTF-8"},
        TimingCase{"AnswersSixteenHundredMillisecondsLate", "", {{milliseconds(1600), kUtf8Repeat}},
                   WireSeen::Utf8, true, "probe: late answers: UTF-8"},
        TimingCase{"APauseOfSixHundredMillisecondsInsideAReport", "",
                   {{milliseconds(0), "\x1b[1;"}, {milliseconds(600), "3R\x1b[1;2R"}}, WireSeen::Cp437, false,
                   "probe: code page 437"},
        TimingCase{"APauseOfSixHundredMillisecondsAfterTheEscape", "",
                   {{milliseconds(0), "\x1b"}, {milliseconds(600), "[1;3R\x1b"}, {milliseconds(600), "[1;2R"}},
                   WireSeen::Cp437, false, "probe: code page 437"},
        TimingCase{"BytesFiveHundredFiftyMillisecondsApart", "", ByteByByte(kCp437, milliseconds(550)),
                   WireSeen::Cp437, false, "probe: late answers: code page 437"},
        TimingCase{"BytesSixHundredMillisecondsApart", "", ByteByByte(kUtf8Repeat, milliseconds(600)),
                   WireSeen::Utf8, true, "probe: late answers: UTF-8"},
        TimingCase{"ASecondAnswerAHundredFiftyMillisecondsLate", "",
                   {{milliseconds(0), "\x1b[1;3R"}, {milliseconds(150), "\x1b[1;2R"}}, WireSeen::Cp437, false,
                   "probe: code page 437"},
        TimingCase{"ASecondAnswerSevenHundredMillisecondsLate", "",
                   {{milliseconds(0), "\x1b[1;3R"}, {milliseconds(700), "\x1b[1;2R"}}, WireSeen::Cp437, false,
                   "probe: code page 437"},
        TimingCase{"AnswersSwapped", "", {{milliseconds(0), "\x1b[1;2R\x1b[1;3R"}}, WireSeen::Cp437, false,
                   "probe: code page 437"},
        // A lone 2 is UTF-8's first answer or code page 437's second.
        TimingCase{"OnlyTheSecondAnswer", "", {{milliseconds(0), "\x1b[1;2R"}}, WireSeen::Ascii, false,
                   ", ASCII, probe: answers that fit more than one terminal"},
        TimingCase{"AStrayReportBeforeTheAnswers", "", {{milliseconds(0), "\x1b[24;80R" + kUtf8Repeat}},
                   WireSeen::Utf8, true, "probe: UTF-8"},
        TimingCase{"EightBitReportsInTime", "", {{milliseconds(0), kC1RepeatIn8Bit}}, WireSeen::Latin1, true,
                   "8-bit Latin-1, REP, probe: 8-bit with C1 controls"},
        TimingCase{"EightBitReportsLate", "", {{milliseconds(2100), kC1RepeatIn8Bit}}, WireSeen::Latin1, true,
                   "probe: late answers: 8-bit with C1 controls"},
        TimingCase{"EightBitReportsInUtf8", "", {{milliseconds(0), "\xC2\x9B" "1;5R" "\xC2\x9B" "1;2R"}},
                   WireSeen::Utf8, true, "UTF-8, REP, probe: UTF-8"},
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

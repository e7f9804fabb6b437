// The real kit's connection to the caller and its ways out: one write per
// wait, the raw telnet stream, DoorExit's exit status and finishing bytes,
// hang-ups, failures of the line, the command line, and the caller and time
// a DOOR.SYS gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "doorkit/base/dos_errors.h"
#include "doorkit/screen/glyphs.h"
#include "support/kit_test.h"
#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

// The waits of the kit, each with input that ends it when the caller goes on.
struct Wait {
  const char* what;
  const char* ends_it;
  std::function<void(KitFixture&)> run;
  bool draws = false;  // shows more than the program drew before it
};

std::string LongFile() {
  std::string text;
  for (int i = 1; i <= 80; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

const std::vector<Wait>& Waits() {
  static const std::vector<Wait> waits = {
      {"GetMenuKey", "m", [](KitFixture& k) { k.Kit().GetMenuKey(); }},
      {"GetItemKey", "i", [](KitFixture& k) { k.Kit().GetItemKey(); }},
      {"PressAnyKey", " ", [](KitFixture& k) { k.Kit().PressAnyKey(); }},
      {"InputLine", "line\r", [](KitFixture& k) { k.Kit().InputLine(std::int16_t{20}); }},
      {"InputKind101", "free\r", [](KitFixture& k) { k.Kit().InputKind101(); }},
      {"InputKind104", "555-1212\r", [](KitFixture& k) { k.Kit().InputKind104(); }},
      {"InputKind105", "12/31/99\r", [](KitFixture& k) { k.Kit().InputKind105(); }},
      {"Delay", "", [](KitFixture& k) { k.Kit().Delay(3); }},
      {"ShowFile's pause", "q",
       [](KitFixture& k) { k.Kit().ShowFile(k.WriteFile("long.txt", LongFile())); },
       true},
  };
  return waits;
}

using KitLine = KitTest;

TEST_F(KitLine, EveryWaitSendsTheScreenInOneWrite) {
  for (const Wait& wait : Waits()) {
    KitFixture& kit = Start();
    kit.Kit().ClearScreen();
    kit.vars.DoorColour = 3;
    kit.vars.DoorText = "Before the wait";
    kit.Kit().ShowLine();
    kit.vars.DoorRow = 10;
    kit.vars.DoorCol = 20;
    kit.vars.DoorText = "there";
    kit.Kit().ShowText();
    if (*wait.ends_it != '\0') kit.Type(wait.ends_it);
    ASSERT_FALSE(kit.EndOf([&] { wait.run(kit); }).has_value()) << wait.what;
    EXPECT_EQ(kit.Line().WriteCalls(), 1) << wait.what;
    if (wait.draws) continue;
    EXPECT_EQ(Trimmed(*kit.ScreenBefore(0), 1), "Before the wait") << wait.what;
    EXPECT_EQ(kit.ScreenBefore(0)->Row(10).substr(19, 5), "there") << wait.what;
    EXPECT_EQ(kit.Screen().ForegroundAt(1, 1), 6) << wait.what;  // cyan
  }
}

TEST_F(KitLine, AWaitWithNothingNewToShowWritesNothing) {
  KitFixture& kit = Start();
  kit.vars.DoorText = "Hello";
  kit.Kit().ShowText();
  kit.Type("a");
  kit.Type("b");
  kit.Kit().GetMenuKey();
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.Line().WriteCalls(), 1);
}

TEST_F(KitLine, RawTelnetOffersItsOptionsDoublesByte255AndAnswersRequests) {
  KitSetup setup;
  setup.args = {"-L", "-T"};
  KitFixture& kit = Start(setup);
  kit.vars.DoorText =
      "a\xFF"
      "b";  // CP437 255 is a glyph that happens to be IAC
  kit.Kit().ShowText();
  // The caller asks for the terminal type, offers to echo, then types "x".
  kit.Type("\xFF\xFD\x18\xFF\xFB\x01x");
  kit.Type("y");
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "x");
  kit.vars.DoorText = "!";
  kit.Kit().ShowText();
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "y");

  const std::string first = kit.SentBefore(0);
  EXPECT_NE(first.find("\xFF\xFB\x01"), std::string::npos) << "will echo";
  EXPECT_NE(first.find("\xFF\xFB\x03"), std::string::npos) << "will suppress go-ahead";
  EXPECT_NE(first.find("a\xFF\xFF"
                       "b"),
            std::string::npos);
  const std::string second = kit.SentBefore(1);
  EXPECT_NE(second.find("\xFF\xFC\x18"), std::string::npos) << "won't terminal type";
  EXPECT_NE(second.find("\xFF\xFE\x01"), std::string::npos) << "don't echo on the caller's side";
}

TEST_F(KitLine, BehindABoardTelnetBytesAreDroppedAndNothingIsAnswered) {
  KitFixture& kit = Start();
  kit.vars.DoorText =
      "a\xFF"
      "b";
  kit.Kit().ShowText();
  kit.Type("\xFF\xFD\x18x");
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "x");
  ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
  const std::string& out = kit.Line().Output();
  EXPECT_NE(out.find("a\xFF"
                     "b"),
            std::string::npos);
  EXPECT_EQ(out.find("\xFF\xFF"), std::string::npos);
  EXPECT_EQ(out.find("\xFF\xFC"), std::string::npos);
  EXPECT_EQ(out.find("\xFF\xFB"), std::string::npos);
}

TEST_F(KitLine, DoorExitEndsWithStatusZeroAndHandsTheTerminalBackInOneWrite) {
  KitFixture& kit = Start();
  kit.vars.DoorRow = 3;
  kit.vars.DoorColour = 4;
  kit.vars.DoorText = "Goodbye";
  kit.Kit().ShowText();
  auto ended = kit.EndOf([&] { kit.Kit().DoorExit(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, 0);
  EXPECT_EQ(ended->reason, ExitReason::Normal);
  ASSERT_EQ(kit.Line().WriteCalls(), 1);
  const std::string& out = kit.Line().Output();
  const std::size_t text = out.find("Goodbye");
  ASSERT_NE(text, std::string::npos);
  EXPECT_NE(out.find("\x1b[m", text), std::string::npos) << "plain attributes";
  EXPECT_NE(out.find("\x1b[r", text), std::string::npos) << "whole-screen scroll region";
  const VtermScreen& screen = kit.Screen();
  EXPECT_EQ(Trimmed(screen, 3), "Goodbye");
  EXPECT_EQ(screen.ForegroundAt(3, 1), 1);  // red
  EXPECT_GT(screen.CursorRow(), 3);         // on a fresh line below the picture
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST_F(KitLine, AFailureReportEndsWithTheErrorNumberAndShowsTheReport) {
  KitFixture& kit = Start();
  auto ended =
      kit.EndOf([&] { RunStep(kit.Kit().Failures(), [] { throw DoorFailure{kErrDiskFull}; }); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, kErrDiskFull);
  EXPECT_EQ(ended->reason, ExitReason::FailureReport);
  const VtermScreen& screen = kit.Screen();
  EXPECT_NE(RowWith(screen, "Please notify SysOp: Program failure in Main Module of Vendaric."), 0);
  EXPECT_NE(RowWith(screen, "Error # 61 in line 0."), 0);
  EXPECT_NE(kit.Line().Output().find("\x1b[r"), std::string::npos);
}

TEST_F(KitLine, TheCallerHangingUpEndsEveryKindOfWait) {
  for (const Wait& wait : Waits()) {
    for (bool at_once : {true, false}) {
      KitFixture& kit = Start();
      kit.vars.DoorText = "Are you there?";
      kit.Kit().ShowLine();
      if (at_once) {
        kit.Line().HangUpNow();
      } else {
        kit.Type("\x1b[A");  // a cursor key, which ends no wait, then the line drops
        kit.Line().HangUpWhenDone();
      }
      auto ended = kit.EndOf([&] { wait.run(kit); });
      ASSERT_TRUE(ended.has_value()) << wait.what << (at_once ? " at once" : " after typing");
      EXPECT_EQ(ended->exit_code, 0) << wait.what;
      EXPECT_EQ(ended->reason, ExitReason::CallEnded) << wait.what;
      // Nothing more reaches a caller who has gone, and DoorExit still ends cleanly.
      auto after = kit.EndOf([&] { kit.Kit().DoorExit(); });
      ASSERT_TRUE(after.has_value());
      EXPECT_EQ(after->exit_code, 0);
    }
  }
}

TEST_F(KitLine, AWriteThatFailsInAWaitGoesToTheTrapAndEndsWithItsNumber) {
  KitFixture& kit = Start();
  kit.vars.DoorText = "Never seen";
  kit.Kit().ShowText();
  kit.Line().FailWrites();
  kit.Type("a");
  auto ended = kit.EndOf([&] { kit.Kit().GetMenuKey(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, kErrDeviceIo);
  EXPECT_EQ(ended->reason, ExitReason::FailureReport);
  // The line that failed cannot carry the report: it goes to the sysop's screen.
  EXPECT_EQ(kit.vars.RemoteActive, 0);
  EXPECT_NE(kit.LocalOutput().find(
                "Comm Port I/O Error. Check your modem settings and settings in config.\n"
                "Please notify SysOp: Program failure in Main Module of Vendaric.\n"),
            std::string::npos)
      << kit.LocalOutput();
}

TEST_F(KitLine, AWriteThatFailsWithoutTheTrapEndsWithItsNumberToo) {
  KitSetup setup;
  setup.trap = false;
  KitFixture& kit = Start(setup);
  kit.Line().FailWrites();
  kit.Type("a");
  auto ended = kit.EndOf([&] { kit.Kit().PressAnyKey(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, kErrDeviceIo);
}

// With the AUTO character set the kit asks the terminal where its test glyphs
// left the cursor. A key typed while the kit waits for the answer comes
// before the first screen and is dropped.
TEST_F(KitLine, TheCharacterSetProbeBelievesTheAnswerAndDropsKeysTypedBeforeTheFirstScreen) {
  struct Case {
    const char* answer;
    const char* glyph_on_the_wire;
  } const cases[] = {
      {"k\x1b[1;2R\x1b[1;1R", "\xE2\x95\x90"},  // UTF-8: the double line as three bytes
      {"k\x1b[1;3R\x1b[1;2R", "\xCD"},          // CP437: the glyph as one byte
      {"k", "\xCD"},                              // no answer at all
  };
  for (const auto& c : cases) {
    KitSetup setup;
    setup.charset = "AUTO";
    KitFixture& kit = Build(setup);
    kit.Type(c.answer, 30ms);  // while the kit waits for the answer
    kit.Start();
    kit.vars.DoorText = "\xCD";
    kit.Kit().ShowText();
    kit.Type("z");
    kit.Kit().GetMenuKey();
    EXPECT_EQ(kit.vars.DoorKey, "z") << c.answer;
    const std::string& out = kit.Line().Output();
    const std::size_t probe = out.find("\x1b[6n");
    ASSERT_NE(probe, std::string::npos) << c.answer;
    EXPECT_NE(out.find("\r\x1b[K", probe), std::string::npos) << "the probe's glyph taken away";
    EXPECT_NE(out.find(c.glyph_on_the_wire, probe), std::string::npos)
        << c.answer << testing::PrintToString(out);
  }
}

// The rule glyph and e acute as each wire carries them.
struct WireBytes {
  const char* rule;
  const char* letter;
};
WireBytes BytesOf(Charset wire) {
  switch (wire) {
    case Charset::Utf8: return {"\xE2\x95\x90", "\xC3\xA9"};
    case Charset::Latin1: return {"=", "\xE9"};
    case Charset::Ascii: return {"=", "e"};
    case Charset::Cp437: break;
  }
  return {"\xCD", "\x82"};
}

// With the AUTO character set the kit asks the terminal where two test glyphs
// left the cursor. The table is every kind of answer a terminal gives, and
// the wire the door must choose for it: the character set, whether REP goes
// out, and never a key from an answer; what was waiting on the line before
// the probe (an old report) is no answer. Answers are read by what they can
// mean, in any order; where they name no one terminal the wire is the 7-bit
// one, which every terminal shows.
TEST_F(KitLine, TheProbesAnswersChooseTheWire) {
  struct Case {
    const char* name;
    const char* head;
    const char* waiting;  ///< on the line before the probe, after the key "k"
    const char* answers;  ///< what the terminal sends back
    std::chrono::milliseconds after;  ///< when the answers come
    bool probe_tests_repeat;
    bool repeat;
    Charset wire;
  } const cases[] = {
      {"UTF-8 with REP", "AUTO", "", "\x1b[1;5R\x1b[1;1R", 40ms, true, true, Charset::Utf8},
      {"UTF-8 without REP", "AUTO", "", "\x1b[1;2R\x1b[1;2R", 40ms, true, false, Charset::Utf8},
      {"CP437 with REP", "AUTO", "", "\x1b[1;6R\x1b[1;2R", 40ms, true, true, Charset::Cp437},
      {"CP437 without REP", "AUTO", "", "\x1b[1;3R\x1b[1;2R", 40ms, true, false, Charset::Cp437},
      {"8-bit C1 with REP", "AUTO", "", "\x1b[7;6R\x1b[7;1R", 40ms, true, true, Charset::Latin1},
      {"8-bit C1 without REP", "AUTO", "", "\x1b[7;3R\x1b[7;1R", 40ms, true, false, Charset::Latin1},
      {"CP437, answers swapped", "AUTO", "", "\x1b[1;2R\x1b[1;3R", 40ms, true, false, Charset::Cp437},
      {"UTF-8 with REP, answers swapped", "AUTO", "", "\x1b[1;2R\x1b[1;5R", 40ms, true, true, Charset::Utf8},
      {"8-bit C1, answers swapped", "AUTO", "", "\x1b[1;1R\x1b[1;6R", 40ms, true, true, Charset::Latin1},
      {"8-bit C1 reports of CP437", "AUTO", "", "\x9B" "1;3R" "\x9B" "1;2R", 40ms, true, false, Charset::Cp437},
      {"8-bit C1 reports of an 8-bit C1 terminal", "AUTO", "", "\x9B" "1;6R" "\x9B" "1;1R", 40ms, true, true,
       Charset::Latin1},
      {"8-bit C1 reports in UTF-8", "AUTO", "", "\xC2\x9B" "1;5R" "\xC2\x9B" "1;2R", 40ms, true, true,
       Charset::Utf8},
      {"only the second answer of CP437", "AUTO", "", "\x1b[1;2R", 40ms, true, false, Charset::Ascii},
      {"only the first answer of an 8-bit terminal", "AUTO", "", "\x1b[1;3R", 40ms, true, false, Charset::Ascii},
      {"only the first answer of UTF-8 with REP", "AUTO", "", "\x1b[1;5R", 40ms, true, true, Charset::Utf8},
      {"8-bit, second answer on another row", "AUTO", "", "\x1b[1;3R\x1b[2;2R", 40ms, true, false, Charset::Ascii},
      {"a stray report before UTF-8's answers", "AUTO", "", "\x1b[24;80R\x1b[1;2R\x1b[1;1R", 40ms, true, false,
       Charset::Utf8},
      {"a stray report on another row before CP437's", "AUTO", "", "\x1b[3;2R\x1b[1;3R\x1b[1;2R", 40ms, true, false,
       Charset::Cp437},
      {"an extra answer that names another terminal", "AUTO", "", "\x1b[1;3R\x1b[1;1R\x1b[1;2R", 40ms, true, false,
       Charset::Latin1},
      {"answers that name two terminals", "AUTO", "", "\x1b[1;1R\x1b[1;3R\x1b[1;2R", 40ms, true, false,
       Charset::Ascii},
      {"silent", "AUTO", "", "", 40ms, true, false, Charset::Cp437},
      {"late: after the limit and its grace, still read", "AUTO", "", "\x1b[1;5R\x1b[1;1R", 2100ms, true, true,
       Charset::Utf8},
      {"garbage: four cells", "AUTO", "", "\x1b[1;4R\x1b[1;2R", 40ms, true, false, Charset::Ascii},
      {"garbage: no cell", "AUTO", "", "\x1b[1;1R\x1b[1;1R", 40ms, true, false, Charset::Ascii},
      {"garbage: fits no question", "AUTO", "", "\x1b[1;9R\x1b[1;7R", 40ms, true, false, Charset::Ascii},
      {"a stale report waiting is no answer", "AUTO", "\x1b[1;5R", "\x1b[1;3R\x1b[1;2R", 40ms, true, false, Charset::Cp437},
      {"a stale report of UTF-8's column waiting", "AUTO", "\x1b[25;2R", "\x1b[1;3R\x1b[1;2R", 40ms, true, false, Charset::Cp437},
      {"a stale report's first piece waiting", "AUTO", "\x1b[25;", "2R\x1b[1;5R\x1b[1;1R", 40ms, true, true, Charset::Utf8},
      {"NOREP: UTF-8", "AUTO NOREP", "", "\x1b[1;2R\x1b[1;1R", 40ms, false, false, Charset::Utf8},
      {"NOREP: a REP-like answer fits nothing", "AUTO NOREP", "", "\x1b[1;5R\x1b[1;1R", 40ms, false, false, Charset::Ascii},
      {"AUTO REP: forced, the set still tested", "auto rep", "", "\x1b[1;3R\x1b[1;2R", 40ms, false, true, Charset::Cp437},
      {"AUTO REP on an 8-bit C1 terminal", "auto rep", "", "\x1b[1;3R\x1b[1;1R", 40ms, false, true, Charset::Latin1},
      {"CP437 REP", "CP437 REP", "", "", 40ms, false, true, Charset::Cp437},
      {"UTF8 REP", "UTF8 REP", "", "", 40ms, false, true, Charset::Utf8},
      {"UTF8", "UTF8", "", "", 40ms, false, false, Charset::Utf8},
      {"CP437", "CP437", "", "", 40ms, false, false, Charset::Cp437},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KitSetup setup;
    setup.charset = c.head;
    KitFixture& kit = Build(setup);
    if (*c.waiting != 0) kit.Line().AddWaitingInput(c.waiting);
    if (*c.answers != 0) kit.Type(c.answers, c.after);
    kit.Start();
    kit.vars.DoorText = std::string(40, '\xCD') + "\x82";
    kit.Kit().ShowText();
    kit.Type("kz");
    kit.Kit().GetMenuKey();
    EXPECT_EQ(kit.vars.DoorKey, "k");
    kit.Kit().GetMenuKey();  // a wait: the text goes out; no byte of an answer is a key
    EXPECT_EQ(kit.vars.DoorKey, "z");
    const std::string& out = kit.Line().Output();
    const std::size_t probe = out.find("\x1b[6n");
    EXPECT_EQ(probe != std::string::npos, std::string(c.head).find_first_of("Aa") == 0);
    EXPECT_EQ(out.find("\xC3\xA9\x1b[3b\x1b[6n") != std::string::npos, c.probe_tests_repeat);
    // What the last paint sent, on the wire chosen at last.
    const std::string last = kit.Line().Writes().back();
    EXPECT_EQ(FindRepeat(last) != std::string::npos, c.repeat) << testing::PrintToString(last);
    const WireBytes bytes = BytesOf(c.wire);
    const std::size_t rule = last.find(bytes.rule);
    ASSERT_NE(rule, std::string::npos) << testing::PrintToString(last);
    EXPECT_NE(last.find(bytes.letter, rule), std::string::npos) << testing::PrintToString(last);
    if (c.wire == Charset::Latin1 || c.wire == Charset::Ascii) {
      EXPECT_EQ(FindC1Byte(last), std::string::npos) << "a C1 byte to an 8-bit terminal";
    }
    if (c.wire == Charset::Ascii) {
      EXPECT_TRUE(std::none_of(last.begin(), last.end(), [](char b) { return (b & 0x80) != 0; }))
          << "a byte above 0x7E on the 7-bit wire";
    }
  }
}

// The probe holds the start no longer than the terminal takes to answer both
// questions: a terminal that answers at once is painted one round trip after
// the probe; a silent one after the limit; the second answer gets the whole
// limit too; a report that has begun waits for its end however long the
// terminal pauses in it, and one still coming in at the limit gets its grace,
// and no more.
TEST_F(KitLine, TheProbeHoldsTheStartOnlyUntilItsAnswersAreIn) {
  struct Piece {
    const char* bytes;
    std::chrono::milliseconds after;
  };
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::chrono::milliseconds took;
    const char* rule_on_the_wire;
  } const cases[] = {
      {"both answers in one round trip", {{"\x1b[1;5R\x1b[1;1R", 80ms}}, 80ms, "\xE2\x95\x90"},
      {"the answers apart in the same round trip", {{"\x1b[1;3R", 80ms}, {"\x1b[1;2R", 10ms}}, 90ms, "\xCD"},
      {"the second answer 150 ms after the first", {{"\x1b[1;3R", 80ms}, {"\x1b[1;2R", 150ms}}, 230ms, "\xCD"},
      {"the second answer 700 ms after the first", {{"\x1b[1;3R", 80ms}, {"\x1b[1;2R", 700ms}}, 780ms, "\xCD"},
      {"a pause of 600 ms inside a report", {{"\x1b[1;", 80ms}, {"3R\x1b[1;2R", 600ms}}, 680ms, "\xCD"},
      {"a pause of 600 ms after the ESC", {{"\x1b", 80ms}, {"[1;3R\x1b", 600ms}, {"[1;2R", 600ms}}, 1280ms,
       "\xCD"},
      {"only one answer: the whole limit", {{"\x1b[1;2R", 300ms}}, 1500ms, "="},
      {"silent", {}, 1500ms, "\xCD"},
      {"an answer cut at the limit, finished within the grace",
       {{"\x1b[1;", 1400ms}, {"5R\x1b[1;1R", 300ms}}, 1700ms, "\xE2\x95\x90"},
      {"an answer cut at the limit, never finished", {{"\x1b[1;", 1400ms}, {"5R", 5000ms}}, 2000ms, "\xCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KitSetup setup;
    setup.charset = "AUTO";
    KitFixture& kit = Build(setup);
    for (const Piece& piece : c.pieces) kit.Type(piece.bytes, piece.after);
    const auto before = kit.clock.Now();
    kit.Start();
    EXPECT_EQ(kit.clock.Now() - before, c.took);
    kit.vars.DoorText = std::string(40, '\xCD');
    kit.Kit().ShowText();
    kit.Type("z", 6000ms);
    kit.Kit().GetMenuKey();
    EXPECT_EQ(kit.vars.DoorKey, "z") << "no byte of an answer is a key";
    const std::string& out = kit.Line().Output();
    EXPECT_NE(out.find(c.rule_on_the_wire, out.find("\r\x1b[K")), std::string::npos);
  }
}

// A misspelt word after the character set is reported, never guessed.
TEST_F(KitLine, AnUnknownWordAfterTheCharacterSetEndsWith64) {
  KitSetup setup;
  setup.charset = "AUTO REPEAT";
  KitFixture& kit = Build(setup);
  auto ended = kit.EndOf([&] { kit.Start(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, kErrBadFileName);
  EXPECT_NE(kit.LocalOutput().find("\"AUTO REPEAT\""), std::string::npos) << kit.LocalOutput();
}

TEST_F(KitLine, ACallerWhoIsGoneBeforeTheProbeEndsTheCall) {
  KitSetup setup;
  setup.charset = "AUTO";
  KitFixture& kit = Build(setup);
  kit.Line().HangUpNow();
  auto ended = kit.EndOf([&] { kit.Start(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, 0);
  EXPECT_EQ(ended->reason, ExitReason::CallEnded);
}

TEST_F(KitLine, CommandLineMistakesPrintTheUsageAndEndWith64) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } const cases[] = {
      {{"-L", "-Z"}, "unknown option -Z"},
      {{"-L", "-M"}, "option -M needs a number of minutes"},
      {{"-L", "-M", "ten"}, "not 'ten'"},
      {{"-N", "-1", "-L"}, "option -N needs a node number"},
  };
  for (bool trap : {true, false}) {
    for (const auto& c : cases) {
      KitSetup setup;
      setup.args = c.args;
      setup.trap = trap;
      KitFixture& kit = Build(setup);
      auto ended = kit.EndOf([&] { kit.Start(); });
      ASSERT_TRUE(ended.has_value()) << c.says;
      EXPECT_EQ(ended->exit_code, kErrBadFileName) << c.says;
      EXPECT_EQ(ended->reason, ExitReason::FailureReport) << c.says;
      const std::string local = kit.LocalOutput();
      EXPECT_NE(local.find(c.says), std::string::npos) << local;
      EXPECT_NE(local.find("usage: vendaric [-D dropfile]"), std::string::npos) << local;
      EXPECT_EQ(kit.vars.RemoteActive, 0);
      EXPECT_EQ(kit.Line().Output(), "") << "the caller's line is never touched";
    }
  }
}

// The program answers --help and --version on standard output; the kit only
// ends with 0 before it reads a configuration or touches the line.
TEST_F(KitLine, HelpAndVersionEndTheKitWithZero) {
  for (const char* asked : {"-h", "--help", "--version"}) {
    KitSetup setup;
    setup.args = {"-L", asked};
    KitFixture& kit = Build(setup);
    auto ended = kit.EndOf([&] { kit.Start(); });
    ASSERT_TRUE(ended.has_value()) << asked;
    EXPECT_EQ(ended->exit_code, 0) << asked;
    EXPECT_EQ(ended->reason, ExitReason::Normal) << asked;
    EXPECT_EQ(kit.LocalOutput(), "") << asked;
    EXPECT_EQ(kit.Line().Output(), "") << asked;
  }
}

using KitCaller = KitTest;

// A call the board hands over with a DOOR.SYS for Jane Doe: her time left in
// seconds and minutes, her graphics mode, and the sysop's options.
KitSetup JaneDoeCalls(const std::string& seconds, const std::string& minutes,
                      const std::string& graphics = "GR", std::vector<std::string> args = {}) {
  KitSetup setup;
  setup.args = std::move(args);
  setup.connection = "AUTO";
  setup.drop_file = SampleDoorSys("JANE DOE", "503-555-0199", seconds, minutes, graphics);
  return setup;
}

TEST_F(KitCaller, TheDropFileNamesTheCallerAndGivesTheTime) {
  KitFixture& kit = Start(JaneDoeCalls("2700", "45"));
  EXPECT_EQ(kit.vars.CallerName, "JANE DOE");
  EXPECT_EQ(kit.vars.CallerPhone, "503-555-0199");
  EXPECT_EQ(kit.vars.MinutesLeft, 45);
  EXPECT_EQ(kit.vars.RemoteActive, 1);
}

TEST_F(KitCaller, TheTimeComesFromSecondsOrMinutesAndTheSysopsCap) {
  struct Case {
    const char* what;
    std::string seconds, minutes;
    std::vector<std::string> args;
    int minutes_left;
  } const cases[] = {
      {"seconds", "2700", "45", {}, 45},
      {"a begun minute counts", "90", "1", {}, 2},
      {"minutes when seconds are unreadable", "", "30", {}, 30},
      {"-M caps the time", "2700", "45", {"-M", "30"}, 30},
      {"-M above the time", "2700", "45", {"-M", "100"}, 45},
      {"past the 546 minutes of 16-bit seconds", "100000", "1666", {}, 1667},
      {"1234 minutes", "74040", "1234", {}, 1234},
      {"12345 minutes", "740700", "12345", {}, 12345},
      {"held to 32767 minutes", "99999999", "1666666", {}, 32767},
      {"a placeholder gives the local hour", "15360", "256", {}, 60},
      {"a placeholder gives -M", "15360", "546", {"-M", "20"}, 20},
  };
  for (const auto& c : cases) {
    KitFixture& kit = Start(JaneDoeCalls(c.seconds, c.minutes, "GR", c.args));
    EXPECT_EQ(kit.vars.MinutesLeft, c.minutes_left) << c.what;
  }
}

TEST_F(KitCaller, ACallerWithNoTimeLeftIsToldAtTheFirstWait) {
  KitFixture& kit = Start(JaneDoeCalls("-5", "0"));
  EXPECT_EQ(kit.vars.MinutesLeft, 0);
  kit.Type("a");
  auto ended = kit.EndOf([&] { kit.Kit().GetMenuKey(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->reason, ExitReason::CallEnded);
  EXPECT_NE(RowWith(kit.Screen(), "Your time for this call is used up."), 0);
}

TEST_F(KitCaller, ACallerWithoutAnsiGetsPlainLines) {
  KitFixture& kit = Start(JaneDoeCalls("2700", "45", "NG"));
  kit.Kit().ClearScreen();
  kit.vars.DoorColour = 4;
  kit.vars.DoorText = "\xC9\xCD\xCD\xBB Box";
  kit.Kit().ShowLine();
  kit.vars.DoorText = "\xB3 \xC4 \xB3";
  kit.Kit().ShowLine();
  kit.Type("x", 300ms);  // a caller's key, after the board's late one would have come
  kit.Kit().GetMenuKey();
  ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
  const std::string& out = kit.Line().Output();
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no escape sequence reaches a plain caller";
  EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](char b) { return (b & 0x80) != 0; }))
      << "a CP437 glyph went out raw";
  EXPECT_NE(out.find("Box"), std::string::npos);
}

TEST_F(KitCaller, AMissingDropFileEndsTheDoorWithTheReportOnTheLocalScreen) {
  KitSetup setup;
  setup.args = {"-D", "no-such-folder/DOOR.SYS"};
  setup.connection = "AUTO";
  KitFixture& kit = Build(setup);
  auto ended = kit.EndOf([&] { kit.Start(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, 53);
  EXPECT_EQ(ended->reason, ExitReason::FailureReport);
  EXPECT_NE(kit.LocalOutput().find("Error # 53"), std::string::npos) << kit.LocalOutput();
  EXPECT_EQ(kit.Line().Output(), "");
}

TEST_F(KitCaller, WithoutADropFileOutsideLocalModeTheSysopIsTold) {
  KitSetup setup;
  setup.args = {};
  setup.connection = "AUTO";
  KitFixture& kit = Build(setup);
  auto ended = kit.EndOf([&] { kit.Start(); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, 53);
  EXPECT_NE(kit.LocalOutput().find("no drop file"), std::string::npos) << kit.LocalOutput();
  EXPECT_EQ(kit.Line().Output(), "");
}

}  // namespace
}  // namespace vendaric

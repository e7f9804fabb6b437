// The built door behind relays that do to the bytes what ENiGMA and WWIV were
// seen to do on real runs: ENiGMA with a CP437 door converts only the door's
// output and hands a UTF-8 caller's keys on as they are; WWIV's listen modes
// pass the keys the board had read ahead (the Enter after the key that chose
// the door); WWIV's STDIO relay drops a typed byte 255 with the two bytes
// after it. The caller's screens and the order log must come out right. The
// door sits on a socket where ENiGMA's stdio and WWIV's STDIO give it a pty:
// the bytes the relay passes are what these boards change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/board_harness.h"
#include "support/board_relay.h"
#include "support/order_log_records.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

/// A door started on a socket of its own (`-S 5`, or the DOOR32.SYS socket)
/// with a relay between it and the caller.
struct RelayedCall {
  TempFolder folder;
  std::string config = CopyExampleShop(folder);  // the head as shipped: AUTO, AUTO
  std::unique_ptr<BoardSession> session;
  std::unique_ptr<BoardRelay> relay;

  void Start(DoorLaunch launch, OwnedFd door_side, BoardRelay::Rewrite to_caller,
             BoardRelay::Rewrite to_door, VtermScreen::Wire wire, std::string queued = "") {
    launch.cwd = folder.Path();
    session = std::make_unique<BoardSession>(launch, wire);
    LoopbackPair outer = MakeLoopbackPair();
    session->AttachCaller(std::move(outer.caller));
    relay = std::make_unique<BoardRelay>(std::move(door_side), std::move(outer.door), std::move(to_caller),
                                         std::move(to_door), std::move(queued));
  }

  /// The answers of the one record in the order log.
  std::vector<std::string> LoggedAnswers() const {
    std::string fault;
    const std::vector<LogRecord> records = ReadOrderLog(folder.Read("orders.log"), &fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(records.size(), 1u);
    std::vector<std::string> answers;
    if (records.empty()) return answers;
    for (std::size_t i = 1; i < records[0].lines.size(); i += 2) answers.push_back(records[0].lines[i]);
    return answers;
  }

  /// The caller hangs up at the main menu; the door must end by itself, with 0.
  void HangUpAndEnd() {
    session->HangUp();
    EXPECT_EQ(session->WaitExit(milliseconds(10000)), 0) << session->Stderr();
  }
};

// ENiGMA with `encoding: cp437` and `io: stdio`, a UTF-8 caller: the door's
// CP437 goes out as UTF-8 (and LF as CR LF), the caller's keys come in raw.
TEST(EnigmaRelay, AUtf8CallersAccentedNameArrivesAsCp437Letters) {
  RelayedCall call;
  const std::string drop =
      call.folder.Write("DOOR32.SYS", Door32Sys("2", "-1", "ENiGMA 0.5.0-beta", "Ada Lovelace", 546));
  LoopbackPair line = MakeLoopbackPair();
  DoorLaunch launch;
  launch.args = {"-S", "5", "-D", drop, call.config};
  launch.handed_fd = line.door.Get();
  call.Start(launch, std::move(line.caller), Cp437OutputAsUtf8, nullptr, VtermScreen::Wire::Utf8);
  line.door.Reset();
  BoardSession& s = *call.session;
  // The probe's glyph is converted like the rest, so the terminal's answer
  // comes from where the converted glyph really left its cursor.
  s.AnswerProbesFromScreen(true);

  OrderAnswers order;
  order.answers[0] = "Jos\xC3\xA9 M\xC3\xBCller";              // as a UTF-8 terminal sends it
  order.answers[2] = "Stra\xC3\x9F" "e 1, \xE2\x82\xAC K\xC3\xB6ln";  // the euro sign has no CP437 glyph
  std::string why;
  ASSERT_TRUE(PlaceOrder(s, order, &why)) << why;
  call.HangUpAndEnd();

  const std::vector<std::string> answers = call.LoggedAnswers();
  ASSERT_EQ(answers.size(), 6u);
  EXPECT_EQ(answers[0], "Jos\x82 M\x81ller");
  EXPECT_EQ(answers[2], "Stra\xE1" "e 1,  K\x94ln");
  // And the caller saw the name as typed: the form's echo, converted back.
  EXPECT_NE(s.Wire().find("Jos\xC3\xA9 M\xC3\xBCller"), std::string::npos);
}

struct ListenCase {
  const char* name;
  bool unix_socket;
  std::string queued;  ///< what WWIV read ahead of the door
};

class WwivListenRelay : public testing::TestWithParam<ListenCase> {};

// WWIV's Listen Socket Port and Listen UNIX Socket: the door connects with
// -C %Z, and WWIV passes on the keys it had queued before the door wrote a
// byte. The opening screen must wait for a key of the caller's.
TEST_P(WwivListenRelay, TheOpeningScreenWaitsForAKeyTypedAfterIt) {
  const ListenCase& c = GetParam();
  RelayedCall call;
  Listener listener = c.unix_socket ? Listener::Unix(call.folder.File("wwivexec.sock")) : Listener::Tcp();
  const std::string drop = call.folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "503-555-0142", 30));
  DoorLaunch launch;
  launch.args = {"-C", listener.Target(), "-D", drop, "-N", "1", call.config};
  launch.cwd = call.folder.Path();
  auto session = std::make_unique<BoardSession>(launch);
  OwnedFd door_side = listener.Accept();
  ASSERT_TRUE(door_side.Valid()) << session->Stderr();
  LoopbackPair outer = MakeLoopbackPair();
  session->AttachCaller(std::move(outer.caller));
  call.relay = std::make_unique<BoardRelay>(std::move(door_side), std::move(outer.door), nullptr, nullptr, c.queued);
  call.session = std::move(session);
  BoardSession& s = *call.session;

  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...", milliseconds(10000))) << s.ScreenDump();
  // Time enough for a queued key to act, had it been kept.
  s.ReadUntil([] { return false; }, milliseconds(400));
  ASSERT_TRUE(s.ScreenHas("Press any key to continue...")) << s.ScreenDump();
  ASSERT_FALSE(s.ScreenHas("MINLEFT")) << s.ScreenDump();
  // Keys after the first paint all count, typed ahead in one go.
  s.Send(" A");
  EXPECT_TRUE(s.ReadUntilScreen("Null-Modem Cable Kit", milliseconds(10000))) << s.ScreenDump();
  s.Send("Q");
  ASSERT_TRUE(s.ReadUntilScreen("Gifts & Shirts", milliseconds(10000))) << s.ScreenDump();
  call.HangUpAndEnd();
}

INSTANTIATE_TEST_SUITE_P(Queued, WwivListenRelay,
                         testing::Values(ListenCase{"EnterOnAPort", false, "\r"},
                                         ListenCase{"EnterOnAUnixSocket", true, "\r"},
                                         ListenCase{"CrLfAndMoreKeys", true, "\r\n q1"}),
                         [](const testing::TestParamInfo<ListenCase>& info) {
                           return std::string(info.param.name);
                         });

// WWIV's listen modes relay the caller's keys every 100 ms: with a head that
// names the character set (no probe whose wait takes the key in), the Enter
// that chose the door reaches it about 100 ms after its first paint. Keys
// within 250 ms of that write are the board's: the opening screen waits. The
// times are the relay's, from when the caller's end has the whole screen, so
// the door sees each key a little later still: the key inside the window is
// sent with 100 ms to spare, the one after it with 200.
TEST(WwivLateEnter, AnEnterRelayedRightAfterTheFirstPaintLeavesTheOpeningScreenWaiting) {
  struct Relayed {
    const char* head;
    milliseconds after;
    bool passes;
  } const cases[] = {
      {"CP437", milliseconds(100), false}, {"UTF8", milliseconds(100), false},
      {"CP437", milliseconds(150), false}, {"UTF8", milliseconds(150), false},
      {"CP437", milliseconds(450), true},  {"UTF8", milliseconds(450), true},
  };
  for (const Relayed& c : cases) {
    SCOPED_TRACE(std::string(c.head) + " " + std::to_string(c.after.count()) + " ms");
    TempFolder folder;
    const std::string config = CopyExampleShopWithCharset(folder, c.head);
    const std::string drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "503-555-0142", 30));
    Listener listener = Listener::Tcp();
    DoorLaunch launch;
    launch.args = {"-C", listener.Target(), "-D", drop, "-N", "1", config};
    launch.cwd = folder.Path();
    BoardSession s(launch,
                   std::string(c.head) == "UTF8" ? VtermScreen::Wire::Utf8 : VtermScreen::Wire::Cp437);
    OwnedFd door_side = listener.Accept();
    ASSERT_TRUE(door_side.Valid()) << s.Stderr();
    s.AttachCaller(std::move(door_side));
    ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...", milliseconds(10000))) << s.ScreenDump();
    std::this_thread::sleep_for(c.after);
    s.SendNow("\r");
    EXPECT_EQ(s.ReadUntilScreen("MINLEFT", milliseconds(1000)), c.passes) << s.ScreenDump();
    if (!c.passes) {
      s.Send(" ");
      EXPECT_TRUE(s.ReadUntilScreen("MINLEFT", milliseconds(10000))) << "the caller's own key counts";
    }
    s.HangUp();
    EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
  }
}

// WWIV's STDIO relay: LF goes out as CR LF, and a typed 255 goes with the two
// bytes after it, even when they come in a later read. The door never sees
// them and must read what does come as the caller's next keys.
TEST(WwivStdioRelay, ATyped255AndTheTwoBytesAfterItGoAndTheDoorStaysInStep) {
  RelayedCall call;
  const std::string drop = call.folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "503-555-0142", 30));
  LoopbackPair line = MakeLoopbackPair();
  DoorLaunch launch;
  launch.args = {"-S", "5", "-D", drop, "-N", "1", call.config};
  launch.handed_fd = line.door.Get();
  call.Start(launch, std::move(line.caller), LineFeedsAsCrLf, WwivStdioKeys(), VtermScreen::Wire::Cp437);
  line.door.Reset();
  BoardSession& s = *call.session;

  // In the order form: a 255 that eats an Enter, and one followed by two more 255s.
  OrderAnswers order;
  order.answers[0] = "Al\xFF\r\ni";         // the door reads "Ali"
  order.answers[1] = "555\xFF\xFF\xFF-0100";  // "555-0100"
  std::string why;
  ASSERT_TRUE(PlaceOrder(s, order, &why)) << why;

  // At the main menu: 255 and "AB" never arrive, so nothing happens...
  s.Send("\xFF" "AB");
  s.ReadUntil([] { return false; }, milliseconds(300));
  EXPECT_FALSE(s.ScreenHas("Null-Modem Cable Kit")) << s.ScreenDump();
  EXPECT_FALSE(s.ScreenHas("Lockable Disk File")) << s.ScreenDump();
  // ...and a 255 at the end of one write takes the first two keys of the next.
  s.Send("\xFF");
  s.ReadUntil([] { return false; }, milliseconds(100));
  s.Send("AB");
  s.ReadUntil([] { return false; }, milliseconds(100));
  s.Send("A");
  ASSERT_TRUE(s.ReadUntilScreen("Null-Modem Cable Kit", milliseconds(10000))) << s.ScreenDump();
  EXPECT_FALSE(s.ScreenHas("Lockable Disk File")) << s.ScreenDump();
  s.Send("Q");
  ASSERT_TRUE(s.ReadUntilScreen("Gifts & Shirts", milliseconds(10000))) << s.ScreenDump();
  call.HangUpAndEnd();

  const std::vector<std::string> answers = call.LoggedAnswers();
  ASSERT_EQ(answers.size(), 6u);
  EXPECT_EQ(answers[0], "Ali");
  EXPECT_EQ(answers[1], "555-0100");
}

}  // namespace
}  // namespace vendaric

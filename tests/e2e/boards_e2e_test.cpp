// The built door started the way each board hands a caller over: an inherited
// socket (DOOR32.SYS line 2, or -S with raw telnet), -C over TCP or a Unix
// socket, a pty, pipes; calls driven from the caller's end, and hang-ups.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

const std::string kIac = "\xFF";
const std::string kDoEcho = "\xFF\xFD\x01";
const std::string kDoSga = "\xFF\xFD\x03";
const std::string kWillSga = "\xFF\xFB\x03";
const std::string kWillNaws = "\xFF\xFB\x1F";
const std::string kDoTtype = "\xFF\xFD\x18";
const std::string kNop = std::string("\xFF\xF1");
/// A window of 80 by 24: the 80 is a printable 'P' should the filter let it through.
const std::string kNaws80x24 = std::string("\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0", 9);
/// A window 255 wide: the width's 255 is doubled inside the subnegotiation.
const std::string kNaws255 = std::string("\xFF\xFA\x1F\x00\xFF\xFF\x00\x18\xFF\xF0", 10);

/// The first telnet a caller's client sends: confirmations of the door's own
/// offers, an offer the door refuses, one it takes, and a request it declines.
const std::string kOpeningNegotiation = kDoEcho + kDoSga + kWillNaws + kNaws80x24 + kWillSga + kDoTtype;
/// Telnet sent later, in the middle of keys: nothing in it asks for a reply.
const std::string kLaterTelnet = kNaws80x24 + kNop;

/// The mug's price line with a byte 255 (CP437's non-breaking space) in it.
constexpr char kMugPrice[] = "Price:\xFF$7.50";

/// The example shop in a temporary folder, with a byte 255 in the mug's file.
std::string CopyShopWithByte255(const TempFolder& folder) {
  std::string config = CopyExampleShop(folder);
  std::string mug = folder.Read("items/mug.txt");
  const std::string price = "Price: $7.50";
  mug.replace(mug.find(price), price.size(), kMugPrice);
  folder.Write("items/mug.txt", mug);
  return config;
}

std::string FrameTopRow() { return " \xD5" + std::string(76, '\xCD') + "\xB8"; }

/// The opening screen, the main menu, department G and its mug, back, and out
/// through the support screen; `first_telnet` goes before the first key,
/// `telnet` before every later one.
void TourTheShop(BoardSession& s, const std::string& first_telnet, const std::string& telnet) {
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  EXPECT_TRUE(s.ScreenHas("Vendaric 1.1"));
  EXPECT_TRUE(s.ScreenHas("OnLine Retail Sales Door"));
  // "q" is any key here; had a telnet byte been taken as the key, "q" would
  // reach the main menu and end the call.
  s.Send(first_telnet + "q");
  ASSERT_TRUE(s.ReadUntilScreen("MINLEFT")) << s.ScreenDump();
  EXPECT_EQ(s.ScreenRow(1), FrameTopRow());
  EXPECT_NE(s.ScreenRow(2).find("Blue Heron Computer Supply"), std::string::npos) << s.ScreenDump();
  EXPECT_NE(s.ScreenRow(4).find("A \xB3 Modems & Communications"), std::string::npos) << s.ScreenDump();

  s.Send(telnet + "g");
  ASSERT_TRUE(s.ReadUntilScreen("Blue Heron Computer Supply-Gifts & Shirts")) << s.ScreenDump();
  EXPECT_NE(s.ScreenRow(5).find("B \xB3 Heron Coffee Mug"), std::string::npos) << s.ScreenDump();
  s.Send(telnet + "B");
  ASSERT_TRUE(s.ReadUntilScreen("Catalogue no. GF-MUG")) << s.ScreenDump();
  EXPECT_TRUE(s.ScreenHas(kMugPrice)) << s.ScreenDump();
  s.Send(telnet + " ");
  ASSERT_TRUE(s.ReadUntil([&] { return s.ScreenHas("Heron Coffee Mug") && !s.ScreenHas("GF-MUG"); }))
      << s.ScreenDump();
  s.Send(telnet + "Q");
  ASSERT_TRUE(s.ReadUntil([&] { return s.ScreenHas("MINLEFT") && !s.ScreenHas("-Gifts"); }))
      << s.ScreenDump();

  s.Send(telnet + "q");
  ASSERT_TRUE(s.ReadUntilScreen("OTHR = Other BBS Type")) << s.ScreenDump();
  EXPECT_TRUE(s.ScreenHas(" Support:"));
  // The key may come during the support screen's pause: it waits its turn.
  s.Send(telnet + " ");
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
}

enum class Hand { InheritedSocket, ConnectTcp, ConnectUnix, Pty, Pipes };

/// A door started by the test playing the board, and what the board keeps.
struct StartedDoor {
  std::optional<LoopbackPair> pair;  ///< an inherited socket: the caller's end and the board's copy
  OwnedFd file_fd;
  std::unique_ptr<BoardSession> session;
  std::string failure;  ///< why the door could not be reached, when `session` is not usable
};

/// Starts the door on `hand` with `args`; with `file_on_five` named, that file
/// is open on descriptor 5, where a board would put a socket.
StartedDoor StartDoor(const TempFolder& folder, Hand hand, std::vector<std::string> args,
                      const std::string& file_on_five = "") {
  StartedDoor door;
  DoorLaunch launch;
  launch.cwd = folder.Path();
  std::optional<Listener> listener;
  switch (hand) {
    case Hand::InheritedSocket:
      door.pair = MakeLoopbackPair();
      // The board's own flag on the socket; the door must leave it as it was.
      fcntl(door.pair->door.Get(), F_SETFL, fcntl(door.pair->door.Get(), F_GETFL) | O_NONBLOCK);
      launch.handed_fd = door.pair->door.Get();
      break;
    case Hand::ConnectTcp:
      listener = Listener::Tcp();
      break;
    case Hand::ConnectUnix:
      listener = Listener::Unix(folder.Path() + "/door.sock");
      break;
    case Hand::Pty:
      launch.stdio = DoorLaunch::Stdio::Pty;
      break;
    case Hand::Pipes:
      launch.stdio = DoorLaunch::Stdio::Pipes;
      break;
  }
  if (!file_on_five.empty()) {
    door.file_fd = OwnedFd(open(file_on_five.c_str(), O_RDONLY | O_CLOEXEC));
    launch.handed_fd = door.file_fd.Get();
  }
  if (listener) args.insert(args.begin(), {"-C", listener->Target()});
  launch.args = std::move(args);
  door.session = std::make_unique<BoardSession>(launch);
  if (door.pair) door.session->AttachCaller(OwnedFd(dup(door.pair->caller.Get())));
  if (listener) {
    OwnedFd accepted = listener->Accept();
    if (!accepted.Valid()) {
      door.failure = "the door did not connect: " + door.session->Stderr();
    } else {
      door.session->AttachCaller(std::move(accepted));
    }
  }
  return door;
}

/// The caller hangs up: every copy of the caller's end is closed; a board's
/// copy of the door's end stays open.
void HangUpCaller(StartedDoor& door) {
  door.session->HangUp();
  if (door.pair) door.pair->caller.Reset();
}

struct HandOver {
  const char* name;
  Hand hand;
  /// DOOR32.SYS lines 1 and 2; an empty comm type writes a DOOR.SYS instead.
  const char* comm_type;
  const char* socket_line;
  bool raw_telnet;     ///< -T -S 5: the caller's own telnet connection
  bool file_on_five;   ///< descriptor 5 is open, but a file, not a socket
};

void PrintTo(const HandOver& c, std::ostream* os) { *os << c.name; }

class HandOverTest : public ::testing::TestWithParam<HandOver> {};

// Each board's way of handing the caller over carries a whole call, and the
// board gets its descriptors back as it gave them.
TEST_P(HandOverTest, ACallRunsFromOpeningScreenToExit) {
  const HandOver& c = GetParam();
  TempFolder folder;
  const std::string config = CopyShopWithByte255(folder);
  std::string drop;
  if (c.comm_type[0] != '\0') {
    drop = folder.Write("DOOR32.SYS",
                        Door32Sys(c.comm_type, c.socket_line, c.raw_telnet ? "WWIV 5.7" : "Synchronet 3.20",
                                  "Ada Lovelace", 30));
  } else {
    drop = folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  }
  std::vector<std::string> args = {"-D", drop, config};
  if (c.raw_telnet) args.insert(args.begin(), {"-T", "-S", "5"});
  // The file open on descriptor 5 is the drop file itself.
  StartedDoor door = StartDoor(folder, c.hand, args, c.file_on_five ? drop : "");
  ASSERT_TRUE(door.failure.empty()) << door.failure;
  BoardSession& s = *door.session;
  auto& pair = door.pair;
  if (c.raw_telnet) s.DecodeTelnet();

  ASSERT_NO_FATAL_FAILURE(TourTheShop(s, c.raw_telnet ? kOpeningNegotiation : "",
                                      c.raw_telnet ? kLaterTelnet : ""));

  // A byte 255 is doubled on the wire only where the door owns the telnet stream.
  const bool doubled = s.Wire().find(std::string("Price:\xFF\xFF$7.50")) != std::string::npos;
  EXPECT_EQ(doubled, c.raw_telnet);
  // With -T the door offers to echo and to suppress go-ahead, refuses the
  // window size, takes the caller's go-ahead offer and declines to send its
  // terminal type; confirmations of its own offers get no answer.
  std::vector<std::string> expected;
  if (c.raw_telnet) expected = {"\xFF\xFB\x01", "\xFF\xFB\x03", "\xFF\xFE\x1F", "\xFF\xFD\x03", "\xFF\xFC\x18"};
  EXPECT_EQ(s.TelnetCommands(), expected);
  EXPECT_EQ(s.MalformedTelnet(), 0);

  if (pair) {
    int flags = fcntl(pair->door.Get(), F_GETFL);
    EXPECT_NE(flags & O_NONBLOCK, 0) << "the socket's O_NONBLOCK was not left as the board set it";
    // The board's connection still carries bytes both ways: the door never shut it down.
    ASSERT_EQ(send(pair->caller.Get(), "back", 4, MSG_NOSIGNAL), 4);
    pollfd p{pair->door.Get(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    char got[16] = {};
    ASSERT_EQ(recv(pair->door.Get(), got, sizeof got, 0), 4);
    EXPECT_EQ(std::string(got, 4), "back");
    ASSERT_EQ(send(pair->door.Get(), "menu", 4, MSG_NOSIGNAL), 4);
    // The door's last bytes (its reset of the terminal) may still be ahead of it.
    std::string tail;
    while (tail.size() < 4 || tail.compare(tail.size() - 4, 4, "menu") != 0) {
      pollfd q{pair->caller.Get(), POLLIN, 0};
      ASSERT_EQ(poll(&q, 1, 2000), 1) << "the board's bytes did not reach the caller";
      const ssize_t n = recv(pair->caller.Get(), got, sizeof got, 0);
      ASSERT_GT(n, 0);
      tail.append(got, static_cast<std::size_t>(n));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, HandOverTest,
    ::testing::Values(
        // Synchronet, socket I/O: no -T, AUTO takes the DOOR32.SYS line-2 socket.
        HandOver{"SynchronetSocket", Hand::InheritedSocket, "2", "5", false, false},
        // WWIV, DOOR32 mode: the caller's raw telnet socket, named by -S.
        HandOver{"WwivRawTelnet", Hand::InheritedSocket, "0", "5", true, false},
        // WWIV writes comm type 0 with a live socket: line 2 decides.
        HandOver{"CommTypeZeroWithSocket", Hand::InheritedSocket, "0", "5", false, false},
        // Old ENiGMA: comm type 2, no socket, a pty on standard input.
        HandOver{"CommTypeTwoNoSocketOnPty", Hand::Pty, "2", "-1", false, false},
        // Line 2 names an open descriptor that is no socket: standard input and output.
        HandOver{"LineTwoNamesAFile", Hand::Pipes, "2", "5", false, true},
        // ENiGMA io: socket and WWIV's listen port: the door connects with -C.
        HandOver{"ConnectTcp", Hand::ConnectTcp, "", "", false, false},
        // WWIV's listen UNIX socket.
        HandOver{"ConnectUnix", Hand::ConnectUnix, "", "", false, false}),
    [](const ::testing::TestParamInfo<HandOver>& info) { return std::string(info.param.name); });


// On the caller's own telnet connection, negotiations and subnegotiations in
// the middle of typed lines never reach an answer, a 255 sent as IAC IAC does
// not swallow the key after it, and the door answers each request once.
TEST(RawTelnetTest, TelnetInsideTypedLinesNeverReachesTheOrder) {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  const std::string drop = folder.Write("door32.sys", Door32Sys("0", "5", "WWIV 5.7", "Ada Lovelace", 1800));
  StartedDoor door = StartDoor(folder, Hand::InheritedSocket, {"-T", "-S", "5", "-D", drop, config});
  BoardSession& s = *door.session;
  s.DecodeTelnet();

  OrderAnswers order;
  order.first_key = kOpeningNegotiation + " ";
  // Had the window size's 80 leaked, the one-character answer would be "P", not "y".
  order.continue_answer = kNaws80x24 + kNop + "y" + kNaws255;
  order.answers[0] = "Ada" + kDoEcho + "By" + kNaws255 + "r" + kIac + kIac + "on";
  order.answers[1] = "555" + kNop + "-0100";
  order.save_answer = kNaws80x24 + "y";
  std::string why;
  ASSERT_TRUE(PlaceOrder(s, order, &why)) << why;
  EXPECT_TRUE(s.ScreenHas("MINLEFT"));

  const std::vector<std::string> log = SplitCrLfLines(folder.Read("orders.log"));
  ASSERT_EQ(log.size(), 17u) << folder.Read("orders.log");
  EXPECT_EQ(log[5], "AdaByron");
  EXPECT_EQ(log[7], "555-0100");
  const std::vector<std::string> expected = {"\xFF\xFB\x01", "\xFF\xFB\x03", "\xFF\xFE\x1F",
                                             "\xFF\xFD\x03", "\xFF\xFC\x18"};
  EXPECT_EQ(s.TelnetCommands(), expected);
  EXPECT_EQ(s.MalformedTelnet(), 0);
  HangUpCaller(door);
  EXPECT_EQ(s.WaitExit(), 0);
}

struct HangUpCase {
  const char* name;
  Hand hand;
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class HangUpTest : public ::testing::TestWithParam<HangUpCase> {};

// The caller drops in the middle of an answer: the door notices at once in
// every mode, closes the open order record and ends with status 0.
TEST_P(HangUpTest, TheDoorEndsWithinASecondAndClosesTheRecord) {
  const HangUpCase& c = GetParam();
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  const std::string drop = c.hand == Hand::InheritedSocket
                               ? folder.Write("DOOR32.SYS", Door32Sys("2", "5", "Synchronet 3.20", "Ada Lovelace", 30))
                               : folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 30));
  StartedDoor door = StartDoor(folder, c.hand, {"-D", drop, config});
  ASSERT_TRUE(door.failure.empty()) << door.failure;
  BoardSession& s = *door.session;
  std::string why;
  ASSERT_TRUE(EnterOrderForm(s, "Ada Lov", &why)) << why;

  HangUpCaller(door);
  EXPECT_EQ(s.WaitExit(milliseconds(1000)), 0) << "the door did not end within a second";
  const std::vector<std::string> log = SplitCrLfLines(folder.Read("orders.log"));
  ASSERT_EQ(log.size(), 6u) << folder.Read("orders.log");
  EXPECT_EQ(log[4], "Call ended before the order was saved...");
  EXPECT_EQ(log[5], std::string(74, '*'));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, HangUpTest,
    ::testing::Values(HangUpCase{"InheritedSocketClientCloses", Hand::InheritedSocket},
                      HangUpCase{"ConnectTcpPeerCloses", Hand::ConnectTcp},
                      HangUpCase{"ConnectUnixPeerCloses", Hand::ConnectUnix},
                      HangUpCase{"PtyMasterCloses", Hand::Pty},
                      HangUpCase{"PipesClose", Hand::Pipes}),
    [](const ::testing::TestParamInfo<HangUpCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vendaric

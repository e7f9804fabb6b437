// The built door started the way each board hands a caller over: an inherited
// socket found by DOOR32.SYS or -S (plain or raw telnet), a connection the door
// makes with -C (TCP or Unix socket), a board's pty, pipes. Each drives a call
// from the caller's end and checks what the board gets back afterwards.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/board_harness.h"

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
std::string CopyShopWithByte255(const ScratchFolder& folder) {
  std::string config = CopyShop(folder);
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
  ScratchFolder folder;
  const std::string config = CopyShopWithByte255(folder);
  std::string drop;
  if (c.comm_type[0] != '\0') {
    drop = folder.Write("DOOR32.SYS",
                        Door32Sys(c.comm_type, c.socket_line, c.raw_telnet ? "WWIV 5.7" : "Synchronet 3.20",
                                  "Ada Lovelace", 30));
  } else {
    drop = folder.Write("DOOR.SYS", DoorSys52("Ada Lovelace", "555-0100", 30));
  }

  DoorLaunch launch;
  launch.cwd = folder.Path();
  launch.args = {"-D", drop};
  if (c.raw_telnet) launch.args.insert(launch.args.begin(), {"-T", "-S", "5"});
  std::optional<LoopbackPair> pair;
  std::optional<Listener> listener;
  OwnedFd file_fd;
  switch (c.hand) {
    case Hand::InheritedSocket:
      pair = MakeLoopbackPair();
      // The board's own flag on the socket; the door must leave it as it was.
      fcntl(pair->door.Get(), F_SETFL, fcntl(pair->door.Get(), F_GETFL) | O_NONBLOCK);
      launch.handed_fd = pair->door.Get();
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
  if (c.file_on_five) {
    file_fd = OwnedFd(open(drop.c_str(), O_RDONLY | O_CLOEXEC));
    launch.handed_fd = file_fd.Get();
  }
  if (listener) launch.args.insert(launch.args.begin(), {"-C", listener->Target()});
  launch.args.push_back(config);

  BoardSession s(launch);
  if (pair) s.AttachCaller(OwnedFd(dup(pair->caller.Get())));
  if (listener) {
    OwnedFd accepted = listener->Accept();
    ASSERT_TRUE(accepted.Valid()) << "the door did not connect: " << s.Stderr();
    s.AttachCaller(std::move(accepted));
  }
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

}  // namespace
}  // namespace vendaric

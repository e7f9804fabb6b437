// The caller's line over a real pty, pipes and sockets (hang-up signals
// among its ends), and the connection to the board.
#include "doorkit/line/line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "doorkit/base/failure.h"
#include "doorkit/line/hangup_signals.h"
#include "support/board_harness.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

// A bound on how long a test waits for bytes that should already be on their
// way; reaching it means the behaviour under test is broken, never a slow machine.
constexpr Millis kGenerousWait = 10s;

using Fd = OwnedFd;

struct Pair {
  Fd a, b;
};

Pair MakeSocketPair() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
  return Pair{Fd(fds[0]), Fd(fds[1])};
}

Pair MakePipe() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  return Pair{Fd(fds[0]), Fd(fds[1])};
}

/// Reads from the line until `count` bytes have come; stops early if a wait
/// passes with nothing.
std::string ReadFromLine(Line& line, std::size_t count) {
  std::string got;
  char buffer[256];
  while (got.size() < count) {
    const std::size_t n =
        line.Read(buffer, std::min(sizeof buffer, count - got.size()), kGenerousWait);
    if (n == 0) break;
    got.append(buffer, n);
  }
  return got;
}

/// Reads from a plain descriptor until `count` bytes have come or nothing more does.
std::string ReadFromFd(int fd, std::size_t count) {
  std::string got;
  char buffer[4096];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(kGenerousWait.count())) != 1) break;
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void WriteToFd(int fd, std::string_view bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

/// The settings a board's forkpty hands a door: cooked, echoing, 7 bits with
/// parity, ISTRIP, XON/XOFF, CR turned into LF, LF turned into CR LF.
void MakeBoardCooked(int fd) {
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  t.c_iflag = BRKINT | ISTRIP | ICRNL | IMAXBEL | IXON | IXANY;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ECHO | ECHOE | ECHOK | ICANON | ISIG | IEXTEN | ECHOCTL | ECHOKE;
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CREAD;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
}

void ExpectSameTermios(const termios& want, const termios& got) {
  EXPECT_EQ(want.c_iflag, got.c_iflag);
  EXPECT_EQ(want.c_oflag, got.c_oflag);
  EXPECT_EQ(want.c_cflag, got.c_cflag);
  EXPECT_EQ(want.c_lflag, got.c_lflag);
  EXPECT_EQ(0, std::memcmp(want.c_cc, got.c_cc, sizeof want.c_cc));
}

struct Pty {
  Fd master, slave;
};

Pty OpenCookedPty() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("pty");
  Pty pty{Fd(master), Fd(slave)};
  MakeBoardCooked(pty.slave.Get());
  return pty;
}

TEST(PtyLine, SwitchesTheBoardsCookedPtyToRaw8BitAndRestoresItExactly) {
  Pty pty = OpenCookedPty();
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave.Get(), &before), 0);
  {
    auto line = OpenDescriptorLine(pty.slave.Get(), pty.slave.Get());
    // No line editing (no newline needed), the eighth bit kept, Ctrl-S and
    // CR and DEL passed on as they are.
    WriteToFd(pty.master.Get(), "\xE9\x13\r\x7F");
    EXPECT_EQ(ReadFromLine(*line, 4), "\xE9\x13\r\x7F");
    // An echo of the input would reach the master ahead of the door's own
    // bytes; an LF must not grow a CR.
    line->WriteAll("a\nZ");
    EXPECT_EQ(ReadFromFd(pty.master.Get(), 3), "a\nZ");
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave.Get(), &after), 0);
  ExpectSameTermios(before, after);
}

TEST(PtyLine, ClosedMasterIsCarrierLostForReadAndWrite) {
  Pty pty = OpenCookedPty();
  auto line = OpenDescriptorLine(pty.slave.Get(), pty.slave.Get());
  pty.master.Reset();
  char buffer[8];
  EXPECT_THROW(line->Read(buffer, sizeof buffer, kGenerousWait), CarrierLost);
  EXPECT_THROW(line->WriteAll("x"), CarrierLost);
}

TEST(PipeLine, ReadsWithATimeoutWritesAndTreatsEndOfInputAsHangUp) {
  Pair in = MakePipe();
  Pair out = MakePipe();
  auto line = OpenDescriptorLine(in.a.Get(), out.b.Get());
  char buffer[16];
  EXPECT_EQ(line->Read(buffer, sizeof buffer, 0ms), 0u);

  WriteToFd(in.b.Get(), "ab");
  EXPECT_EQ(ReadFromLine(*line, 2), "ab");

  line->WriteAll("xyz");
  line->WriteAll("");
  EXPECT_EQ(ReadFromFd(out.a.Get(), 3), "xyz");
  EXPECT_EQ(line->WriteCalls(), 1);

  // The last bytes before the hang-up still arrive; after it every read ends
  // at once instead of reporting "nothing yet" for ever.
  WriteToFd(in.b.Get(), "c");
  in.b.Reset();
  EXPECT_EQ(ReadFromLine(*line, 1), "c");
  EXPECT_THROW(line->Read(buffer, sizeof buffer, kGenerousWait), CarrierLost);
  EXPECT_THROW(line->Read(buffer, sizeof buffer, kGenerousWait), CarrierLost);
}

TEST(PipeLine, WriteToAClosedPipeIsCarrierLostNotADeadProcess) {
  HangupSignals hangups;
  Pair in = MakePipe();
  Pair out = MakePipe();
  auto line = OpenDescriptorLine(in.a.Get(), out.b.Get(), &hangups);
  out.a.Reset();
  EXPECT_THROW(line->WriteAll("lost"), CarrierLost);
}

TEST(SocketLine, PeerClosingIsCarrierLostAfterItsLastBytes) {
  Pair sockets = MakeSocketPair();
  auto line = OpenSocketLine(dup(sockets.a.Get()));
  WriteToFd(sockets.b.Get(), "bye");
  sockets.b.Reset();
  EXPECT_EQ(ReadFromLine(*line, 3), "bye");
  char buffer[8];
  EXPECT_THROW(line->Read(buffer, sizeof buffer, kGenerousWait), CarrierLost);
  // No HangupSignals here: a socket line must not depend on SIGPIPE being ignored.
  EXPECT_THROW(line->WriteAll("x"), CarrierLost);
}

TEST(SocketLine, LeavesTheBoardsSocketFlagsAndConnectionAsFound) {
  for (bool non_blocking : {false, true}) {
    SCOPED_TRACE(non_blocking ? "board left O_NONBLOCK set" : "board left it blocking");
    Pair sockets = MakeSocketPair();
    const int board_fd = sockets.a.Get();
    const int flags = fcntl(board_fd, F_GETFL);
    ASSERT_EQ(fcntl(board_fd, F_SETFL, non_blocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK), 0);
    const int flags_before = fcntl(board_fd, F_GETFL);
    const int door_fd = dup(board_fd);
    {
      auto line = OpenSocketLine(door_fd);
      line->WriteAll("to caller");
      EXPECT_EQ(ReadFromFd(sockets.b.Get(), 9), "to caller");
      WriteToFd(sockets.b.Get(), "to door");
      EXPECT_EQ(ReadFromLine(*line, 7), "to door");
    }
    EXPECT_EQ(fcntl(board_fd, F_GETFL), flags_before);
    EXPECT_EQ(fcntl(door_fd, F_GETFD), -1) << "the line closes its own descriptor";
    // Not shut down: the board's copy still talks both ways.
    WriteToFd(board_fd, "board");
    EXPECT_EQ(ReadFromFd(sockets.b.Get(), 5), "board");
    WriteToFd(sockets.b.Get(), "caller");
    EXPECT_EQ(ReadFromFd(board_fd, 6), "caller");
  }
}

TEST(SocketLine, LargeWriteThroughANonBlockingSocketArrivesWhole) {
  Pair sockets = MakeSocketPair();
  const int flags = fcntl(sockets.a.Get(), F_GETFL);
  ASSERT_EQ(fcntl(sockets.a.Get(), F_SETFL, flags | O_NONBLOCK), 0);
  std::string big(1 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  std::string received;
  std::thread caller([&] { received = ReadFromFd(sockets.b.Get(), big.size()); });
  {
    auto line = OpenSocketLine(dup(sockets.a.Get()));
    line->WriteAll(big);
    EXPECT_EQ(line->WriteCalls(), 1);
  }
  caller.join();
  EXPECT_TRUE(received == big) << "received " << received.size() << " of " << big.size();
}

// ---- Write deadlines: a caller who never reads ----------------------------

enum class Transport { Socket, Pty, Pipe };

/// A line whose caller's end is held open and never read.
struct UnreadLine {
  Fd caller, door;
  int out_fd = -1;
  std::unique_ptr<Line> line;
};

UnreadLine OpenUnreadLine(Transport transport, Millis stall) {
  switch (transport) {
    case Transport::Socket: {
      Pair sockets = MakeSocketPair();
      const int door = sockets.a.Get();
      return UnreadLine{std::move(sockets.b), std::move(sockets.a), door,
                        OpenSocketLine(dup(door), nullptr, stall)};
    }
    case Transport::Pty: {
      Pty pty = OpenCookedPty();
      const int door = pty.slave.Get();
      return UnreadLine{std::move(pty.master), std::move(pty.slave), door,
                        OpenDescriptorLine(door, door, nullptr, stall)};
    }
    case Transport::Pipe:
      break;
  }
  // The door's input is the read end of its own output pipe, never read either.
  Pair out = MakePipe();
  const int door = out.b.Get();
  auto line = OpenDescriptorLine(out.a.Get(), door, nullptr, stall);
  return UnreadLine{std::move(out.a), std::move(out.b), door, std::move(line)};
}

struct WriteDeadlineCase {
  const char* name;
  Transport transport;
  Millis stall;  ///< the line's stall limit
  Millis limit;  ///< the call's time left, handed to the write
  Millis ends;   ///< when the write must give up
};

void PrintTo(const WriteDeadlineCase& c, std::ostream* os) { *os << c.name; }

class WriteDeadlineTest : public ::testing::TestWithParam<WriteDeadlineCase> {};

// A write to a caller who takes nothing ends as a hang-up at the earlier of
// the stall limit and the call's time left, on every kind of line, and a pty
// or pipe is left blocking as the board handed it over.
TEST_P(WriteDeadlineTest, AWriteNobodyTakesEndsAsAHangUpInTime) {
  const WriteDeadlineCase& c = GetParam();
  UnreadLine u = OpenUnreadLine(c.transport, c.stall);
  const int flags_before = fcntl(u.out_fd, F_GETFL);
  const std::string screenfuls(4 << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(u.line->WriteAll(screenfuls, c.limit), CarrierLost);
  const auto took = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start);
  // poll() counts whole milliseconds, so the end may come a millisecond or
  // two before the mark as the steady clock measures it.
  EXPECT_GE(took, c.ends - Millis(5));
  EXPECT_LT(took, c.ends + kGenerousWait) << "the write outlived its deadline";
  EXPECT_EQ(fcntl(u.out_fd, F_GETFL), flags_before);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WriteDeadlineTest,
    ::testing::Values(
        WriteDeadlineCase{"SocketPeerNeverReadsStalls", Transport::Socket, 300ms, kNoWriteLimit, 300ms},
        WriteDeadlineCase{"PtyNobodyReadsStalls", Transport::Pty, 300ms, kNoWriteLimit, 300ms},
        WriteDeadlineCase{"PipeNobodyReadsStalls", Transport::Pipe, 300ms, kNoWriteLimit, 300ms},
        WriteDeadlineCase{"SocketCallTimeEndsFirst", Transport::Socket, kOutputStallLimit, 400ms, 400ms},
        WriteDeadlineCase{"PtyCallTimeEndsFirst", Transport::Pty, kOutputStallLimit, 400ms, 400ms},
        WriteDeadlineCase{"CallTimeAlreadyUp", Transport::Socket, kOutputStallLimit, -5ms, 0ms}),
    [](const ::testing::TestParamInfo<WriteDeadlineCase>& info) { return std::string(info.param.name); });

// The stall limit is about progress, not the length of a write: a slow caller
// who keeps taking bytes gets all of a write that lasts several stall limits.
TEST(WriteDeadline, ASlowCallerWhoKeepsReadingGetsTheWholeWrite) {
  Pair sockets = MakeSocketPair();
  auto line = OpenSocketLine(dup(sockets.a.Get()), nullptr, 400ms);
  const std::string big(1 << 20, 'y');
  std::size_t received = 0;
  std::thread caller([&] {
    char buffer[16384];
    while (received < big.size()) {
      std::this_thread::sleep_for(20ms);
      pollfd p{sockets.b.Get(), POLLIN, 0};
      if (poll(&p, 1, 2000) != 1) break;  // the writer gave up
      const ssize_t n = read(sockets.b.Get(), buffer, sizeof buffer);
      if (n <= 0) break;
      received += static_cast<std::size_t>(n);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(line->WriteAll(big));
  caller.join();
  EXPECT_EQ(received, big.size());
  EXPECT_GT(std::chrono::steady_clock::now() - start, 800ms) << "the caller was not slow enough to show it";
}

TEST(IsOpenSocket, TrustsOnlyAnOpenSocket) {
  Pair sockets = MakeSocketPair();
  Pair pipe_ends = MakePipe();
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  int closed = dup(pipe_ends.a.Get());
  close(closed);
  EXPECT_TRUE(IsOpenSocket(sockets.a.Get()));
  EXPECT_FALSE(IsOpenSocket(pipe_ends.a.Get()));
  EXPECT_FALSE(IsOpenSocket(fileno(file)));
  EXPECT_FALSE(IsOpenSocket(closed));
  EXPECT_FALSE(IsOpenSocket(-1));
  fclose(file);
}

void ExpectTwoWay(Line& line, int board_fd) {
  line.WriteAll("hello board");
  EXPECT_EQ(ReadFromFd(board_fd, 11), "hello board");
  WriteToFd(board_fd, "\xFFkey");
  EXPECT_EQ(ReadFromLine(line, 4), "\xFFkey");
}

TEST(ConnectLine, ReachesATcpListenerOnLoopback) {
  Listener listener = Listener::Tcp();
  auto line = ConnectLine(listener.Target());
  Fd board = listener.Accept();
  ASSERT_TRUE(board.Valid());
  ExpectTwoWay(*line, board.Get());
}

TEST(ConnectLine, ReachesAUnixSocketPath) {
  TempFolder folder;
  Listener listener = Listener::Unix(folder.File("door.sock"));
  auto line = ConnectLine(listener.Target());
  Fd board = listener.Accept();
  ASSERT_TRUE(board.Valid());
  ExpectTwoWay(*line, board.Get());
}

TEST(ConnectLine, UnusableTargetsAreLineErrors) {
  // A port that is bound but not listening refuses the connection.
  std::string refused_port;
  Fd closed_port = BoundLoopbackPort(refused_port);

  const std::vector<std::string> targets = {
      "",                                        // nothing given
      "door",                                    // neither a port nor a path
      "12ab",                                    // not plain digits
      "-1",                                      // a sign
      "+80",                                     // a sign
      " 80",                                     // a blank
      "0",                                       // below the port range
      "65536",                                   // above it
      "99999999999",                             // far above it
      refused_port,                              // refused
      "/nonexistent-vendaric-folder/door.sock",  // no such socket
      "/" + std::string(200, 's'),               // longer than a socket path can be
  };
  for (const auto& target : targets) {
    SCOPED_TRACE("target \"" + target + "\"");
    try {
      ConnectLine(target);
      ADD_FAILURE() << "connected";
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.error_number, 57);
    }
  }
}

}  // namespace
}  // namespace vendaric

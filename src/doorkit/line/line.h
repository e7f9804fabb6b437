// The caller's line: a byte transport with a read that waits at most a given
// time and a write that sends everything within its limit. Standard
// input/output (a pty or pipes), a socket inherited from the board, or a
// connection the door makes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "doorkit/base/clock.h"

namespace vendaric {

class HangupSignals;

/// Thrown when the caller has gone: end of input, a closed pty or socket, or
/// a hang-up signal. The kit ends the door cleanly on it.
struct CarrierLost {};

/// A caller who takes no byte of the door's output for this long has gone:
/// a write that makes no progress for it ends as a hang-up. A minute covers a
/// slow modem behind a board and a terminal scrolled back by its user; a
/// caller who keeps typing but never reads holds the node no longer.
inline constexpr Millis kOutputStallLimit{60'000};
/// A write limit that never comes first: only the stall limit ends the write.
inline constexpr Millis kNoWriteLimit{Millis::max() / 4};

class Line {
 public:
  virtual ~Line() = default;
  /// Waits at most `timeout` for bytes; returns how many were read, 0 when the
  /// time passed with none (or `size` is 0). Blocks in poll(), never spins.
  /// Throws CarrierLost on hang-up: a read of zero bytes, EIO (a pty whose
  /// master closed), ECONNRESET, POLLHUP/POLLERR with nothing left to read, a
  /// descriptor that is not open, or a SIGHUP/SIGTERM that arrived.
  /// Throws DoorFailure{57} on any other read error.
  virtual std::size_t Read(char* buffer, std::size_t size, Millis timeout) = 0;
  /// Writes every byte within `limit` (the call's time left), looping over
  /// short writes and waiting in poll() for room; the descriptor is never left
  /// blocking a write. Throws CarrierLost on EPIPE/ECONNRESET/EIO or a hang-up
  /// signal, when the limit passes before the last byte is taken, and when the
  /// caller takes nothing for the line's stall limit (kOutputStallLimit);
  /// DoorFailure{57} on any other error. Writing nothing is no write at all;
  /// a limit of zero or less still sends what the line takes at once.
  virtual void WriteAll(std::string_view bytes, Millis limit = kNoWriteLimit) = 0;
  /// WriteAll calls that had bytes to send, so far (for the one-write-per-wait checks).
  virtual long WriteCalls() const = 0;
};

/// The door's standard input (fd 0) and output (fd 1). A terminal on fd 0 is
/// switched to raw 8-bit mode until the line is destroyed. The descriptors
/// stay open. `hangups` (may be null) is watched by every wait. Standard input
/// or output on /dev/null (where the door puts a descriptor the board left
/// closed) carries no caller: DoorFailure{57}.
std::unique_ptr<Line> OpenStdioLine(const HangupSignals* hangups = nullptr);

/// The same over any two descriptors (tests use a pty or pipes). The
/// descriptors stay open; a terminal on `in_fd` is switched to raw mode.
/// `stall_limit`: how long a write may go without progress.
std::unique_ptr<Line> OpenDescriptorLine(int in_fd, int out_fd,
                                         const HangupSignals* hangups = nullptr,
                                         Millis stall_limit = kOutputStallLimit);

/// True when `fd` is an open socket (a DOOR32.SYS handle is trusted only then).
bool IsOpenSocket(int fd);

/// A socket inherited from the board; the caller checks IsOpenSocket first.
/// The socket's file status flags are shared with the board, so they are saved
/// and put back when the line is destroyed; the socket is never shut down, and
/// only this descriptor is closed.
std::unique_ptr<Line> OpenSocketLine(int fd, const HangupSignals* hangups = nullptr,
                                     Millis stall_limit = kOutputStallLimit);

/// Connects to the board: a target of digits is a TCP port on 127.0.0.1, a
/// target holding a '/' is a Unix-domain socket path. Throws DoorFailure{57}
/// when the target is neither or the connection cannot be made.
std::unique_ptr<Line> ConnectLine(const std::string& target,
                                  const HangupSignals* hangups = nullptr);

}  // namespace vendaric

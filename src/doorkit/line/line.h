// The caller's line: a byte transport with a read that waits at most a given
// time and a write that sends everything. Standard input/output (a pty or
// pipes), a socket inherited from the board, or a connection the door makes.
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
  /// Writes every byte, looping over short writes and waiting in poll() for
  /// POLLOUT on a non-blocking descriptor. Throws CarrierLost on
  /// EPIPE/ECONNRESET/EIO or a hang-up signal; DoorFailure{57} on any other
  /// error. Writing nothing is no write at all.
  virtual void WriteAll(std::string_view bytes) = 0;
  /// WriteAll calls that had bytes to send, so far (for the one-write-per-wait checks).
  virtual long WriteCalls() const = 0;
};

/// The door's standard input (fd 0) and output (fd 1). A terminal on fd 0 is
/// switched to raw 8-bit mode until the line is destroyed. The descriptors
/// stay open. `hangups` (may be null) is watched by every wait.
std::unique_ptr<Line> OpenStdioLine(const HangupSignals* hangups = nullptr);

/// The same over any two descriptors (tests use a pty or pipes). The
/// descriptors stay open; a terminal on `in_fd` is switched to raw mode.
std::unique_ptr<Line> OpenDescriptorLine(int in_fd, int out_fd,
                                         const HangupSignals* hangups = nullptr);

/// True when `fd` is an open socket (a DOOR32.SYS handle is trusted only then).
bool IsOpenSocket(int fd);

/// A socket inherited from the board; the caller checks IsOpenSocket first.
/// The socket's file status flags are shared with the board, so they are saved
/// and put back when the line is destroyed; the socket is never shut down, and
/// only this descriptor is closed.
std::unique_ptr<Line> OpenSocketLine(int fd, const HangupSignals* hangups = nullptr);

/// Connects to the board: a target of digits is a TCP port on 127.0.0.1, a
/// target holding a '/' is a Unix-domain socket path. Throws DoorFailure{57}
/// when the target is neither or the connection cannot be made.
std::unique_ptr<Line> ConnectLine(const std::string& target,
                                  const HangupSignals* hangups = nullptr);

}  // namespace vendaric

// The lines over file descriptors: standard input/output, an inherited socket
// and a connection to the board, all waiting in poll() with the hang-up pipe.
#include "doorkit/line/line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"
#include "doorkit/line/hangup_signals.h"
#include "doorkit/line/raw_mode.h"

namespace vendaric {

namespace {

/// How long a connection to the board may take before the door gives up.
constexpr int kConnectWaitMs = 20000;

/// errno values that mean the other side of the line has gone.
bool IsHangupErrno(int error) {
  switch (error) {
    case EIO:
    case EPIPE:
    case ECONNRESET:
    case ENOTCONN:
    case ETIMEDOUT:
    case ECONNABORTED:
    case ENXIO:
      return true;
    default:
      return false;
  }
}

// The flag is set before the handler writes to the self-pipe, so between waits
// the flag alone tells; the pipe is there to wake a wait already in progress.
void ThrowIfHungUp() {
  if (HangupSignalArrived() != 0) throw CarrierLost{};
}

int PollMillis(Millis left) {
  const auto count = std::clamp<Millis::rep>(left.count(), 0, INT_MAX);
  return static_cast<int>(count);
}

struct DescriptorSetup {
  int in_fd = -1;
  int out_fd = -1;
  // Sockets are read and written with per-call flags (MSG_DONTWAIT,
  // MSG_NOSIGNAL) so that the file status flags, shared with the board, are
  // never changed.
  bool socket_in = false;
  bool socket_out = false;
  bool close_at_end = false;   ///< the descriptor is the line's own
  bool restore_flags = false;  ///< put the saved file status flags back at the end
  bool raw_mode = false;       ///< switch a terminal on in_fd to raw mode
  Millis stall_limit = kOutputStallLimit;  ///< the longest a write may go without progress
};

class DescriptorLine : public Line {
 public:
  DescriptorLine(const DescriptorSetup& setup, const HangupSignals* hangups)
      : setup_(setup), wake_fd_(hangups != nullptr ? hangups->WakeDescriptor() : -1) {
    if (setup_.restore_flags) {
      saved_flags_ = fcntl(setup_.in_fd, F_GETFL);
      if (saved_flags_ < 0) throw DoorFailure{kErrDeviceIo};
    }
    if (!setup_.socket_out) out_flags_ = fcntl(setup_.out_fd, F_GETFL);
    if (setup_.raw_mode) raw_ = std::make_unique<RawModeGuard>(setup_.in_fd);
  }

  ~DescriptorLine() override {
    raw_.reset();
    if (setup_.restore_flags) fcntl(setup_.in_fd, F_SETFL, saved_flags_);
    if (setup_.close_at_end) close(setup_.in_fd);
  }

  std::size_t Read(char* buffer, std::size_t size, Millis timeout) override {
    ThrowIfHungUp();
    if (size == 0) return 0;
    const Millis deadline = clock_.Now() + std::max(timeout, Millis{0});
    for (;;) {
      pollfd fds[2] = {{setup_.in_fd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      const int ready = poll(fds, wake_fd_ >= 0 ? 2 : 1, PollMillis(deadline - clock_.Now()));
      if (ready < 0) {
        if (errno != EINTR) throw DoorFailure{kErrDeviceIo};
        ThrowIfHungUp();
        continue;
      }
      if (fds[1].revents != 0) throw CarrierLost{};
      if (ready == 0) return 0;
      const short events = fds[0].revents;
      // A descriptor that is not open carries no caller.
      if (events & POLLNVAL) throw CarrierLost{};
      // Read on POLLHUP/POLLERR too: data sent before the hang-up comes first,
      // and the read itself says whether anything was left.
      const ssize_t got = setup_.socket_in ? recv(setup_.in_fd, buffer, size, MSG_DONTWAIT)
                                           : read(setup_.in_fd, buffer, size);
      if (got > 0) return static_cast<std::size_t>(got);
      if (got == 0) throw CarrierLost{};
      const int error = errno;
      if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) {
        if ((events & POLLIN) == 0) throw CarrierLost{};
        ThrowIfHungUp();
        continue;
      }
      if (IsHangupErrno(error)) throw CarrierLost{};
      throw DoorFailure{kErrDeviceIo};
    }
  }

  void WriteAll(std::string_view bytes, Millis limit) override {
    if (bytes.empty()) return;
    ++write_calls_;
    ThrowIfHungUp();
    const Millis deadline = clock_.Now() + std::max(limit, Millis{0});
    Millis last_progress = clock_.Now();
    while (!bytes.empty()) {
      const ssize_t sent = SendSome(bytes);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        last_progress = clock_.Now();
        continue;
      }
      const int error = sent == 0 ? EAGAIN : errno;
      if (error == EINTR) {
        ThrowIfHungUp();
      } else if (error == EAGAIN || error == EWOULDBLOCK) {
        WaitWritable(std::min(deadline, last_progress + setup_.stall_limit));
      } else if (IsHangupErrno(error)) {
        throw CarrierLost{};
      } else {
        throw DoorFailure{kErrDeviceIo};
      }
    }
  }

  long WriteCalls() const override { return write_calls_; }

 private:
  // One write that never blocks. A socket takes per-call flags; any other
  // descriptor (a pty, a pipe) is non-blocking for the one write() only,
  // because its file status flags are shared with the board (and often with
  // standard input).
  ssize_t SendSome(std::string_view bytes) {
    if (setup_.socket_out) {
      return send(setup_.out_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    const bool toggle = out_flags_ >= 0 && (out_flags_ & O_NONBLOCK) == 0;
    if (toggle) fcntl(setup_.out_fd, F_SETFL, out_flags_ | O_NONBLOCK);
    const ssize_t sent = write(setup_.out_fd, bytes.data(), bytes.size());
    const int error = errno;
    if (toggle) fcntl(setup_.out_fd, F_SETFL, out_flags_);
    errno = error;
    return sent;
  }

  // Waits for room to write until `until`; a caller who has not made room by
  // then has gone, or the call's time is up: either way the call ends.
  void WaitWritable(Millis until) {
    for (;;) {
      const Millis left = until - clock_.Now();
      if (left <= Millis{0}) throw CarrierLost{};
      pollfd fds[2] = {{setup_.out_fd, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
      const int ready = poll(fds, wake_fd_ >= 0 ? 2 : 1, PollMillis(left));
      if (ready < 0) {
        if (errno != EINTR) throw DoorFailure{kErrDeviceIo};
        ThrowIfHungUp();
        continue;
      }
      if (ready == 0) continue;
      if (fds[1].revents != 0) throw CarrierLost{};
      const short events = fds[0].revents;
      if (events & POLLOUT) return;
      if (events & (POLLHUP | POLLERR | POLLNVAL)) throw CarrierLost{};
    }
  }

  DescriptorSetup setup_;
  int wake_fd_;
  int saved_flags_ = 0;
  int out_flags_ = -1;  ///< the output's own file status flags (not a socket)
  std::unique_ptr<RawModeGuard> raw_;
  long write_calls_ = 0;
  SystemClock clock_;
};

int ConnectedSocket(const sockaddr* address, socklen_t length, int family) {
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw DoorFailure{kErrDeviceIo};
  if (connect(fd, address, length) == 0) return fd;
  if (errno == EINTR && HangupSignalArrived() != 0) {
    close(fd);
    throw CarrierLost{};
  }
  if (errno == EINTR || errno == EINPROGRESS) {
    // The connection goes on in the background; wait for its outcome.
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t error_length = sizeof error;
    if (poll(&wait, 1, kConnectWaitMs) == 1 &&
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_length) == 0 && error == 0) {
      return fd;
    }
  }
  close(fd);
  throw DoorFailure{kErrDeviceIo};
}

/// A TCP port written as 1 to 65535 in plain digits, or 0 when the text is not one.
int PortNumber(const std::string& text) {
  if (text.empty() || text.size() > 5) return 0;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

/// True when `fd` is open on the null device.
bool IsDevNull(int fd) {
  struct stat null_device {}, status {};
  return stat("/dev/null", &null_device) == 0 && S_ISCHR(null_device.st_mode) &&
         fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == null_device.st_rdev;
}

}  // namespace

std::unique_ptr<Line> OpenStdioLine(const HangupSignals* hangups) {
  if (IsDevNull(STDIN_FILENO) || IsDevNull(STDOUT_FILENO)) throw DoorFailure{kErrDeviceIo};
  return OpenDescriptorLine(STDIN_FILENO, STDOUT_FILENO, hangups);
}

std::unique_ptr<Line> OpenDescriptorLine(int in_fd, int out_fd, const HangupSignals* hangups,
                                         Millis stall_limit) {
  DescriptorSetup setup;
  setup.stall_limit = stall_limit;
  setup.in_fd = in_fd;
  setup.out_fd = out_fd;
  setup.socket_in = IsOpenSocket(in_fd);
  setup.socket_out = IsOpenSocket(out_fd);
  setup.raw_mode = true;
  return std::make_unique<DescriptorLine>(setup, hangups);
}

bool IsOpenSocket(int fd) {
  struct stat status {};
  return fd >= 0 && fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

std::unique_ptr<Line> OpenSocketLine(int fd, const HangupSignals* hangups, Millis stall_limit) {
  DescriptorSetup setup;
  setup.stall_limit = stall_limit;
  setup.in_fd = fd;
  setup.out_fd = fd;
  setup.socket_in = setup.socket_out = true;
  setup.close_at_end = true;
  setup.restore_flags = true;
  return std::make_unique<DescriptorLine>(setup, hangups);
}

std::unique_ptr<Line> ConnectLine(const std::string& target, const HangupSignals* hangups) {
  int fd = -1;
  if (target.find('/') != std::string::npos) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (target.size() >= sizeof address.sun_path) throw DoorFailure{kErrDeviceIo};
    std::memcpy(address.sun_path, target.data(), target.size());
    fd = ConnectedSocket(reinterpret_cast<const sockaddr*>(&address), sizeof address, AF_UNIX);
  } else if (const int port = PortNumber(target); port != 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fd = ConnectedSocket(reinterpret_cast<const sockaddr*>(&address), sizeof address, AF_INET);
  } else {
    throw DoorFailure{kErrDeviceIo};
  }
  DescriptorSetup setup;
  setup.in_fd = fd;
  setup.out_fd = fd;
  setup.socket_in = setup.socket_out = true;
  setup.close_at_end = true;
  return std::make_unique<DescriptorLine>(setup, hangups);
}

}  // namespace vendaric

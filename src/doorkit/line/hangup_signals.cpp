// The hang-up signal handler, its flag and its self-pipe.
#include "doorkit/line/hangup_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

namespace vendaric {

namespace {

// A signal handler can reach nothing but namespace-scope objects, so these two
// are the door's only mutable globals: the signal that arrived, and the pipe
// end the handler writes to. Both are sig_atomic_t, the one type a handler may
// safely store to and the program may safely read.
volatile std::sig_atomic_t g_hangup_signal = 0;
volatile std::sig_atomic_t g_wake_write_fd = -1;

extern "C" void OnHangupSignal(int signal_number) {
  const int saved_errno = errno;
  g_hangup_signal = signal_number;
  const int fd = g_wake_write_fd;
  if (fd >= 0) {
    const char byte = 'h';
    // Non-blocking: when the pipe is full it is readable already.
    [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

HangupSignals::HangupSignals() {
  if (g_wake_write_fd != -1) throw std::logic_error("hang-up signals are already installed");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "self-pipe");
  }
  wake_read_fd_ = fds[0];
  wake_write_fd_ = fds[1];
  g_hangup_signal = 0;
  g_wake_write_fd = wake_write_fd_;

  struct sigaction action {};
  action.sa_handler = OnHangupSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGHUP);
  sigaddset(&action.sa_mask, SIGTERM);
  // No SA_RESTART: a wait or write in progress returns EINTR, so the line sees
  // the hang-up at once even where the self-pipe is not watched.
  action.sa_flags = 0;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct {
    int signal_number;
    const struct sigaction* wanted;
    struct sigaction* saved;
  } const changes[] = {{SIGHUP, &action, &saved_hangup_},
                       {SIGTERM, &action, &saved_terminate_},
                       {SIGPIPE, &ignore, &saved_pipe_}};
  for (const auto& change : changes) {
    if (sigaction(change.signal_number, change.wanted, change.saved) != 0) {
      const int error = errno;
      Release();
      throw std::system_error(error, std::generic_category(), "hang-up handlers");
    }
    ++installed_;
  }
}

HangupSignals::~HangupSignals() { Release(); }

void HangupSignals::Release() {
  // Restore in reverse order, then detach the pipe before closing it so that a
  // late handler never writes to a descriptor number reused by someone else.
  if (installed_ > 2) sigaction(SIGPIPE, &saved_pipe_, nullptr);
  if (installed_ > 1) sigaction(SIGTERM, &saved_terminate_, nullptr);
  if (installed_ > 0) sigaction(SIGHUP, &saved_hangup_, nullptr);
  installed_ = 0;
  g_wake_write_fd = -1;
  g_hangup_signal = 0;
  if (wake_read_fd_ >= 0) close(wake_read_fd_);
  if (wake_write_fd_ >= 0) close(wake_write_fd_);
  wake_read_fd_ = wake_write_fd_ = -1;
}

int HangupSignalArrived() { return g_hangup_signal; }

}  // namespace vendaric

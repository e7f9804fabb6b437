// The hang-up signal handler, its flag, its self-pipe and the table of signals.
#include "doorkit/line/hangup_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <stdexcept>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"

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

enum class Disposition {
  Catch,           ///< always a hang-up
  CatchUnlessIgnored,  ///< a hang-up, unless the board set it to be ignored
  Ignore,          ///< the system call fails with its error instead
};

struct SignalRule {
  int number;
  Disposition disposition;
};

// SIGHUP and SIGTERM are how boards end a door. The others would kill the
// door (SIGINT and SIGQUIT from a console, SIGUSR1/2 and the timers from a
// board's scripts, SIGXCPU from a CPU limit, SIGPWR from init) or stop it and
// hold the node (SIGTSTP, and SIGTTIN/SIGTTOU for a door on a terminal that is
// not in the foreground): each ends the call as a hang-up does, terminal restored.
constexpr SignalRule kRules[] = {
    {SIGHUP, Disposition::Catch},
    {SIGTERM, Disposition::Catch},
    {SIGINT, Disposition::CatchUnlessIgnored},
    {SIGQUIT, Disposition::CatchUnlessIgnored},
    {SIGUSR1, Disposition::CatchUnlessIgnored},
    {SIGUSR2, Disposition::CatchUnlessIgnored},
    {SIGALRM, Disposition::CatchUnlessIgnored},
    {SIGVTALRM, Disposition::CatchUnlessIgnored},
    {SIGPROF, Disposition::CatchUnlessIgnored},
    {SIGXCPU, Disposition::CatchUnlessIgnored},
    {SIGPWR, Disposition::CatchUnlessIgnored},
    {SIGTSTP, Disposition::CatchUnlessIgnored},
    {SIGTTIN, Disposition::CatchUnlessIgnored},
    {SIGTTOU, Disposition::CatchUnlessIgnored},
    {SIGPIPE, Disposition::Ignore},
    {SIGXFSZ, Disposition::Ignore},
};
static_assert(std::size(kRules) == HangupSignals::kSignalCount);

struct sigaction CatchingAction() {
  struct sigaction action {};
  action.sa_handler = OnHangupSignal;
  sigemptyset(&action.sa_mask);
  for (const SignalRule& rule : kRules) {
    if (rule.disposition != Disposition::Ignore) sigaddset(&action.sa_mask, rule.number);
  }
  // No SA_RESTART: a wait or write in progress returns EINTR, so the line sees
  // the hang-up at once even where the self-pipe is not watched.
  action.sa_flags = 0;
  return action;
}

[[noreturn]] void FailSetUp(int error) { throw SystemFailure(error); }

}  // namespace

HangupSignals::HangupSignals() {
  if (g_wake_write_fd != -1) throw std::logic_error("hang-up signals are already installed");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) FailSetUp(errno);
  wake_read_fd_ = fds[0];
  wake_write_fd_ = fds[1];
  g_hangup_signal = 0;
  g_wake_write_fd = wake_write_fd_;

  const struct sigaction catching = CatchingAction();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const SignalRule& rule : kRules) {
    struct sigaction& saved = saved_[installed_];
    bool changed = sigaction(rule.number, nullptr, &saved) == 0;
    if (changed) {
      const bool keep = rule.disposition == Disposition::CatchUnlessIgnored && saved.sa_handler == SIG_IGN;
      const struct sigaction& wanted = rule.disposition == Disposition::Ignore || keep ? ignore : catching;
      changed = sigaction(rule.number, &wanted, nullptr) == 0;
    }
    if (!changed) {
      const int error = errno;
      Release();
      FailSetUp(error);
    }
    ++installed_;
  }
}

HangupSignals::~HangupSignals() { Release(); }

void HangupSignals::Release() {
  // Restore in reverse order, then detach the pipe before closing it so that a
  // late handler never writes to a descriptor number reused by someone else.
  while (installed_ > 0) {
    --installed_;
    sigaction(kRules[installed_].number, &saved_[installed_], nullptr);
  }
  g_wake_write_fd = -1;
  g_hangup_signal = 0;
  if (wake_read_fd_ >= 0) close(wake_read_fd_);
  if (wake_write_fd_ >= 0) close(wake_write_fd_);
  wake_read_fd_ = wake_write_fd_ = -1;
}

int HangupSignalArrived() { return g_hangup_signal; }

}  // namespace vendaric

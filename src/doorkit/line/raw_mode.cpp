// Raw mode for the terminal that boards (and the sysop's local console) hand the door.
#include "doorkit/line/raw_mode.h"

#include <signal.h>
#include <unistd.h>

namespace vendaric {

namespace {

// Sets a terminal's settings with SIGTTOU held back: a door whose terminal is
// no longer in the foreground still gets its settings through (the kernel lets
// a process change them while it blocks SIGTTOU) instead of being stopped or
// interrupted, so the board's settings always come back.
bool SetTerminal(int fd, const termios& settings) {
  sigset_t ttou, saved;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  const bool masked = pthread_sigmask(SIG_BLOCK, &ttou, &saved) == 0;
  const bool done = tcsetattr(fd, TCSANOW, &settings) == 0;
  if (masked) pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return done;
}

}  // namespace

termios RawTermios(termios settings) {
  // Boards start a door on a cooked pty: echo and line editing on, ISTRIP
  // eating the eighth bit of CP437 and UTF-8 input, IXON taking the caller's
  // Ctrl-S, ICRNL turning Enter into LF, OPOST adding CRs, 7 bits with parity.
  settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                             ICRNL | IXON | IXANY | IXOFF | INPCK | IMAXBEL);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  settings.c_cflag |= CS8 | CREAD;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

RawModeGuard::RawModeGuard(int fd) : fd_(fd) {
  if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
  const termios raw = RawTermios(saved_);
  // TCSANOW: whatever the caller typed before the door started stays readable.
  active_ = SetTerminal(fd_, raw);
}

RawModeGuard::~RawModeGuard() {
  // TCSANOW again: a drain could wait for ever on a board that stopped reading.
  // A pty whose other side has gone refuses with EIO; nothing is left to restore then.
  if (active_) SetTerminal(fd_, saved_);
}

}  // namespace vendaric

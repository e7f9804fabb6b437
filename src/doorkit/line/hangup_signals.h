// The hang-up signals: SIGHUP, SIGTERM and every other signal a board, a
// console or a limit may send to end or stop the door mean the caller has gone;
// SIGPIPE and SIGXFSZ are ignored, so that a write to a closed line fails with
// EPIPE and a write past the file-size limit with EFBIG instead of killing the door.
#pragma once

#include <signal.h>

namespace vendaric {

/// Installs the hang-up handlers for its lifetime and restores the previous
/// dispositions afterwards. The handler only records the signal and writes one
/// byte to a self-pipe; every line's poll() watches the pipe's read end, so a
/// signal that arrives just before a wait still ends it at once.
/// Caught: SIGHUP and SIGTERM always; SIGINT, SIGQUIT, SIGUSR1, SIGUSR2,
/// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGTSTP, SIGTTIN and SIGTTOU
/// unless the board set them to be ignored (then they can neither end nor stop
/// the door, and stay ignored).
/// Only one may exist at a time (the handler has one pipe to write to).
class HangupSignals {
 public:
  /// Throws std::logic_error when another HangupSignals is alive and
  /// DoorFailure (the errno's number: 75 when no descriptor is left) when the
  /// pipe or a handler cannot be set up.
  HangupSignals();
  ~HangupSignals();
  HangupSignals(const HangupSignals&) = delete;
  HangupSignals& operator=(const HangupSignals&) = delete;

  /// The self-pipe's read end: readable once a hang-up signal has arrived.
  int WakeDescriptor() const { return wake_read_fd_; }

  /// How many signals the door changes the disposition of.
  static constexpr int kSignalCount = 16;

 private:
  void Release();

  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
  struct sigaction saved_[kSignalCount] {};
  int installed_ = 0;  ///< how many of the dispositions were replaced, in table order
};

/// The number of the hang-up signal that arrived, 0 while none has.
/// Stays set until the HangupSignals that caught it is destroyed.
int HangupSignalArrived();

}  // namespace vendaric

// The hang-up signals: SIGHUP and SIGTERM mean the caller has gone, SIGPIPE is
// ignored so that a write to a closed line fails with EPIPE instead of killing the door.
#pragma once

#include <signal.h>

namespace vendaric {

/// Installs the hang-up handlers for its lifetime and restores the previous
/// dispositions afterwards. The handler only records the signal and writes one
/// byte to a self-pipe; every line's poll() watches the pipe's read end, so a
/// signal that arrives just before a wait still ends it at once.
/// Only one may exist at a time (the handler has one pipe to write to).
class HangupSignals {
 public:
  /// Throws std::logic_error when another HangupSignals is alive and
  /// std::system_error when the pipe or a handler cannot be set up.
  HangupSignals();
  ~HangupSignals();
  HangupSignals(const HangupSignals&) = delete;
  HangupSignals& operator=(const HangupSignals&) = delete;

  /// The self-pipe's read end: readable once a hang-up signal has arrived.
  int WakeDescriptor() const { return wake_read_fd_; }

 private:
  void Release();

  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
  struct sigaction saved_hangup_ {};
  struct sigaction saved_terminate_ {};
  struct sigaction saved_pipe_ {};
  int installed_ = 0;  ///< how many of the three dispositions were replaced
};

/// The number of the hang-up signal that arrived (SIGHUP or SIGTERM), 0 while none has.
/// Stays set until the HangupSignals that caught it is destroyed.
int HangupSignalArrived();

}  // namespace vendaric
